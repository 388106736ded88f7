#!/usr/bin/env bash
# Shoots the tip of the day and the preferences sheet in a real X window
# (Xvfb): a first start is walked through the set-up wizard, then the desk's
# light bulb opens the tip of the day (docs/screenshots/tip-of-the-day.png)
# and the File menu's Preferences the sheet on its first page and on the
# Mail, General and News pages (docs/screenshots/preferences.png,
# preferences-mail.png, preferences-general.png, preferences-news.png).
#
#   tools/screenshots/dialogs.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

on_display '
start_first_time
click Velnaro 18 8                           # File
click Velnaro 50 30                          # Preferences...
shot "Velnaro Preferences" preferences
click "Velnaro Preferences" 197 23           # the Mail tab
sleep 0.5
shot "Velnaro Preferences" preferences-mail
click "Velnaro Preferences" 272 23           # the General tab
sleep 0.5
shot "Velnaro Preferences" preferences-general
click "Velnaro Preferences" 347 23           # the News tab
sleep 0.5
shot "Velnaro Preferences" preferences-news
click "Velnaro Preferences" 345 490          # Cancel
gone "Velnaro Preferences"
open Velnaro "Tip of the day..." 251 215      # the light bulb
shot "Tip of the day..." tip-of-the-day
'
ls -l "$out"
