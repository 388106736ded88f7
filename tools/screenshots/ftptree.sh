#!/usr/bin/env bash
# Shoots the FTP window after it copied a tree of 10,000 files (100
# directories of 100 files of 1 KB) down from a vsftpd on the loopback
# address's port 21 set up as Debian ships it (active mode, every data
# connection from the server's port 20), in a real X window (Xvfb), from the
# program the README's run command builds (build/, GCC). The tree goes into
# the local side, the program's fresh data directory. Saves
# docs/screenshots/ftp-tree-10000.png. Ports 20 and 21 need root.
#
#   tools/screenshots/ftptree.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}" /usr/sbin/vsftpd:vsftpd

mkdir -p "$home/ftproot" "$home/empty"
python3 - "$home/ftproot/tree" <<'PY'
import os, sys
block = b"f" * 1024
for d in range(100):
    path = os.path.join(sys.argv[1], "d%03d" % d)
    os.makedirs(path)
    for f in range(100):
        open(os.path.join(path, "f%03d.txt" % f), "wb").write(block)
PY
start_vsftpd YES
write_ftp_site

on_display '
ftp_after_first_start build/app/velnaro 2
click "~Debian vsftpd" 450 500          # the window active again
click "~Debian vsftpd" 60 387           # the remote "tree"
click "~Debian vsftpd" 494 303          # Download
for _ in $(seq 1 900); do
    n=$(find "$VELNARO_HOME/tree" -type f 2>/dev/null | wc -l)
    [ "$n" -ge 10000 ] && break
    if shown "~Connection|FTP"; then break; fi
    sleep 1
done
sleep 3
echo "files: $(find "$VELNARO_HOME/tree" -type f 2>/dev/null | wc -l)"
shot_screen "~Debian vsftpd" ftp-tree-10000
'
