#!/usr/bin/env bash
# Shoots the connection dialogs in a real X window (Xvfb), from the README's
# run command after a first start: a connection is made from the desk's
# telephone and dialled, which shows its dial box (dial.png); the File menu's
# Internet Providers creates a provider, whose Internet Provider Information
# and Billing and Service Information boxes are saved (provider-info.png,
# billing-info.png). All go to docs/screenshots/.
#
#   tools/screenshots/connectdialogs.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

on_display '
start_first_time
sleep 1
click Velnaro 300 300                        # the main window active again
open Velnaro "Connect to the Internet" 497 360   # the telephone on the desk
open "Connect to the Internet" "Make New Connection" 400 92   # Create
click "Make New Connection" 200 48           # the area code
xdotool type 212
click "Make New Connection" 200 77           # the telephone number
xdotool type 5550123
xdotool key Return
gone "Make New Connection"
click "Connect to the Internet" 60 33        # the connection
click "Connect to the Internet" 400 22       # Dial
shot "Connecting to My Connection" dial
click "Connecting to My Connection" 272 208  # Cancel
gone "Connecting to My Connection"
click "Connect to the Internet" 400 191      # Close
gone "Connect to the Internet"
click Velnaro 300 300
click Velnaro 18 8                           # File
xdotool key u p                              # Set Up, Internet Providers...
win "Internet Providers" >/dev/null
click "Internet Providers" 323 80            # Create...
win "Internet Provider Information" >/dev/null
for field in "22 Loopback Online" "50 jsmith" "128 pop.loopback.example" "156 smtp.loopback.example" \
    "184 news.loopback.example"; do
    click "Internet Provider Information" 190 "${field%% *}"
    xdotool type --delay 10 "${field#* }"
done
shot "Internet Provider Information" provider-info
click "Internet Provider Information" 323 80 # Information...
shot "Billing and Service Information" billing-info
'
ls -l "$out"
