#!/usr/bin/env bash
# Shoots the mail window in a real X window (Xvfb): the window's test fills a
# store with folders, a routed folder and its messages, and saves what the
# window shows as docs/screenshots/mail-window.png; then the window after a
# receive from dovecot, with the count retrieved in its status bar, as
# docs/screenshots/mail-received.png.
#
#   tools/screenshots/mailwindow.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_mail 'MailWindowTest.Screenshot:MailWindowTest.ScreenshotAfterAReceive'
echo "$out/mail-window.png"
echo "$out/mail-received.png"
