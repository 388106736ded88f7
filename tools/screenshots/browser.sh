#!/usr/bin/env bash
# Shoots the browser view in a real X window (Xvfb): the view test that lays
# out a page of every element kind saves what the window shows as
# docs/screenshots/browser-elements.png. The program has no browser window
# of its own yet, so the view is shown in a frame of the test's.
#
#   tools/screenshots/browser.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_need xvfb-run:xvfb
shots_out "${1:-}"
build=${VELNARO_BUILD_DIR:-build}
VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/tests/test_browser" --gtest_filter=HtmlViewTest.PageOfEveryElementKind
echo "$out/browser-elements.png"
