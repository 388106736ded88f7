#!/usr/bin/env bash
# Shoots the news dialogs in a real X window (Xvfb) from their test: the
# Newsgroups dialog over a server's list, the News Wizard's first page and
# Post Article, as docs/screenshots/newsgroups.png, news-wizard.png and
# post-article.png.
#
#   tools/screenshots/newsdialogs.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_need xvfb-run:xvfb
shots_out "${1:-}"
build=${VELNARO_BUILD_DIR:-build}
VELNARO_SCREENSHOT_DIR=$out xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/tests/test_news" --gtest_filter='NewsScreenshots.*'
for name in newsgroups news-wizard post-article; do
    echo "$out/$name.png"
done
