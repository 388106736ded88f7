#!/usr/bin/env bash
# Shoots the rating and monitor dialogs and the scene editor in a real X
# window (Xvfb), from the README's run command. A first start is walked
# through the set-up wizard; the browser (Desk > Browser) shows the program's
# about page, whose menu gives Rate URL (To Wardlyne...) and whose File > Save
# > To News Monitor... gives Select News Monitor. The news sign leads to the
# newsroom, where a monitor's menu gives Monitor Properties (with the Dining
# subject chosen). F12 then switches the desk to edit mode, and a double click
# on the telephone opens its sprite's properties over the editor.
# Saves rate-url, select-news-monitor, monitor-properties and scene-editor
# in docs/screenshots.
#
#   tools/screenshots/editor.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

on_display '
# A right click at (x, y) inside the window so named.
rclick() {  # title x y
    local id x y
    id=$(win "$1")
    x=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {print \$4}")
    y=$(xwininfo -id "$id" | awk "/Absolute upper-left Y/ {print \$4}")
    xdotool mousemove $((x + $2)) $((y + $3)) click 3
    sleep 0.7
}

first_start_of scripts/run
click Velnaro 300 300                   # the main window active again

# The browser on the about page.
click Velnaro 103 8                     # Desk
xdotool key b                           # Browser
bw=$(win Browser)
xdotool windowsize "$bw" 800 600
sleep 0.5
click Browser 18 8                      # File
xdotool key o i                         # Open, Internet...
win "Open Internet Location (URL)" >/dev/null
xdotool key ctrl+a
xdotool type --delay 20 "velnaro:about"
xdotool key Return
gone "Open Internet Location (URL)"
sleep 3
browser="~Browser|About"
rclick "$browser" 400 400               # the page menu
xdotool key w                           # To Wardlyne...
win "Rate URL" >/dev/null
xdotool key alt+l ctrl+a                # a location of the kind one rates
xdotool type --delay 20 "http://www.example.com/games/"
xdotool key alt+r Up Up                 # a rating below the top
shot "Rate URL" rate-url
xdotool key Escape
gone "Rate URL"
click "$browser" 18 8                   # File
xdotool key s n                         # Save, To News Monitor...
win "Select News Monitor" >/dev/null
shot "Select News Monitor" select-news-monitor
xdotool key Escape
gone "Select News Monitor"
click "$browser" 18 8                   # File
xdotool key c                           # Close
gone "$browser"
sleep 1

# The newsroom from the news sign; the first monitor'"'"'s menu, Properties...
click Velnaro 300 300
click Velnaro 493 97                    # the news sign
sleep 2
click Velnaro 10 400                    # the wall: the scene takes the keys
rclick Velnaro 74 160                   # the first monitor
xdotool key Down Return                 # Properties...
win "Monitor Properties" >/dev/null
click "Monitor Properties" 60 137       # Dining
shot "Monitor Properties" monitor-properties
xdotool key Escape
gone "Monitor Properties"

# Back to the desk, edit mode, and the telephone'"'"'s properties.
click Velnaro 300 300
click Velnaro 497 445                   # Back to Desk
sleep 2
xdotool key F12
sleep 1
click Velnaro 497 360
xdotool click --repeat 2 --delay 80 1   # a double click on the telephone
win Dialog >/dev/null
sleep 1
import -window root "$OUT/scene-editor.png"
echo "$SHOTS_NAME: scene-editor.png"
xdotool key Escape
'
ls -l "$out"
