#!/usr/bin/env bash
# Shoots a UTF-8 documentation page of this machine in the browser window,
# in a real X window (Xvfb): the Rust book's "Data Types" chapter (else
# Python's documentation index) served by a private nginx on loopback, the
# program started from the build, the browser opened from the Desk menu and
# the page's address typed into File > Open > Internet..., and its first
# section found with Search > in Document... Saves
# docs/screenshots/utf8-page.png.
#
#   tools/screenshots/utf8page.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}" /usr/sbin/nginx:nginx

page=''
for candidate in "$HOME"/.rustup/toolchains/*/share/doc/rust/html/book/ch03-02-data-types.html \
    /usr/share/doc/rust-doc/html/book/ch03-02-data-types.html /usr/share/doc/python3/index.html; do
    if [ -f "$candidate" ]; then
        page=$candidate
        break
    fi
done
if [ -z "$page" ]; then
    echo "utf8page.sh: no UTF-8 documentation page found" >&2
    exit 1
fi
root=$(dirname "$page")
web=$(mktemp -d)
port=$(free_port)
nginx_conf "$web" "$port" "root $root;" "charset utf-8;"
/usr/sbin/nginx -p "$web" -e "$web/error.log" -c "$web/nginx.conf" &
server=$!
trap 'kill $server 2>/dev/null || true; rm -rf "$home" "$web"' EXIT
BROWSE_URL="http://127.0.0.1:$port/$(basename "$page")"
FIND_TEXT="Scalar Types"
case $page in *python3*) FIND_TEXT="Python" ;; esac
export BROWSE_URL FIND_TEXT

on_display '
browser_after_first_start 900 700
open_location "$BROWSE_URL"
sleep 6
# The chapter itself, past the menus of the book: Search > in Document... finds
# its first section.
title="~Data Types"
shown "$title" || title="~Python"
click "$title" 143 8                   # Search
xdotool key d                           # in Document...
win Find >/dev/null
xdotool type --delay 20 "${FIND_TEXT}"
xdotool key Return
sleep 1
xdotool key Escape
gone Find
sleep 1
import -window "$(win "$title")" "$OUT/utf8-page.png"
echo "utf8page.sh: utf8-page.png"
'
