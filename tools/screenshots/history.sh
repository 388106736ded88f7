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
shots_out "${1:-}"
shots_from_test test_browser 'HistoryDialogTest.ListsSortsAndGoesTo:HistoryDialogTest.DetailsKeepCommentsOnlyAfterOk'
echo "$out/history.png $out/document-details.png"
