#!/usr/bin/env bash
# Shoots the FTP window against scripted servers in a real X window (Xvfb):
# the window's tests save what it shows while it waits for a greeting that
# comes a byte at a time (ftp-greeting-wait.png) and when it gave up on it
# (ftp-greeting-timeout.png, with its box), after the server ended an idle
# session with "421 Timeout." (ftp-session-ended.png, with its box), and
# after the server cut off a transfer in mid-file (ftp-transfer-ended.png):
# the sites box says "Not connected", the status line "File Transfer
# Ready.", and no part of the bar stays.
#
#   tools/screenshots/ftpended.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_ftp \
    'FtpWindowScript.AGreetingThatDoesNotComeWholeIsToldWhyItEnded:FtpWindowScript.TheServersEndOfTheSessionIsToldAsSuchAndLeavesNothingShown'
echo "$out/ftp-greeting-wait.png $out/ftp-greeting-timeout.png $out/ftp-session-ended.png $out/ftp-transfer-ended.png"
