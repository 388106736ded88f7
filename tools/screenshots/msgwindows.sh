#!/usr/bin/env bash
# Shoots the mail compose window (a reply) and the news compose window in a
# real X window (Xvfb) from the message windows' test, as
# docs/screenshots/mail-compose.png and news-compose.png. The program's mail
# and news windows that open them are not built yet.
#
#   tools/screenshots/msgwindows.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_need xvfb-run:xvfb
shots_out "${1:-}"
build=${VELNARO_BUILD_DIR:-build}
VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/tests/test_mail" --gtest_filter=MessageWindows.Screenshot
echo "$out/mail-compose.png"
echo "$out/news-compose.png"
