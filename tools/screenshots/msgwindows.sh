#!/usr/bin/env bash
# Shoots the message windows in a real X window (Xvfb) from the message
# windows' test: the mail compose window (a reply, and a forward of a message
# with a file), the news compose window, the mail reading window showing a
# message with two attachments, its Mail menu and its Attachments dialog, and
# the reading window showing a message of the older encoded form (RFC 1505)
# with its text and its file, as docs/screenshots/mail-compose.png,
# mail-forward.png, news-compose.png, mail-read.png, mail-read-menu.png,
# attachments.png and mail-read-encoded.png.
#
#   tools/screenshots/msgwindows.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_mail 'MessageWindows.Screenshot:MessageWindows.ReadingScreenshot:MessageWindows.EncodedFormScreenshot'
for name in mail-compose mail-forward news-compose mail-read mail-read-menu attachments mail-read-encoded; do
    echo "$out/$name.png"
done
