#!/usr/bin/env bash
# Shoots the browser view in a real X window (Xvfb): the view test that lays
# out a page of every element kind saves what the window shows as
# docs/screenshots/browser-elements.png. The program has no browser window
# of its own yet, so the view is shown in a frame of the test's.
#
#   tools/screenshots/browser.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "${1:-docs/screenshots}")
build=${VELNARO_BUILD_DIR:-build}
mkdir -p "$out"
command -v xvfb-run >/dev/null || { echo "browser.sh needs xvfb" >&2; exit 1; }
VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/tests/test_browser" --gtest_filter=HtmlViewTest.PageOfEveryElementKind
echo "$out/browser-elements.png"
