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
build=${VELNARO_BUILD_DIR:-build}
VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/tests/test_browser" --gtest_filter='GopherServerTest.MenuInAView:FtpServerTest.ListingInAView'
echo "$out/browser-gopher.png $out/browser-ftp.png"
