#!/usr/bin/env bash
# Shoots the browser view in a real X window (Xvfb) showing what the browser
# makes of gopher and FTP: the tests that retrieve a menu from Debian's
# gophernicus and a directory listing from Debian's vsftpd into a view save
# what the window shows as docs/screenshots/browser-gopher.png and
# docs/screenshots/browser-ftp.png.
#
#   tools/screenshots/gopherftp.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_need xvfb-run:xvfb /usr/sbin/vsftpd:vsftpd /usr/sbin/gophernicus:gophernicus
shots_out "${1:-}"
shots_from_test test_browser 'GopherServerTest.MenuInAView:FtpServerTest.ListingInAView'
echo "$out/browser-gopher.png $out/browser-ftp.png"
