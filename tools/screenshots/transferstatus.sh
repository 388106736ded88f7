#!/usr/bin/env bash
# Shoots the browser window with the Transfer Status window of a download
# started from a link of its page, in a real X window (Xvfb): the test that
# saves a file from the page in the started program saves what the display
# shows of both windows as docs/screenshots/browser-transfer-status.png.
#
#   tools/screenshots/transferstatus.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
VELNARO_SOURCE_DIR=$PWD
export VELNARO_SOURCE_DIR
shots_from_test test_e2e 'Browsing.TheTransferStatusWindowLeavesThePageAndItsAddressInSight'
echo "$out/browser-transfer-status.png"
