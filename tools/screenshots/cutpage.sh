#!/usr/bin/env bash
# Shoots the browser window after a page whose server went silent half way,
# in a real X window (Xvfb): the test that types the page's address in the
# started program saves the window, with what arrived of the page and
# "Document Finished" beside an empty progress pane, as
# docs/screenshots/browser-cut-page.png.
#
#   tools/screenshots/cutpage.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
VELNARO_SOURCE_DIR=$PWD
export VELNARO_SOURCE_DIR
shots_from_test test_e2e 'Browsing.APageCutByTheIdleTimeLeavesNoBarAndIsAskedForAgain'
echo "$out/browser-cut-page.png"
