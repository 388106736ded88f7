#!/usr/bin/env bash
# Shoots the Address Book window in a real X window (Xvfb) with a few people
# and a group: a first start walks the set-up wizard (as walk.sh does), an
# addrbook.dat is written into the user's directory, and the window is opened
# from the Desk menu. Saves docs/screenshots/addrbook.png.
#
#   tools/screenshots/addrbook.sh [output directory]
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=tools/screenshots/common.sh
. tools/screenshots/common.sh
shots_init "${1:-}"

# The book in the archive form: the count, then each element with its class
# (named the first time, numbered after), people as their 27 texts, the group
# as its name and member positions.
cat >"$home/addrbook.py" <<'EOF'
import struct, sys
def s(t):
    b = t.encode("cp1252")
    return bytes([len(b)]) + b
people = [
    # nickname, first, last, e-mail, phone, company
    ("", "Ann", "Lee", "ann.lee@example.com", "555-0101", "Lee & Daughters"),
    ("Bob", "Robert", "Marsh", "bob@marsh.example.org", "555-0142", ""),
    ("", "Carla", "Diaz", "cdiaz@example.net", "555-0177", "Diaz Travel"),
    ("Dee", "Deirdre", "O'Neill", "dee@example.com", "", "Harbour Books"),
    ("", "Ed", "Fox", "ed.fox@example.com", "555-0123", ""),
    ("", "Vera", "Young", "vera@young.example", "555-0190", "Young Design"),
]
out = struct.pack("<H", len(people) + 1)
number = 1
entry_class = None
for nick, first, last, mail, phone, company in people:
    fields = [""] * 27
    fields[0], fields[1], fields[3], fields[14], fields[5], fields[8], fields[25] = \
        nick, first, last, mail, phone, phone, company
    if entry_class is None:
        out += struct.pack("<HHH", 0xFFFF, 1, 12) + b"CDMAddrEntry"
        entry_class = number
        number += 1
    else:
        out += struct.pack("<H", 0x8000 | entry_class)
    number += 1
    out += b"".join(s(f) for f in fields)
members = [0, 2, 4]
out += struct.pack("<HHH", 0xFFFF, 1, 12) + b"CDMAddrGroup" + s("Book Club")
out += struct.pack("<H", len(members)) + b"".join(struct.pack("<H", m) for m in members)
open(sys.argv[1], "wb").write(out)
EOF

on_display '
first_start_of build-ci/app/velnaro
# The logged-in user has a directory of settings under users/: the book goes there.
user=$(dirname "$(find "$VELNARO_HOME/users" -mindepth 2 -type f | head -1)")
python3 "$VELNARO_HOME/addrbook.py" "$user/addrbook.dat"
click Velnaro 103 8                          # Desk
xdotool key a                                # Address Book
ab=$(win "Address Book")
sleep 1
xdotool windowactivate --sync "$ab" 2>/dev/null || true
sleep 1
# Two rows chosen: a person, then the group with Ctrl.
click "Address Book" 70 129
xdotool keydown ctrl
click "Address Book" 70 165
xdotool keyup ctrl
sleep 0.5
import -window "$ab" "$OUT/addrbook.png"
echo "addrbook.sh: addrbook.png"
'
