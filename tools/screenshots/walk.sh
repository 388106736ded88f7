#!/usr/bin/env bash
# Walks a first start in a real X window (Xvfb) the way a newcomer does and
# saves each window it meets as docs/screenshots/<name>.png: the set-up
# wizard's pages, the dial box it ends with, the Connect box from the desk's
# telephone, the new-connection box and the Internet Providers box from the
# File menu. The program is started with the README's run command.
#
#   tools/screenshots/walk.sh [output directory]
#
# Clicks are placed relative to the window they go to; run it on a display of
# the default size and fonts (the positions follow the dialog templates).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"
for tool in xdotool import xwininfo xvfb-run; do
    command -v "$tool" >/dev/null || {
        echo "walk.sh needs xdotool, imagemagick, x11-utils and xvfb" >&2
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
    echo "walk: no window \"$1\"" >&2
    return 1
}
# Clicks at (x, y) inside the window of that title.
click() {
    local id x y
    id=$(win "$1")
    x=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {print \$4}")
    y=$(xwininfo -id "$id" | awk "/Absolute upper-left Y/ {print \$4}")
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
    sleep 0.7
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
    echo "walk: \"$2\" did not open" >&2
    return 1
}
shot() {
    sleep 0.8
    import -window "$(win "$1")" "$OUT/$2.png"
    echo "walk: $2.png"
}

${VELNARO_RUN:-scripts/run} >/dev/null 2>&1 &
pid=$!
trap "kill $pid 2>/dev/null || true" EXIT
win Velnaro >/dev/null
shot "Setup Wizard" wizard-welcome
click "Setup Wizard" 298 271                 # Next
click "Setup Wizard" 266 95                  # the area code
xdotool type 212
shot "Setup Wizard" wizard-area-code
click "Setup Wizard" 298 271                 # Next
shot "Setup Wizard" wizard-dial-out
click "Setup Wizard" 298 271                 # Finish
shot "Velnaro Setup" dial-setup
click "Velnaro Setup" 272 208                # Cancel
open Velnaro "Connect to the Internet" 497 360   # the telephone on the desk
shot "Connect to the Internet" connect
open "Connect to the Internet" "Make New Connection" 400 92   # Create
shot "Make New Connection" new-connection
click "Make New Connection" 248 107          # Cancel
click "Connect to the Internet" 400 191      # Close
click Velnaro 18 8                           # File
click Velnaro 50 70                          # Set Up
click Velnaro 245 130                        # Internet Providers...
shot "Internet Providers" internet-providers
'
ls -l "$out"
