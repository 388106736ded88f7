#!/usr/bin/env bash
# Shoots the Transfer Status window, the Add-ons preference page with File
# Properties, and the Internet Search dialog in a real X window (Xvfb), from
# the browser tests that show them: transfer-status.png, prefs-addons.png,
# file-properties.png and internet-search.png.
#
#   tools/screenshots/downloads.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_need xvfb-run:xvfb
shots_out "${1:-}"
build=${VELNARO_BUILD_DIR:-build}
VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
    "$build/tests/test_browser" --gtest_filter='TransferStatusTest.Screenshot:HelpersPageTest.Screenshot:SearchDialogs.Screenshot'
