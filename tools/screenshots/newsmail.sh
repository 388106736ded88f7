#!/usr/bin/env bash
# Shoots a mail message opened from the news window in a real X window
# (Xvfb): the window's test adds a source for the Inbox to a news monitor,
# opens it, and opens its first message with a double click; it saves the
# news window with the folder's rows as docs/screenshots/news-mail-folder.png
# and the mail reading window the message opened in as news-mail-message.png.
#
#   tools/screenshots/newsmail.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
VELNARO_BUILD_DIR=${VELNARO_BUILD_DIR:-build-ci} shots_from_test test_e2e 'NewsMailFolders.AMessageRowOpensInTheMailReadingWindow'
echo "$out/news-mail-folder.png"
echo "$out/news-mail-message.png"
