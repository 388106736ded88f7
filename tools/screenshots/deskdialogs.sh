#!/usr/bin/env bash
# Shoots the dialogs the main window opens without a server, in a real X
# window (Xvfb), from the README's run command after a first start: the
# Search menu's Reference Search (Encyclopedia) and the Possible Misspelling
# box its spelling check raises (reference-search.png,
# possible-misspelling.png); in the Newsroom, the News Servers list with the
# Add News Server box that fills it (news-add-server.png, news-servers.png)
# and a clock's Clock Properties (clock-properties.png). All go to
# docs/screenshots/.
#
#   tools/screenshots/deskdialogs.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

on_display '
start_first_time
sleep 1
click Velnaro 300 300                        # the main window active again
click Velnaro 80 8                           # Search
xdotool key e                                # Encyclopedia...
win "Reference Search (Encyclopedia)" >/dev/null
xdotool type --delay 20 recieve
shot "Reference Search (Encyclopedia)" reference-search
xdotool key Return                           # Search: the spelling check
shot "Possible Misspelling" possible-misspelling
click "Possible Misspelling" 320 109         # Cancel
gone "Possible Misspelling"
xdotool key Escape                           # the search box too
gone "Reference Search (Encyclopedia)"
click Velnaro 300 300
click Velnaro 492 96                         # the News sign: the Newsroom
sleep 1.5
click Velnaro 115 8                          # Newsroom
xdotool key c                                # Configure News Servers...
win "News Servers" >/dev/null
for server in news.velnaro.example nntp.example.org; do
    click "News Servers" 310 22              # Add...
    win "Add News Server" >/dev/null
    xdotool type --delay 20 "$server"
    if [ "$server" = nntp.example.org ]; then shot "Add News Server" news-add-server; fi
    xdotool key Return
    gone "Add News Server"
done
shot "News Servers" news-servers
click "News Servers" 310 156                 # Cancel
gone "News Servers"
click Velnaro 300 300
id=$(win Velnaro)
x=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {print \$4}")
y=$(xwininfo -id "$id" | awk "/Absolute upper-left Y/ {print \$4}")
xdotool mousemove $((x + 270)) $((y + 50)) click 3   # the New York clock
sleep 0.8
xdotool key Down Return                      # Properties...
shot "Clock Properties" clock-properties
'
ls -l "$out"
