#!/usr/bin/env bash
# Shoots the message windows in a real X window (Xvfb) from the message
# windows' test: the mail compose window (a reply, and a forward of a message
# with a file), the news compose window, the mail reading window showing a
# message with two attachments, its Mail menu and its Attachments dialog, as
# docs/screenshots/mail-compose.png, mail-forward.png, news-compose.png,
# mail-read.png, mail-read-menu.png and attachments.png.
#
#   tools/screenshots/msgwindows.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_mail 'MessageWindows.Screenshot:MessageWindows.ReadingScreenshot'
for name in mail-compose mail-forward news-compose mail-read mail-read-menu attachments; do
    echo "$out/$name.png"
done
