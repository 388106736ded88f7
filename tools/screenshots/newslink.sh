#!/usr/bin/env bash
# Shoots the Select News Monitor dialog that a "news:" link of a page opens
# while no news window is open, in a real X window (Xvfb): the test that
# clicks the link in the started program saves the browser window with the
# dialog over it as docs/screenshots/news-link-select-monitor.png.
#
#   tools/screenshots/newslink.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
VELNARO_SOURCE_DIR=$PWD
export VELNARO_SOURCE_DIR
shots_from_test test_e2e 'PageLinks.NewsLinkAsksForAMonitorOnlyWhileNoNewsWindowIsOpen'
echo "$out/news-link-select-monitor.png"
