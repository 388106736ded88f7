#!/usr/bin/env bash
# Starts the program in a real X window (Xvfb) from a fresh home, once per
# scene, and saves the main window as docs/screenshots/scene-<name>.png. The
# first start is the README's run command; the later ones name a one-scene
# list with "loadscene=".
#
#   tools/screenshots/shoot.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_home
build=${VELNARO_BUILD_DIR:-build}

# One scene list of a single entry: a count and a length-prefixed name, twice.
write_list() {  # file scene-file scene-name
    {
        printf '\001\000'; printf "\\$(printf %03o ${#2})%s" "$2"
        printf '\001\000'; printf "\\$(printf %03o ${#3})%s" "$3"
    } >"$1"
}

# Runs the command on a fresh display, waits for the main window, saves it.
shoot() {  # png command...
    local png=$1
    shift
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        png=$1; shift
        "$@" &
        pid=$!
        for _ in $(seq 1 150); do
            id=$(xwininfo -root -tree 2>/dev/null | awk "/\"Velnaro\"/ && / [0-9]+x[0-9]+\+/ {print \$1; exit}")
            [ -n "$id" ] && break
            sleep 0.2
        done
        sleep 1
        # A first start puts the set-up wizard over the scene: it is moved
        # off the screen (there is no window manager to stack it away).
        wiz=$(xwininfo -root -tree 2>/dev/null | awk "/\"Setup Wizard\"/ {print \$1; exit}")
        [ -n "$wiz" ] && python3 -c "
import ctypes, sys
x = ctypes.CDLL(\"libX11.so.6\")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XMoveWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int]
x.XFlush.argtypes = [ctypes.c_void_p]
d = x.XOpenDisplay(None)
x.XMoveWindow(d, int(sys.argv[1], 0), 4000, 4000)
x.XFlush(d)
" "$wiz"
        sleep 2  # the scene paints and the globe turns
        if [ -n "$id" ]; then import -window "$id" "$png"; else import -window root "$png"; fi
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    ' shoot "$png" "$@"
}

# shellcheck disable=SC2086
shoot "$out/scene-desk.png" ${VELNARO_RUN:-scripts/run}
for scene in library:library.ovx:Library newsroom:newsroom.ovx:Newsroom map:map.ovx:"Treasure Map"; do
    IFS=: read -r name file title <<<"$scene"
    write_list "$home/rtres/shot-$name.cbx" "$file" "$title"
    shoot "$out/scene-$name.png" "$build/app/velnaro" "loadscene=shot-$name.cbx"
done
ls -l "$out"
