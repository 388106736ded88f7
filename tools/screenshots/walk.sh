#!/usr/bin/env bash
# Walks a first start in a real X window (Xvfb) the way a newcomer does and
# saves each window it meets as docs/screenshots/<name>.png: the set-up
# wizard's pages, the dial box it ends with, the Connect box from the desk's
# telephone, the new-connection box and the Internet Providers box from the
# File menu. The program is started with the README's run command.
#
#   tools/screenshots/walk.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

on_display '
start_program scripts/run
win Velnaro >/dev/null
first_start shoot
open Velnaro "Connect to the Internet" 497 360   # the telephone on the desk
shot "Connect to the Internet" connect
open "Connect to the Internet" "Make New Connection" 400 92   # Create
shot "Make New Connection" new-connection
click "Make New Connection" 248 107          # Cancel
click "Connect to the Internet" 400 191      # Close
click Velnaro 18 8                           # File
click Velnaro 50 70                          # Set Up
click Velnaro 245 130                        # Internet Providers...
shot "Internet Providers" internet-providers
'
ls -l "$out"
