#!/usr/bin/env bash
# Shoots the History dialog and the Document Details dialog in real X
# windows (Xvfb): the dialogs' tests, run with a few visited pages, save what
# the windows show as docs/screenshots/history.png and
# docs/screenshots/document-details.png. The program has no browser window
# of its own yet to open them from.
#
#   tools/screenshots/history.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_need xvfb-run:xvfb
shots_out "${1:-}"
build=${VELNARO_BUILD_DIR:-build}
VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/tests/test_browser" \
    --gtest_filter='HistoryDialogTest.ListsSortsAndGoesTo:HistoryDialogTest.DetailsKeepCommentsOnlyAfterOk'
echo "$out/history.png $out/document-details.png"
