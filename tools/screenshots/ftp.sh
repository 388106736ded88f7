#!/usr/bin/env bash
# Shoots the FTP window in a real X window (Xvfb) connected to a Debian
# vsftpd on the loopback address's port 21 (anonymous, active mode, a small
# tree of its own): the site list names it, and the window connects to it
# from its File Transfer Sites dialog. The local side shows the directory the
# program runs in (its fresh data directory). Saves docs/screenshots/ftp.png,
# and on the way the File Transfer Sites dialog with the site's Connection
# Information (ftp-sites.png, ftp-site-info.png); connected, the boxes of the
# File menu: Change Directory and Create Directory on the remote side, and
# Rename (the Move template) for a local file (ftp-change-dir.png,
# ftp-create-dir.png, ftp-rename.png). Last, in the site's "pub" the
# directory "ñandú" and the file "café menu.txt" (UTF-8 names on the server)
# are downloaded into the local side (ftp-nonascii.png, as the screen shows
# it: with the virus check's message box over the window).
# Port 21 needs root (or the right to bind it).
#
#   tools/screenshots/ftp.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}" /usr/sbin/vsftpd:vsftpd

mkdir -p "$home/ftproot/pub/debian" "$home/ftproot/incoming" "$home/empty"
printf 'Velnaro test site\n' >"$home/ftproot/README"
head -c 734003 /dev/urandom >"$home/ftproot/pub/release.tar.gz"
head -c 12345 /dev/urandom >"$home/ftproot/pub/notes.txt"
head -c 2200000 /dev/urandom >"$home/ftproot/pub/debian/archive.zip"
mkdir -p "$home/ftproot/pub/ñandú"
printf 'Menú del día\n' >"$home/ftproot/pub/café menu.txt"
head -c 1048576 /dev/urandom >"$home/ftproot/pub/ñandú/pájaro.bin"
start_vsftpd NO
write_ftp_site

on_display '
ftp_after_first_start build-ci/app/velnaro 1 shoot
shot "~Debian vsftpd" ftp
click "~Debian vsftpd" 450 500          # the window active again
click "~Debian vsftpd" 53 423           # the remote README
click "~Debian vsftpd" 18 8
xdotool key i c                         # Directory, Change...
win "Change Directory" >/dev/null
xdotool type --delay 20 pub/debian
shot "Change Directory" ftp-change-dir
xdotool key Escape
gone "Change Directory"
click "~Debian vsftpd" 18 8
xdotool key i r                         # Directory, Create...
win "Create Directory" >/dev/null
xdotool type --delay 20 uploads
shot "Create Directory" ftp-create-dir
xdotool key Escape
gone "Create Directory"
click "~Debian vsftpd" 450 500
click "~Debian vsftpd" 48 234           # the local dirs.dat
click "~Debian vsftpd" 18 8
xdotool key r                           # Rename...
shot Rename ftp-rename
xdotool key Escape
gone Rename

# Into "pub"; "ñandú" and "café menu.txt" (rows 2 and 3) down to the local side.
click "~Debian vsftpd" 450 500
fid=$(win "~Debian vsftpd")
fx=$(xwininfo -id "$fid" | awk "/Absolute upper-left X/ {print \$4}")
fy=$(xwininfo -id "$fid" | awk "/Absolute upper-left Y/ {print \$4}")
xdotool mousemove $((fx + 40)) $((fy + 405)) click --repeat 2 --delay 80 1
sleep 2
click "~Debian vsftpd" 60 405           # ñandú
xdotool keydown shift
click "~Debian vsftpd" 60 423           # café menu.txt
xdotool keyup shift
click "~Debian vsftpd" 494 303          # Download
sleep 3
shot_screen "~Debian vsftpd" ftp-nonascii
'
