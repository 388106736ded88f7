#!/usr/bin/env bash
# Shoots a URL scene, a web page the main window shows in place of a drawn
# scene, in a real X window (Xvfb, 1024x768): a scene list whose first scene
# is a page of a private nginx on loopback is put beside the installation's,
# the program starts with it ("loadscene=") and goes through its first
# start, and the main window is shot with the page
# (docs/screenshots/url-scene.png).
#
#   tools/screenshots/urlscene.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}" nginx:nginx

# The web site, served from a directory of the home.
web=$VELNARO_HOME/web
mkdir -p "$web/www"
port=$(free_port)
nginx_conf "$web" "$port" "root $web/www;"
cat >"$web/www/welcome.html" <<'EOF'
<HTML><HEAD><TITLE>Welcome Center</TITLE></HEAD>
<BODY BGCOLOR="#FFFFF0">
<H1>Welcome Center</H1>
<P>This scene is a web page: the main window shows it in place of a picture,
and its links lead on in the same window.</P>
<HR>
<H3>Today</H3>
<UL>
<LI><A HREF="news.html">What is new this week</A>
<LI><A HREF="mailto:help@example.com">Write to the help desk</A>
<LI><A HREF="ftp://127.0.0.1/pub" VN_FTP>Files to download</A>
</UL>
<TABLE BORDER=1 CELLPADDING=4>
<TR><TH>Scene</TH><TH>Shows</TH></TR>
<TR><TD>Desk</TD><TD>the tools</TD></TR>
<TR><TD>Web</TD><TD>this page</TD></TR>
</TABLE>
<P><I>Choose Desk in the Scene menu to go back to the desk.</I></P>
</BODY></HTML>
EOF
nginx -c "$web/nginx.conf" -p "$web" &
server=$!
# shellcheck disable=SC2064
trap "kill $server 2>/dev/null || true; rm -rf '$VELNARO_HOME'" EXIT

# A scene list of the web page and the desk, and the URL scene's file, in
# the run-time resources the first start fills around them.
mkdir -p "$VELNARO_HOME/rtres"
python3 - "$VELNARO_HOME/rtres" "http://127.0.0.1:$port/welcome.html" <<'EOF'
import struct, sys
rtres, address = sys.argv[1], sys.argv[2]
def text(s):
    return bytes([len(s)]) + s.encode("latin-1")
def strings(items):
    return struct.pack("<H", len(items)) + b"".join(text(s) for s in items)
with open(rtres + "/web.cbx", "wb") as f:
    f.write(strings(["web.ovx", "desk.ovx"]) + strings(["Web", "Desk"]))
# Flags, music, name, ticker, address, type 1 (URL), ticker place, no
# background, no sprites.
scene = struct.pack("<4i", 0, 0, 0, 0) + text("") + text("Web") + text("") + text(address)
scene += struct.pack("<iii", 1, 0, 0) + struct.pack("<H", 0)
with open(rtres + "/web.ovx", "wb") as f:
    f.write(scene)
EOF

on_display '
first_start_of "build-ci/app/velnaro loadscene=web.cbx" 3
shot Velnaro url-scene
'
