#!/usr/bin/env bash
# Shoots the browser view in a real X window (Xvfb): the view test that lays
# out a page of every element kind saves what the window shows as
# docs/screenshots/browser-elements.png. The program has no browser window
# of its own yet, so the view is shown in a frame of the test's.
#
#   tools/screenshots/browser.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
shots_from_test test_browser 'HtmlViewTest.PageOfEveryElementKind'
echo "$out/browser-elements.png"
