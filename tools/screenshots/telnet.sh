#!/usr/bin/env bash
# Shoots the Telnet window in a real X window (Xvfb) with a shell on Debian's
# telnetd: a small helper hands each loopback connection to telnetd as inetd
# would (its login replaced by a script that starts a shell), the host list
# names it, and the window connects to it from its Connect dialog. Saves
# docs/screenshots/telnet.png.
#
#   tools/screenshots/telnet.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "${1:-docs/screenshots}")
mkdir -p "$out"
for tool in xdotool import xwininfo xvfb-run /usr/sbin/telnetd; do
    command -v "$tool" >/dev/null || {
        echo "telnet.sh needs xdotool, imagemagick, x11-utils, xvfb and inetutils-telnetd" >&2
        exit 1
    }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export VELNARO_HOME=$home OUT=$out
cat >"$home/login.sh" <<'EOF'
#!/bin/sh
cd /usr/share/doc/inetutils-telnetd 2>/dev/null || cd /
PS1='guest@velnaro:$PWD$ ' exec /bin/sh -i
EOF
chmod 755 "$home/login.sh"

# The accept-and-exec helper on a free loopback port; the port goes to a file.
python3 - "$home" <<'EOF' &
import os, socket, subprocess, sys
home = sys.argv[1]
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(4)
open(os.path.join(home, "port"), "w").write(str(s.getsockname()[1]))
while True:
    c, _ = s.accept()
    subprocess.Popen(["/usr/sbin/telnetd", "-h", "--exec-login=" + os.path.join(home, "login.sh")],
                     stdin=c, stdout=c, stderr=subprocess.DEVNULL, close_fds=True)
    c.close()
EOF
helper=$!
trap 'kill $helper 2>/dev/null || true; rm -rf "$home"' EXIT
for _ in $(seq 1 50); do [ -s "$home/port" ] && break; sleep 0.1; done

# telnsrvr.dat with one host: count, then name, address, description, four
# zero values, the font (12 pt Terminal, pitch and family 49), the white
# background and the port.
python3 - "$home" "$(cat "$home/port")" <<'EOF'
import struct, sys
def s(t): return bytes([len(t)]) + t.encode()
home, port = sys.argv[1], int(sys.argv[2])
rec = s("Debian telnetd") + s("127.0.0.1") + s("inetutils-telnetd on loopback") + struct.pack("<4I", 0, 0, 0, 0)
rec += struct.pack("<ii", 12, 0) + bytes([0, 0, 0, 0, 49]) + struct.pack("<I", 0) + s("Terminal")
rec += struct.pack("<Ii", 0xFFFFFF, port)
open(home + "/telnsrvr.dat", "wb").write(struct.pack("<H", 1) + rec)
EOF

xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
set -euo pipefail
win() {  # the first mapped top-level window whose title matches
    local id
    for _ in $(seq 1 75); do
        id=$(xwininfo -root -tree 2>/dev/null | awk -v t="$1" "\$0 ~ t && / [0-9]+x[0-9]+\\+/ {print \$1; exit}")
        [ -n "$id" ] && { echo "$id"; return; }
        sleep 0.2
    done
    echo "telnet.sh: no window $1" >&2
    return 1
}
click() {  # title x y
    local id x y
    id=$(win "$1")
    x=$(xwininfo -id "$id" | awk "/Absolute upper-left X/ {print \$4}")
    y=$(xwininfo -id "$id" | awk "/Absolute upper-left Y/ {print \$4}")
    xdotool mousemove $((x + $2)) $((y + $3)) click 1
    sleep 0.7
}
${VELNARO_RUN:-build-ci/app/velnaro} >/dev/null 2>&1 &
pid=$!
trap "kill $pid 2>/dev/null || true" EXIT
win "\"Velnaro\"" >/dev/null
sleep 1
# The first start walks the set-up wizard (as walk.sh does) and cancels
# the dial box it ends with.
click "Setup Wizard" 298 271                 # Next
click "Setup Wizard" 266 95                  # the area code
xdotool type 212
click "Setup Wizard" 298 271                 # Next
click "Setup Wizard" 298 271                 # Finish
click "Velnaro Setup" 272 208                # Cancel
sleep 1
click "\"Velnaro\"" 103 8                # Desk
xdotool key t                           # Telnet
tw=$(win "Telnet")
sleep 1
xdotool windowsize "$tw" 780 520        # 24 rows of 80 cells
sleep 0.5
xdotool windowactivate --sync "$tw" 2>/dev/null || true
# Connect... from the File menu, then the Hosts dialog default button.
click Telnet 18 8
xdotool key n
win "\"Telnet Hosts\"" >/dev/null
xdotool key Return
sleep 2
for line in "echo \$TERM" "uname -s" "ls"; do
    xdotool type --delay 40 "$line"
    xdotool key Return
    sleep 0.6
done
sleep 1
import -window "$(win Telnet)" "$OUT/telnet.png"
echo "telnet.sh: telnet.png"
'
