#!/usr/bin/env bash
# Shoots the news window in a real X window (Xvfb): the window's test updates
# two groups of a private INN server (threads of answers) and adds a web
# source, and saves what the window shows as docs/screenshots/news-window.png.
#
#   tools/screenshots/newswindow.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_need xvfb-run:xvfb
shots_out "${1:-}"
build=${VELNARO_BUILD_DIR:-build}
VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/tests/test_news" --gtest_filter=CNewsWindowInnTest.Screenshot
echo "$out/news-window.png"
