#!/usr/bin/env python3
"""Draws the message windows' tool bar strips (16 x 15 each, in the order of
each tool bar's buttons) into resources/res/toolbar/msgread.png,
msgcompose.png, newscompose.png and newsread.png, with the address book's
palette and PNG writer and the Telnet strip's copy and paste pictures; and
the compose window's To and cc button picture with its mask into
resources/res/bitmap/msgaddress.png and msgaddressmask.png (the picture is
black and the mask white where the button's face shows through).

    tools/artwork/msgwindow_pictures.py
"""
import os

from addrbook_pictures import DELETE, PREVIOUS, ROOT, png, rows
from telnet_pictures import COPY, PASTE


class Canvas:
    def __init__(self):
        self.grid = [["."] * 16 for _ in range(15)]

    def dot(self, x, y, c):
        if 0 <= x < 16 and 0 <= y < 15:
            self.grid[y][x] = c

    def box(self, x0, y0, x1, y1, edge, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                border = x in (x0, x1) or y in (y0, y1)
                if border or fill:
                    self.dot(x, y, edge if border else fill)

    def line(self, x0, y0, x1, y1, c):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            self.dot(round(x0 + (x1 - x0) * i / n), round(y0 + (y1 - y0) * i / n), c)

    def lines(self):
        return ["".join(row) for row in self.grid]


def envelope(c, x0=1, y0=4, x1=12, y1=12):
    c.box(x0, y0, x1, y1, "k", "w")
    c.line(x0, y0, (x0 + x1) // 2, y0 + 4, "k")
    c.line(x1, y0, (x0 + x1 + 1) // 2, y0 + 4, "k")


def arrow(c, x, y, direction, colour="b"):
    # A fat arrow six wide pointing left (-1) or right (1).
    for i in range(4):
        c.line(x + direction * i, y - i, x + direction * i, y + i, colour)
    c.box(x + direction * 4 if direction > 0 else x + direction * 7, y - 1,
          x + direction * 7 if direction > 0 else x + direction * 4, y + 1, colour, colour)


def new_page():
    c = Canvas()
    c.box(3, 1, 12, 13, "k", "w")
    for y in (4, 6, 8, 10):
        c.line(5, y, 10, y, "g")
    return c.lines()


def send():
    c = Canvas()
    envelope(c, 0, 5, 10, 13)
    arrow(c, 15, 3, -1, "n")
    return c.lines()


def printer():
    c = Canvas()
    c.box(4, 1, 11, 6, "k", "w")
    c.box(1, 6, 14, 11, "k", "s")
    c.line(3, 8, 5, 8, "n")
    c.box(4, 10, 11, 13, "k", "w")
    return c.lines()


def spell():
    c = Canvas()
    for x0, letter in ((1, "A"), (6, "B"), (11, "C")):
        c.line(x0, 8, x0 + 1, 2, "k") if letter == "A" else None
        c.line(x0 + 1, 2, x0 + 2, 8, "k") if letter == "A" else None
        if letter == "B":
            c.line(x0, 2, x0, 8, "k")
            c.line(x0, 2, x0 + 2, 2, "k")
            c.line(x0, 5, x0 + 2, 5, "k")
            c.line(x0, 8, x0 + 2, 8, "k")
            c.dot(x0 + 3, 3, "k"); c.dot(x0 + 3, 4, "k"); c.dot(x0 + 3, 6, "k"); c.dot(x0 + 3, 7, "k")
        if letter == "C":
            c.line(x0 + 1, 2, x0 + 3, 2, "k")
            c.line(x0, 3, x0, 7, "k")
            c.line(x0 + 1, 8, x0 + 3, 8, "k")
    c.line(3, 11, 6, 14, "R")
    c.line(6, 14, 13, 9, "R")
    return c.lines()


def address_book():
    c = Canvas()
    c.box(2, 1, 13, 13, "k", "r")
    c.box(4, 3, 11, 6, "k", "w")
    for y in (2, 5, 8, 11):
        c.dot(1, y, "k")
    return c.lines()


def attach():
    # Black, as every button that works: a grey clip read as a button that
    # is off.
    c = Canvas()
    c.box(5, 1, 10, 12, "k")
    c.box(7, 3, 10, 14, "k")
    c.line(7, 3, 7, 9, "k")
    return c.lines()


def cut():
    c = Canvas()
    c.line(4, 1, 9, 9, "k")
    c.line(11, 1, 6, 9, "k")
    c.box(3, 9, 6, 13, "k")
    c.box(9, 9, 12, 13, "k")
    return c.lines()


def reply(all_=False):
    c = Canvas()
    envelope(c, 4, 6, 15, 14)
    arrow(c, 0, 3, 1, "b")
    if all_:
        arrow(c, 0, 8, 1, "B")
    return c.lines()


def forward():
    c = Canvas()
    envelope(c, 0, 6, 11, 14)
    arrow(c, 15, 3, -1, "b")
    return c.lines()


def folder():
    c = Canvas()
    c.box(1, 4, 14, 13, "k", "y")
    c.box(1, 2, 6, 4, "k", "y")
    return c.lines()


def down(art):
    return list(reversed(rows(art, 15)))


def save_attachments():
    c = Canvas()
    c.box(1, 1, 12, 13, "k", "b")
    c.box(3, 1, 10, 5, "k", "w")
    c.box(3, 9, 10, 13, "k", "s")
    c.box(12, 5, 14, 12, "g")
    return c.lines()


def public_reply():
    c = Canvas()
    for x in (3, 9):
        c.box(x, 6, x + 4, 9, "k", "f")
        c.box(x - 1, 10, x + 5, 14, "k", "n")
    arrow(c, 0, 2, 1, "b")
    return c.lines()


def reply_step(up):
    c = Canvas()
    envelope(c, 6, 6, 15, 13)
    art = rows(PREVIOUS, 15) if up else down(PREVIOUS)
    for y, line in enumerate(art):
        for x, ch in enumerate(line[:9]):
            if ch != ".":
                c.dot(x - 1, y, ch)
    return c.lines()


PICTURES = {
    "new": new_page(), "send": send(), "print": printer(), "spell": spell(), "book": address_book(),
    "delete": rows(DELETE, 15), "attach": attach(), "cut": cut(), "copy": rows(COPY, 15),
    "paste": rows(PASTE, 15), "reply": reply(), "replyall": reply(True), "forward": forward(),
    "folder": folder(), "previous": rows(PREVIOUS, 15), "next": down(PREVIOUS),
    "saveattach": save_attachments(), "public": public_reply(), "prevreply": reply_step(True),
    "nextreply": reply_step(False),
}

STRIPS = {
    "msgread.png": ["new", "print", "reply", "replyall", "forward", "folder", "delete", "previous", "next",
                    "saveattach"],
    "msgcompose.png": ["new", "send", "print", "spell", "book", "delete", "attach"],
    "newscompose.png": ["new", "send", "print", "cut", "copy", "paste", "attach"],
    "newsread.png": ["new", "print", "cut", "copy", "paste", "public", "reply", "previous", "prevreply",
                     "nextreply", "next", "saveattach"],
}


def main():
    for name, order in STRIPS.items():
        images = [PICTURES[p] for p in order]
        strip = ["".join(image[y] for image in images) for y in range(15)]
        png(os.path.join(ROOT, "toolbar", name), strip)
    book = PICTURES["book"]
    png(os.path.join(ROOT, "bitmap", "msgaddress.png"), [line.replace(".", "k") for line in book])
    png(os.path.join(ROOT, "bitmap", "msgaddressmask.png"),
        ["".join("w" if ch == "." else "k" for ch in line) for line in book])


if __name__ == "__main__":
    main()
