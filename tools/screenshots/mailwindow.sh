#!/usr/bin/env bash
# Shoots the mail window in a real X window (Xvfb): the window's test fills a
# store with folders, a routed folder and its messages, and saves what the
# window shows as docs/screenshots/mail-window.png.
#
#   tools/screenshots/mailwindow.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_need xvfb-run:xvfb
shots_out "${1:-}"
build=${VELNARO_BUILD_DIR:-build}
VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/tests/test_mail" --gtest_filter=MailWindowTest.Screenshot
echo "$out/mail-window.png"
