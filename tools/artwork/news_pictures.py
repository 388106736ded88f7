#!/usr/bin/env python3
"""Draws the news window's tool bar strip (Add News Source, Compose,
Properties, Search for Subjects, Public Posting Reply, Private E-mail Reply,
Update Now, Monitor Properties, Stop Retrieving; 16 x 15 each, in the order
of the tool bar's buttons) into resources/res/toolbar/news.png, and the
outline rows' pictures (a new article already read, a part of a series or a
series with every part, a series still missing parts, a web-page source, an
article; 16 x 16) into resources/res/bitmap/newsread.png, newsparts.png,
newspartial.png, newsweb.png and newsarticle.png, with
the address book's palette and PNG writer and pictures the other windows
share.

    tools/artwork/news_pictures.py
"""
import os

from addrbook_pictures import PROPERTIES, ROOT, png, rows
from browser_pictures import STOP
from ftp_pictures import SEARCH
from msgwindow_pictures import PICTURES, Canvas


def newspaper(c, x0=0, y0=2, x1=11, y1=13):
    # A folded page: a headline bar, a picture and columns of text.
    c.box(x0, y0, x1, y1, "k", "w")
    c.line(x0 + 2, y0 + 2, x1 - 2, y0 + 2, "k")
    c.box(x0 + 2, y0 + 4, x0 + 4, y0 + 6, "b", "b")
    for y in range(y0 + 4, y1 - 1, 2):
        c.line(x0 + 6 if y <= y0 + 6 else x0 + 2, y, x1 - 2, y, "g")


def add_source():
    c = Canvas()
    newspaper(c)
    # A green plus at the corner.
    c.box(12, 0, 13, 6, "n", "n")
    c.box(10, 2, 15, 4, "n", "n")
    return c.lines()


def update_now():
    c = Canvas()
    newspaper(c, 0, 4, 10, 14)
    # A green arrow down onto the page: new articles coming in.
    c.box(12, 0, 13, 7, "n", "n")
    for i in range(4):
        c.line(10 + i, 7 + i, 15 - i, 7 + i, "n")
    return c.lines()


def monitor_properties():
    c = Canvas()
    # The newsroom's monitor: a screen on a stand, showing a page.
    c.box(0, 1, 13, 10, "k", "s")
    c.box(2, 3, 11, 8, "k", "w")
    c.line(4, 5, 9, 5, "b")
    c.line(4, 7, 9, 7, "g")
    c.box(5, 11, 8, 12, "k", "g")
    c.line(3, 13, 10, 13, "k")
    # A yellow tag at the corner, as on the other properties pictures.
    c.box(11, 10, 15, 14, "k", "y")
    return c.lines()


def read_mark():
    # An opened page with a green tick.
    c = Canvas()
    c.box(1, 2, 10, 13, "k", "w")
    for y in (5, 7, 9, 11):
        c.line(3, y, 8, y, "g")
    c.line(8, 9, 10, 11, "n")
    c.line(10, 11, 14, 4, "n")
    c.line(9, 9, 10, 10, "n")
    return c.lines()


def parcel(complete):
    # A parcel of parts; a series still missing parts has a gap in it.
    c = Canvas()
    c.box(1, 4, 14, 13, "k", "o")
    c.line(1, 4, 4, 1, "k")
    c.line(14, 4, 11, 1, "k")
    c.line(4, 1, 11, 1, "k")
    c.line(7, 4, 7, 13, "y")
    c.line(8, 4, 8, 13, "y")
    if not complete:
        c.box(10, 8, 13, 12, "k", "w")
    return c.lines()


def web_page():
    # A page with a blue globe over its corner: a source read from the Web.
    c = Canvas()
    c.box(0, 1, 9, 14, "k", "w")
    for y in (4, 6, 8, 10, 12):
        c.line(2, y, 7, y, "g")
    for y, (x0, x1) in enumerate([(10, 13), (9, 14), (8, 15), (8, 15), (8, 15), (9, 14), (10, 13)], start=5):
        c.line(x0, y, x1, y, "B")
    # Its land.
    for x, y in [(10, 6), (11, 6), (9, 7), (10, 7), (10, 8), (13, 8), (13, 9), (14, 9), (12, 10), (13, 10)]:
        c.dot(x, y, "n")
    return c.lines()


def article():
    # One article: a small sheet with a headline and lines of text.
    c = Canvas()
    c.box(3, 1, 12, 14, "k", "w")
    c.line(5, 3, 10, 3, "k")
    for y in (6, 8, 10, 12):
        c.line(5, y, 10, y, "g")
    return c.lines()


ROW_PICTURES = {
    "newsread.png": read_mark(), "newsparts.png": parcel(True), "newspartial.png": parcel(False),
    "newsweb.png": web_page(), "newsarticle.png": article(),
}

BUTTONS = [
    add_source(), PICTURES["new"], rows(PROPERTIES, 15), rows(SEARCH, 15), PICTURES["public"],
    PICTURES["reply"], update_now(), monitor_properties(), rows(STOP, 15),
]


def main():
    strip = ["".join(image[y] for image in BUTTONS) for y in range(15)]
    png(os.path.join(ROOT, "toolbar", "news.png"), strip)
    for name, picture in ROW_PICTURES.items():
        png(os.path.join(ROOT, "bitmap", name), picture + ["." * 16])


if __name__ == "__main__":
    main()
