#!/usr/bin/env bash
# Shoots the mail window of the program in a real X window (Xvfb) after it
# was closed and opened again: a first start is walked through the set-up
# wizard, E-mail on the Desk menu asks for the mail preferences (filled in
# for a small POP3 server of this script on 127.0.0.1:110), Send/Receive
# fetches its messages, File > Close closes the window and E-mail opens it
# again, with the folder pane and the message list pane; the newest message,
# which has a file, is forwarded. Saves docs/screenshots/
# mail-window-reopened.png and mail-forward-attachment.png.
#
#   tools/screenshots/mailreopen.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

# A POP3 server with five messages (the last with a file); port 110 is the one the program asks.
python3 - "$home" <<'EOF' &
import socket, sys
messages = [
    ("Ann Lee <ann.lee@example.com>", "Lunch on Friday", "Tue, 3 Mar 1998 09:12:00 -0500",
     "Shall we meet at the usual place?\r\nNoon suits me.\r\n"),
    ("Bob Marsh <bob@marsh.example.org>", "Modem settings", "Tue, 3 Mar 1998 11:40:00 -0500",
     "The 28.8 works with the settings you sent.\r\n"),
    ("Carla Diaz <cdiaz@example.net>", "Trip photos", "Wed, 4 Mar 1998 16:05:00 -0500",
     "The pictures from the trip are on the club's page.\r\n"),
    ("Harbour Books <orders@harbour.example.com>", "Your order has shipped", "Thu, 5 Mar 1998 08:30:00 -0500",
     "Two books are on their way to you.\r\n"),
    ("Dan Webb <dan.webb@example.org>", "Quarterly report", "Fri, 6 Mar 1998 10:15:00 -0500",
     "--b\r\nContent-Type: text/plain\r\n\r\nHere is the report for the quarter.\r\n"
     "--b\r\nContent-Type: application/pdf; name=\"report.pdf\"\r\nContent-Transfer-Encoding: base64\r\n\r\n"
     "JVBERi0xLjQKJSBxdWFydGVybHkgcmVwb3J0Cg==\r\n--b--\r\n"),
]
texts = []
for i, (sender, subject, date, body) in enumerate(messages):
    mime = "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"b\"\r\n" if body.startswith("--b") else ""
    texts.append("From: %s\r\nTo: joe@example.com\r\nSubject: %s\r\nDate: %s\r\nMessage-Id: <m%d@example.com>\r\n%s\r\n%s"
                 % (sender, subject, date, i, mime, body))
s = socket.socket()
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 110))
s.listen(4)
open(sys.argv[1] + "/pop-ready", "w").write("1")
while True:
    c, _ = s.accept()
    f = c.makefile("rwb")
    f.write(b"+OK ready\r\n"); f.flush()
    for line in f:
        cmd = line.decode().strip().split(" ")
        word = cmd[0].upper()
        if word == "STAT":
            f.write(("+OK %d %d\r\n" % (len(texts), sum(len(t) for t in texts))).encode())
        elif word == "LIST":
            f.write(("+OK %d messages\r\n" % len(texts)).encode())
            for i, t in enumerate(texts):
                f.write(("%d %d\r\n" % (i + 1, len(t))).encode())
            f.write(b".\r\n")
        elif word == "RETR":
            t = texts[int(cmd[1]) - 1]
            f.write(("+OK %d octets\r\n" % len(t)).encode() + t.encode() + b".\r\n")
        elif word == "QUIT":
            f.write(b"+OK bye\r\n"); f.flush()
            break
        else:
            f.write(b"+OK\r\n")
        f.flush()
    c.close()
EOF
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$home"' EXIT
for _ in $(seq 1 50); do [ -s "$home/pop-ready" ] && break; sleep 0.1; done

on_display '
first_start_of build-ci/app/velnaro
click Velnaro 103 8                          # Desk
xdotool key e                                # E-mail
win Velnaro >/dev/null
sleep 1
xdotool key Return                           # set up the mail preferences: Yes
prefs=$(win "Velnaro Preferences")
sleep 1
click "Velnaro Preferences" 253 62           # Full name
xdotool type "Joe User"
click "Velnaro Preferences" 253 88           # Return address
xdotool type "joe@example.com"
click "Velnaro Preferences" 253 114          # E-mail account
xdotool type joe
click "Velnaro Preferences" 253 140          # Password
xdotool type secret
click "Velnaro Preferences" 253 166          # Mail server
xdotool type 127.0.0.1
click "Velnaro Preferences" 29 214           # Remove mail from server: off
click "Velnaro Preferences" 29 252           # Check mail automatically: off
click "Velnaro Preferences" 259 463          # OK
gone "Velnaro Preferences"
mail=$(win "~Inbox")
sleep 1
xdotool windowactivate --sync "$mail" 2>/dev/null || true
xdotool key ctrl+d                           # Send/Receive Now
sleep 3
xdotool key alt+f l                          # File > Close
sleep 1
click Velnaro 103 8                          # Desk
xdotool key e                                # E-mail, again
mail=$(win "~Inbox")
sleep 1
xdotool windowactivate --sync "$mail" 2>/dev/null || true
sleep 1
import -window "$mail" "$OUT/mail-window-reopened.png"
echo "mailreopen.sh: mail-window-reopened.png"
# The newest message, at the top, has a file: forward it.
click "~Inbox" 300 89                        # its row
click "~Inbox" 203 40                        # Forward
fw=$(win "~FW:")
sleep 1
xdotool windowsize "$fw" 620 440
sleep 1
import -window "$fw" "$OUT/mail-forward-attachment.png"
echo "mailreopen.sh: mail-forward-attachment.png"
'
