#!/usr/bin/env bash
# Shoots the tip of the day and the preferences sheet in a real X window
# (Xvfb): a first start is walked through the set-up wizard, then the desk's
# light bulb opens the tip of the day (docs/screenshots/tip-of-the-day.png)
# and the File menu's Preferences the sheet (docs/screenshots/preferences.png).
#
#   tools/screenshots/dialogs.sh [output directory]
#
# Clicks are placed relative to the window they go to; run it on a display of
# the default size and fonts (the positions follow the dialog templates).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"
for tool in xdotool import xwininfo xvfb-run; do
    command -v "$tool" >/dev/null || {
        echo "dialogs.sh needs xdotool, imagemagick, x11-utils and xvfb" >&2
        exit 1
    }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export VELNARO_HOME=$home OUT=$out

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
set -euo pipefail
# The window of that title (top-level, mapped), waited for up to 15 s.
win() {
    local id
    for _ in $(seq 1 75); do
        id=$(xwininfo -root -tree 2>/dev/null |
             awk -v t="\"$1\":" "index(\$0, t) && / [0-9]+x[0-9]+\\+/ {print \$1; exit}")
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.2
    done
    echo "dialogs: no window \"$1\"" >&2
    return 1
}
click() {
    local id x y
    id=$(win "$1")
    x=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {print \$4}")
    y=$(xwininfo -id "$id" | awk "/Absolute upper-left Y/ {print \$4}")
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
    sleep 0.7
}
shot() {
    sleep 0.8
    import -window "$(win "$1")" "$OUT/$2.png"
    echo "dialogs: $2.png"
}
# Clicks until the window of the second title shows (the main window takes
# the first click after a dialog closes to become active again).
open() {
    for _ in 1 2 3; do
        click "$1" "$3" "$4"
        for _ in $(seq 1 10); do
            xwininfo -root -tree | grep -q "\"$2\":" && return
            sleep 0.2
        done
    done
    echo "dialogs: \"$2\" did not open" >&2
    return 1
}
gone() {
    for _ in $(seq 1 50); do
        xwininfo -root -tree | grep -q "\"$1\":" || return 0
        sleep 0.2
    done
    echo "dialogs: \"$1\" did not close" >&2
    return 1
}

${VELNARO_RUN:-scripts/run} >/dev/null 2>&1 &
pid=$!
trap "kill $pid 2>/dev/null || true" EXIT
win "Setup Wizard" >/dev/null
click "Setup Wizard" 298 271                 # Next
click "Setup Wizard" 266 95                  # the area code
xdotool type 212
click "Setup Wizard" 298 271                 # Next
click "Setup Wizard" 298 271                 # Finish
click "Velnaro Setup" 272 208                # Cancel
click Velnaro 18 8                           # File
click Velnaro 50 30                          # Preferences...
shot "Velnaro Preferences" preferences
click "Velnaro Preferences" 345 462          # Cancel
gone "Velnaro Preferences"
if open Velnaro "Tip of the day..." 251 215; then   # the light bulb
    shot "Tip of the day..." tip-of-the-day
else
    echo "dialogs: the tip of the day is not wired to the desk in this build" >&2
fi
'
ls -l "$out"
