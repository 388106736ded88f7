#!/usr/bin/env bash
# Shoots the windows that have a status line (the main window, the browser,
# mail, news, File Transfer and Telnet windows) in a real X window (Xvfb)
# with a link address of 250 characters in it: the text is cut where its
# pane ends and each window keeps its width
# (docs/screenshots/status-long-main.png, -browser, -mail, -news, -ftp,
# -telnet).
#
#   tools/screenshots/statuslines.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_e2e 'StatusLines.ATextLongerThanItsPaneIsCutAndNeverWidensItsWindow'
for name in main browser mail news ftp telnet; do
    echo "$out/status-long-$name.png"
done
