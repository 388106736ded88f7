#!/usr/bin/env bash
# Shoots the news window in a real X window (Xvfb): the window's test updates
# two groups of a private INN server (threads of answers) and adds a web
# source, and saves what the window shows as docs/screenshots/news-window.png.
#
#   tools/screenshots/newswindow.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_news 'CNewsWindowInnTest.Screenshot'
echo "$out/news-window.png"
