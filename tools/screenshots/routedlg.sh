#!/usr/bin/env bash
# Shoots the Route Mail to Folder dialog in a real X window (Xvfb): the
# dialog's test fills a store and an address book, routes a few addresses and
# saves what the window shows as docs/screenshots/route-mail-to-folder.png.
# The program has no mail window to open it from yet.
#
#   tools/screenshots/routedlg.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_mail 'RouteDialog.Screenshot'
echo "$out/route-mail-to-folder.png"
