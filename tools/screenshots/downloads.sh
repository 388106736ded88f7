#!/usr/bin/env bash
# Shoots the Transfer Status window (with a file being checked for viruses),
# the Add-ons preference page with File Properties, and the Internet Search
# dialog in a real X window (Xvfb), from the browser tests that show them:
# transfer-status.png, prefs-addons.png, file-properties.png and
# internet-search.png.
#
#   tools/screenshots/downloads.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_browser 'TransferStatusTest.Screenshot:HelpersPageTest.Screenshot:SearchDialogs.Screenshot'
