#!/usr/bin/env bash
# Shoots the FTP window while the files of a copied tree are checked for
# viruses, in a real X window (Xvfb): the test that copies a tree with names
# outside ASCII in the started program saves the window, whose status says
# that its files are being checked, as docs/screenshots/ftp-virus-check.png.
#
#   tools/screenshots/ftpcheck.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_out "${1:-}"
VELNARO_SOURCE_DIR=$PWD
export VELNARO_SOURCE_DIR
shots_from_test test_e2e 'FtpWindowInTheProgram.ATreeWithNamesOutsideAsciiIsCheckedAndTheWindowSaysSo'
echo "$out/ftp-virus-check.png"
