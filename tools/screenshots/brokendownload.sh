#!/usr/bin/env bash
# Shoots the box that tells of a download whose server went silent half
# way, in a real X window (Xvfb): the test that saves a file from a link in
# the started program saves the browser window with the box over it as
# docs/screenshots/browser-download-broken-off.png.
#
#   tools/screenshots/brokendownload.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
VELNARO_SOURCE_DIR=$PWD
export VELNARO_SOURCE_DIR
shots_from_test test_e2e 'Browsing.ADownloadThatBreaksOffKeepsWhatArrivedAndSaysSo'
echo "$out/browser-download-broken-off.png"
