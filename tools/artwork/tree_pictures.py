#!/usr/bin/env python3
"""Draws the remaining row pictures of the tree lists into
resources/res/bitmap/:

- the FTP window's drives (16 x 16), by kind: drivecdrom.png (305, a disc
  drive), driveremovable.png (306, a floppy drive), drivefixed.png (307, a
  hard disk) and drivenetwork.png (308, a drive on a cable);
- the two further pictures of the folder trees (17 x 17, beside the closed
  and open bookcases 180 and 178 that stand for folders): treemail.png (194,
  a bookcase of letters) and treenews.png (192, a bookcase of newspapers).

    tools/artwork/tree_pictures.py
"""
import os

from addrbook_pictures import PALETTE, ROOT, png

# The bookcases' wood, as bookcaseopen.png has it.
PALETTE.setdefault("d", (120, 70, 30))
PALETTE.setdefault("t", (200, 160, 110))
PALETTE.setdefault("c", (0, 255, 255))

CDROM = """
................
................
................
.kkkkkkkkkkkkkk.
.kssssssssssssk.
.kswwwwwwwwwwsk.
.kskkkkkkkkkksk.
.kssssssssssssk.
.kssssssssnsssk.
.kkkkkkkkkkkkkk.
..kgggggggggkk..
..kkkkkkkkkkk...
................
................
................
................"""

REMOVABLE = """
................
................
................
.kkkkkkkkkkkkkk.
.kssssssssssssk.
.ksskkkkkkkkssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssyyssk.
.kkkkkkkkkkkkkk.
..kgggggggggkk..
..kkkkkkkkkkk...
................
................
................
................"""

FIXED = """
................
................
................
.kkkkkkkkkkkkkk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssRssnk.
.kkkkkkkkkkkkkk.
..kgggggggggkk..
..kkkkkkkkkkk...
................
................
................
................"""

NETWORK = """
................
.kkkkkkkkkkkkkk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssssssk.
.kssssssssnsssk.
.kkkkkkkkkkkkkk.
..kgggggggggkk..
..kkkkkkkkkkk...
.......kk.......
.......kk.......
.......kk.......
..kkkkkkkkkkkk..
..kk........kk..
..kk........kk..
................"""

# The bookcase of bookcaseclosed.png with its shelves filled.
MAIL = """
.................
.ddddddddddddddd.
.dtwwwtwwwtwwwtd.
.dtwkwtwkwtwkwtd.
.dtwwwtwwwtwwwtd.
.dtwwwtwwwtwwwtd.
.dtwwwtwwwtwwwtd.
.ddddddddddddddd.
.dtwwwtwwwtwwwtd.
.dtwkwtwkwtwkwtd.
.dtwwwtwwwtwwwtd.
.dtwwwtwwwtwwwtd.
.dtwwwtwwwtwwwtd.
.dtwwwtwwwtwwwtd.
.ddddddddddddddd.
.................
................."""

NEWS = """
.................
.ddddddddddddddd.
.dtttttttttttttd.
.dtwwwwtwwwwwttd.
.dtwkkwtwkkkwttd.
.dtwggwtwgggwttd.
.dtwggwtwgggwttd.
.ddddddddddddddd.
.dtttttttttttttd.
.dtwwwwwtwwwwttd.
.dtwkkkwtwkkwttd.
.dtwgggwtwggwttd.
.dtwgggwtwggwttd.
.dtwgggwtwggwttd.
.ddddddddddddddd.
.................
................."""


def grid(art, width):
    lines = art.strip("\n").split("\n")
    return [line.ljust(width, ".")[:width] for line in lines]


PICTURES = {
    "drivecdrom.png": (CDROM, 16), "driveremovable.png": (REMOVABLE, 16), "drivefixed.png": (FIXED, 16),
    "drivenetwork.png": (NETWORK, 16), "treemail.png": (MAIL, 17), "treenews.png": (NEWS, 17),
}


def main():
    for name, (art, width) in PICTURES.items():
        png(os.path.join(ROOT, "bitmap", name), grid(art, width))


if __name__ == "__main__":
    main()
