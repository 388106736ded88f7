#!/usr/bin/env bash
# Shoots the browser window in a real X window (Xvfb) showing a page that
# Debian's nginx serves on loopback: the program is started from the
# README's run command, the browser opened from the Desk menu and the page's
# address typed into File > Open > Internet... Saves
# docs/screenshots/browser-frame.png, and on the way the Open Internet
# Location (URL) box, the page's View Source, and the Authorization box a
# password-protected address on the same server asks for (open-location.png,
# view-source.png, authorization.png).
#
#   tools/screenshots/browserframe.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}" /usr/sbin/nginx:nginx

web=$(mktemp -d)  # beside the program's home, which a first start finds empty
mkdir -p "$web/www"
port=$(free_port)
nginx_conf "$web" "$port" "root $web/www;
    location /members/ { auth_basic \"Velnaro members\"; auth_basic_user_file $web/htpasswd; }"
cat >"$web/www/index.html" <<'PAGE'
<HTML><HEAD><TITLE>Welcome to the loopback web</TITLE></HEAD>
<BODY BGCOLOR="#FFFFFF">
<H1>Welcome to the loopback web</H1>
<P>This page comes from <B>nginx</B> on 127.0.0.1, fetched by the browser's own
HTTP retrieval and laid out by its own HTML engine.
<H2>What the browser window offers</H2>
<UL>
<LI>Previous, Next, Home and History on the tool bar
<LI>Reload and Stop, with the globe turning while a page arrives
<LI>The address box, which lists every page visited by its title
</UL>
<P>Read more on the <A HREF="second.html">second page</A>.
<HR>
<ADDRESS>Served on loopback for the screenshot</ADDRESS>
</BODY></HTML>
PAGE
echo '<TITLE>Second page</TITLE><P>The second page.' >"$web/www/second.html"
mkdir -p "$web/www/members"
echo '<TITLE>Members</TITLE><P>Members only.' >"$web/www/members/index.html"
echo 'guest:{PLAIN}not-a-secret' >"$web/htpasswd"
/usr/sbin/nginx -p "$web" -e "$web/error.log" -c "$web/nginx.conf" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$home" "$web"' EXIT
BROWSE_URL="http://127.0.0.1:$port/index.html"
export BROWSE_URL

on_display '
browser_after_first_start 800 600
open_location "$BROWSE_URL" open-location
sleep 3
import -window "$(win "~Welcome to the loopback web" || win "~Browser")" "$OUT/browser-frame.png"
echo "browserframe.sh: browser-frame.png"
click "~Welcome to the loopback web" 93 8   # Browse
xdotool key s                           # View Source...
shot "View Source" view-source
xdotool key Escape
gone "View Source"
click "~Welcome to the loopback web" 400 300
click "~Welcome to the loopback web" 18 8
xdotool key o i
win "Open Internet Location (URL)" >/dev/null
xdotool key ctrl+a
xdotool type --delay 20 "${BROWSE_URL%index.html}members/"
xdotool key Return
shot Authorization authorization
xdotool key Escape
'
