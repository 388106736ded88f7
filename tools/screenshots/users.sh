#!/usr/bin/env bash
# Shoots the account, rating and library dialogs in a real X window (Xvfb).
# A first start is walked through the set-up wizard; then File > Set Up >
# Users... gives User Setup and, with its Properties button, User Properties;
# File > Set Up > Wardlyne... gives the Private Rating List. The library sign
# leads to the library scene, whose Library Setup gives Library Management
# (and its New Book button Book Properties; the new bookcase is then opened
# with its branch button). Rate URL, the monitor dialogs
# and the scene editor are editor.sh's.
#
#   tools/screenshots/users.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

on_display '
start_first_time
sleep 1

# File > Set Up > Users...; then Properties... of the selected account.
click Velnaro 18 8
xdotool key u u
shot "User Setup" user-setup
xdotool key alt+p
shot "User Properties" user-properties
xdotool key Escape
gone "User Properties"
xdotool key Escape
gone "User Setup"

# File > Set Up > Wardlyne...
click Velnaro 18 8
xdotool key u w Return
shot "Private Rating List" private-rating-list
xdotool key Escape
gone "Private Rating List"

# The library sign (after a click that makes the main window active again),
# then Library > Library Setup..., New Bookcase... and New Book...
click Velnaro 300 300
click Velnaro 400 97
sleep 2
click Velnaro 118 8
xdotool key s
win "Library Management" >/dev/null
xdotool key alt+n
win "Bookcase Properties" >/dev/null
xdotool type "Games"
shot "Bookcase Properties" bookcase-properties
xdotool key Return
gone "Bookcase Properties"
xdotool key Home
sleep 0.5
xdotool key alt+b
win "Book Properties" >/dev/null
xdotool type "Puzzles"
xdotool key Tab
xdotool type "http://www.example.com/puzzles/"
shot "Book Properties" book-properties
xdotool key Return
gone "Book Properties"
# The bookcase, which now holds a book, opened with its branch button.
click "Library Management" 19 38
shot "Library Management" library-management
xdotool key alt+c
gone "Library Management"
'

ls -l "$out"
