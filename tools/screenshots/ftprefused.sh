#!/usr/bin/env bash
# Shoots the FTP window at the end of a tree copy in which the server refused
# two files (vsftpd gives anonymous users only files everyone may read): the
# rest of the tree arrived and one box names the files that did not. The
# server is a vsftpd on the loopback address's port 21 (active mode); the
# program is the one the README's run command builds (build/, GCC), in a real
# X window (Xvfb). Saves docs/screenshots/ftp-tree-refused.png. Port 21
# needs root.
#
#   tools/screenshots/ftprefused.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}" /usr/sbin/vsftpd:vsftpd

mkdir -p "$home/ftproot" "$home/empty"
python3 - "$home/ftproot/tree" <<'PY'
import os, sys
root = sys.argv[1]
for d in ("docs", "docs/old", "src"):
    os.makedirs(os.path.join(root, d))
    for f in range(4):
        open(os.path.join(root, d, "file%d.txt" % f), "w").write("text %d\n" % f)
for secret in ("docs/old/private.txt", "src/keys.txt"):
    path = os.path.join(root, secret)
    open(path, "w").write("not for everyone\n")
    os.chmod(path, 0o600)
PY
start_vsftpd NO
write_ftp_site

on_display '
ftp_after_first_start build/app/velnaro 2
click "~Debian vsftpd" 450 500          # the window active again
click "~Debian vsftpd" 60 387           # the remote "tree"
click "~Debian vsftpd" 494 303          # Download
for _ in $(seq 1 60); do
    if shown "File Transfer"; then break; fi
    sleep 1
done
echo "files: $(find "$VELNARO_HOME/tree" -type f 2>/dev/null | wc -l)"
win "File Transfer" >/dev/null
sleep 0.8
# The whole display: the box over the window the copy ran in.
import -window root "$OUT/ftp-tree-refused.png"
echo "$SHOTS_NAME: ftp-tree-refused.png"
'
