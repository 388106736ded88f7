#!/usr/bin/env python3
"""Draws the news window's tool bar strip (Add News Source, Compose,
Properties, Search for Subjects, Public Posting Reply, Private E-mail Reply,
Update Now, Monitor Properties, Stop Retrieving; 16 x 15 each, in the order
of the tool bar's buttons) into resources/res/toolbar/news.png, with the
address book's palette and PNG writer and pictures the other windows share.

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


BUTTONS = [
    add_source(), PICTURES["new"], rows(PROPERTIES, 15), rows(SEARCH, 15), PICTURES["public"],
    PICTURES["reply"], update_now(), monitor_properties(), rows(STOP, 15),
]


def main():
    strip = ["".join(image[y] for image in BUTTONS) for y in range(15)]
    png(os.path.join(ROOT, "toolbar", "news.png"), strip)


if __name__ == "__main__":
    main()
