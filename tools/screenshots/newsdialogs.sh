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
shots_out "${1:-}"
shots_from_test test_news 'NewsScreenshots.*'
for name in newsgroups news-wizard post-article; do
    echo "$out/$name.png"
done
