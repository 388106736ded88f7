#!/usr/bin/env bash
# Shoots, in a real X window (Xvfb), from the program the README's run command
# builds (build/, GCC): a documentation page with an XML declaration, a style
# sheet and words that cross tags, in the browser (docs/screenshots/
# browser-stylesheet.png); then, with "Stretch scenes to fill entire window"
# turned off on the General page (preferences-general-unstretched.png) and
# the program started again, the first scene as the main window comes up
# (first-scene-unstretched.png).
#
#   tools/screenshots/secondwalk.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

cat >"$home/guide.html" <<'HTML'
<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html PUBLIC "-//W3C//DTD XHTML 1.0 Strict//EN" "http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd">
<html xmlns="http://www.w3.org/1999/xhtml"><head><title>Installing the toolkit</title>
<style type="text/css">
body { font-family: sans-serif; margin: 2em; }
pre, code { background: #eee; } h1 > a { color: inherit; }
</style></head><body>
<h1>Installing the toolkit</h1>
<p>The <b>tool</b>kit installs with the system's package manager. Each
<i>com</i>ponent is built from its <code>source</code>s, and the
<b>config</b>uration lives in one file per user, read at every start. Words
such as in<b>ter</b>national, re<i>con</i>figure and <b>sub</b>directories
cross tags, and still break only between words when the window is narrow.</p>
<pre>$ sudo apt-get install toolkit
$ toolkit --version</pre>
<p>After the install, run the <b>set</b>up once.</p>
</body></html>
HTML

on_display '
first_start_of build/app/velnaro 2
click Velnaro 103 8                          # Desk
xdotool key b                                # Browser
bw=$(win Browser)
for _ in $(seq 1 25); do
    if shown "Host server problem"; then
        xdotool key Return
        gone "Host server problem"
        break
    fi
    sleep 0.2
done
xdotool windowsize "$bw" 520 480
sleep 0.5
xdotool windowactivate --sync "$bw" 2>/dev/null || true
open_location "file://$VELNARO_HOME/guide.html"
sleep 2
shot "Installing the toolkit" browser-stylesheet
xdotool windowmove "$(win "Installing the toolkit")" 700 600   # out of the way
vw=$(win Velnaro)
xdotool windowactivate --sync "$vw" 2>/dev/null || true
sleep 0.5
click Velnaro 18 8                           # File
click Velnaro 50 30                          # Preferences...
win "Velnaro Preferences" >/dev/null
click "Velnaro Preferences" 272 23           # the General tab
sleep 0.5
xdotool key alt+t                            # Stretch scenes ... off
sleep 0.3
click "Velnaro Preferences" 260 491          # OK
gone "Velnaro Preferences"
click Velnaro 18 8                           # File
xdotool key x                                # Exit
sleep 1
if shown "Velnaro"; then xdotool key Return; fi
for _ in $(seq 1 50); do kill -0 $pid 2>/dev/null || break; sleep 0.2; done
kill $pid 2>/dev/null || true
sleep 1
start_program build/app/velnaro
win Velnaro >/dev/null
sleep 2
if shown "Tip of the day..."; then
    xdotool key Escape                      # the tip of the day, closed
    gone "Tip of the day..."
fi
sleep 1
shot_screen Velnaro first-scene-unstretched
'
ls -l "$out"
