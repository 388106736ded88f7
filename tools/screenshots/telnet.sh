#!/usr/bin/env bash
# Shoots the Telnet window in a real X window (Xvfb) with a shell on Debian's
# telnetd: a small helper hands each loopback connection to telnetd as inetd
# would (its login replaced by a script that starts a shell), the host list
# names it, and the window connects to it from its Connect dialog. Saves
# docs/screenshots/telnet.png, top running in the window (telnet-top.png),
# and on the way the Telnet Hosts dialog and the host's Telnet Connection
# properties (telnet-hosts.png, telnet-connection.png).
#
#   tools/screenshots/telnet.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}" /usr/sbin/telnetd:inetutils-telnetd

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

on_display '
first_start_of build-ci/app/velnaro
click Velnaro 103 8                     # Desk
xdotool key t                           # Telnet
tw=$(win "~Telnet")  # its title follows the host it is connected to; 80 by 24 cells
sleep 1
xdotool windowactivate --sync "$tw" 2>/dev/null || true
# Connect... from the File menu, then the Hosts dialog default button.
click "~Telnet" 18 8
xdotool key n
win "Telnet Hosts" >/dev/null
shot "Telnet Hosts" telnet-hosts
click "Telnet Hosts" 400 76             # Properties...
shot "Telnet Connection" telnet-connection
click "Telnet Connection" 323 49        # Cancel
gone "Telnet Connection"
xdotool key Return                      # Connect
sleep 2
for line in "echo \$TERM" "uname -s" "ls"; do
    xdotool type --delay 40 "$line"
    xdotool key Return
    sleep 0.6
done
sleep 1
import -window "$(win "~Telnet")" "$OUT/telnet.png"
echo "telnet.sh: telnet.png"
# top on the vt100: its line drawing and renditions.
xdotool type --delay 40 "top -d 2"
xdotool key Return
sleep 4
import -window "$(win "~Telnet")" "$OUT/telnet-top.png"
echo "telnet.sh: telnet-top.png"
xdotool type q
'
