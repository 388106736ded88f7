#!/usr/bin/env python3
"""Draws the browser window's pictures: the tool bar strip (Previous, Next,
Home, History, Reload, Add to Library, Library, Stop; 16 x 15 each) into
resources/res/toolbar/browser.png, and the busy animation (a turning globe,
ten 40 x 40 cells side by side, 8 bits a pixel) into
resources/res/bitmap/brwsanim.bmp.

    tools/artwork/browser_pictures.py
"""
import math
import os
import struct

from addrbook_pictures import ROOT, png, rows

PREVIOUS = """
................
................
......k.........
.....kk.........
....kBk.........
...kBBkkkkkkk...
..kBBBBBBBBBk...
.kBBBBBBBBBBk...
..kBBBBBBBBBk...
...kBBkkkkkkk...
....kBk.........
.....kk.........
......k.........
................
................"""

HOME = """
................
.......kk.......
......kRRk..kk..
.....kRRRRk.kk..
....kRRRRRRkkk..
...kRRRRRRRRk...
..kkkkkkkkkkkk..
...kwwwwwwwwk...
...kwkkwwkkwk...
...kwkkwwkkwk...
...kwwwwwwwwk...
...kwwwkkwwwk...
...kwwwkkwwwk...
...kkkkkkkkkk...
................"""

HISTORY = """
................
.....kkkkkk.....
...kkwwwwwwkk...
..kwwwwkwwwwwk..
..kwwwwkwwwwwk..
.kwwwwwkwwwwwwk.
.kwwwwwkwwwwwwk.
.kwwwwwkkkkkwwk.
.kwwwwwwwwwwwwk.
.kwwwwwwwwwwwwk.
..kwwwwwwwwwwk..
..kwwwwwwwwwwk..
...kkwwwwwwkk...
.....kkkkkk.....
................"""

RELOAD = """
................
.....nnnnn......
...nn.....nn.n..
..n.........nn..
.n.........nnn..
.n..............
n...............
n..............n
...............n
..............n.
.nnn.........n..
.nn.........n...
.n.nn.....nn....
......nnnnn.....
................"""

ADD_TO_LIBRARY = """
................
..kkkkkkkkk.....
..kbbbbbbbkk....
..kbbwwwbbkk....
..kbbbbbbbkk....
..kbbbbbbbkk....
..kbbbbbbbkk....
..kbbbbbbbkk....
..kbbbbbbbkk.R..
..kbbbbbbbkk.R..
..kbbbbbbbkRRRRR
..kkkkkkkkkk.R..
...kwwwwwwwk.R..
....kkkkkkkk....
................"""

LIBRARY = """
................
.kkkkkkkkkkkkkk.
.kooooooooooook.
.kkRkBknkRkBkok.
.kkRkBknkRkBkok.
.kkRkBknkRkBkok.
.kkkkkkkkkkkkok.
.kooooooooooook.
.kknkRkBkknkRok.
.kknkRkBkknkRok.
.kknkRkBkknkRok.
.kkkkkkkkkkkkok.
.kooooooooooook.
.kkkkkkkkkkkkkk.
................"""

STOP = """
................
.....kkkkkk.....
....kRRRRRRk....
...kRRRRRRRRk...
..kRRRRRRRRRRk..
.kRRwwRwwwRwRRk.
.kRwRRRRwRRwRRk.
.kRRwRRRwRRwRRk.
.kRRRwRRwRRwRRk.
.kRwwRRRwRRRwRk.
..kRRRRRRRRRRk..
...kRRRRRRRRk...
....kRRRRRRk....
.....kkkkkk.....
................"""

CELL = 40
PHASES = 10


def mirror(art):
    return [line[::-1] for line in art]


def globe_cell(phase):
    """One phase of the globe: a blue sphere with green land bands that move
    eastwards by a tenth of a turn each phase. Indices into the palette."""
    cell = []
    radius = CELL / 2 - 3
    for y in range(CELL):
        line = []
        for x in range(CELL):
            dx, dy = x - CELL / 2 + 0.5, y - CELL / 2 + 0.5
            d = math.hypot(dx, dy)
            if d > radius + 1:
                line.append(0)  # the grey of the window behind it
                continue
            if d > radius:
                line.append(1)  # the outline
                continue
            # Longitude of the point on the turning sphere.
            lon = math.asin(max(-1.0, min(1.0, dx / math.sqrt(max(radius * radius - dy * dy, 1e-6)))))
            lon += 2 * math.pi * phase / PHASES
            lat = dy / radius
            land = math.sin(3 * lon) + 0.6 * math.cos(5 * lat + lon) > 0.6
            line.append(3 if land else 2)
        cell.append(line)
    return cell


def write_bmp(path, pixels, palette):
    height, width = len(pixels), len(pixels[0])
    stride = (width + 3) & ~3
    image = b""
    for line in reversed(pixels):  # bottom-up
        image += bytes(line) + b"\0" * (stride - width)
    colours = b"".join(bytes((b, g, r, 0)) for (r, g, b) in palette)
    colours += b"\0\0\0\0" * (256 - len(palette))
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 8, 0, len(image), 3780, 3780, 256, 0)
    offset = 14 + len(header) + len(colours)
    data = b"BM" + struct.pack("<IHHI", offset + len(image), 0, 0, offset) + header + colours + image
    with open(path, "wb") as f:
        f.write(data)


def main():
    previous = rows(PREVIOUS, 15)
    images = [previous, mirror(previous)] + [rows(art, 15) for art in
                                             (HOME, HISTORY, RELOAD, ADD_TO_LIBRARY, LIBRARY, STOP)]
    strip = ["".join(image[y] for image in images) for y in range(15)]
    png(os.path.join(ROOT, "toolbar", "browser.png"), strip)

    cells = [globe_cell(p) for p in range(PHASES)]
    pixels = [sum((cell[y] for cell in cells), []) for y in range(CELL)]
    palette = [(192, 192, 192), (0, 0, 0), (0, 0, 255), (0, 128, 0)]
    write_bmp(os.path.join(ROOT, "bitmap", "brwsanim.bmp"), pixels, palette)


if __name__ == "__main__":
    main()
