#!/usr/bin/env bash
# Shoots the news reading window in a real X window (Xvfb) showing a picture
# posted uuencoded in three parts to a private INN server, opened with "View
# group as one article" on its series row in the program's news window.
# Saves docs/screenshots/news-series-as-one.png.
#
#   tools/screenshots/newsseries.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
VELNARO_BUILD_DIR=${VELNARO_BUILD_DIR:-build-ci} shots_from_test test_e2e 'NewsWindow.ASeriesOfUuencodedPartsShowsAsOnePicture'
echo "$out/news-series-as-one.png"
