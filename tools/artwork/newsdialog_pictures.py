#!/usr/bin/env python3
"""Draws the news dialogs' pictures into resources/res/bitmap/:

- newsgroup.png (16 x 16): a bundle of newspapers, the picture of a group row
  in the Newsgroups dialog and of a newsgroup source in the news window;
- newswiz*.png (112 x 176): the News Wizard's page pictures, a scene on the
  wizard's blue ground: a newsgroup (a tied bundle of newspapers under talk
  balloons), a web page (a page over a globe), a mailing list (one letter
  sent on to many), the newsgroup choice (a bundle beside an open catalog),
  the mail folder a list is routed to, the web page's address, the news
  server (a server feeding the bundle) and the newsgroup's name (a bundle
  and a pencil).

    tools/artwork/newsdialog_pictures.py
"""
import os

from addrbook_pictures import ROOT, png as grid_png

import struct
import zlib

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
GREY = (128, 128, 128)
SILVER = (192, 192, 192)
LIGHT = (224, 224, 224)
NAVY = (0, 0, 128)
BLUE = (0, 0, 255)
TEAL = (0, 128, 128)
CYAN = (0, 255, 255)
GREEN = (0, 128, 0)
LIME = (0, 192, 0)
YELLOW = (255, 255, 0)
OLIVE = (128, 128, 0)
MAROON = (128, 0, 0)
RED = (255, 0, 0)
PAPER = (248, 244, 228)
TWINE = (176, 120, 48)
WOOD = (255, 208, 120)

WIDTH, HEIGHT = 112, 176


class Canvas:
    def __init__(self, width, height, fill=None):
        self.width, self.height = width, height
        self.px = [[fill] * width for _ in range(height)]

    def dot(self, x, y, c):
        if 0 <= x < self.width and 0 <= y < self.height:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(y0, 0), min(y1, self.height - 1) + 1):
            for x in range(max(x0, 0), min(x1, self.width - 1) + 1):
                self.px[y][x] = c

    def frame(self, x0, y0, x1, y1, c):
        self.rect(x0, y0, x1, y0, c)
        self.rect(x0, y1, x1, y1, c)
        self.rect(x0, y0, x0, y1, c)
        self.rect(x1, y0, x1, y1, c)

    def box(self, x0, y0, x1, y1, fill, edge=BLACK):
        self.rect(x0, y0, x1, y1, fill)
        self.frame(x0, y0, x1, y1, edge)

    def line(self, x0, y0, x1, y1, c, width=1):
        n = max(abs(x1 - x0), abs(y1 - y0), 1)
        for i in range(n + 1):
            x = round(x0 + (x1 - x0) * i / n)
            y = round(y0 + (y1 - y0) * i / n)
            self.rect(x - (width - 1) // 2, y - (width - 1) // 2, x + width // 2, y + width // 2, c)

    def ellipse(self, cx, cy, rx, ry, fill, edge=BLACK):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                d = ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2
                if d <= 1:
                    inner = ((x + 0.5 - cx) / (rx - 1)) ** 2 + ((y + 0.5 - cy) / (ry - 1)) ** 2 if rx > 1 and ry > 1 else 2
                    self.dot(x, y, fill if inner <= 1 or edge is None else edge)

    def polygon(self, points, fill, edge=BLACK):
        ys = [p[1] for p in points]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            sy = y + 0.5
            xs = []
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                if (ay <= sy < by) or (by <= sy < ay):
                    xs.append(ax + (sy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(round(a)), int(round(b))):
                    self.dot(x, y, fill)
        if edge is not None:
            for (ax, ay), (bx, by) in zip(points, points[1:] + points[:1]):
                self.line(round(ax), round(ay), round(bx), round(by), edge)

    def write(self, path):
        raw = b""
        for row in self.px:
            raw += b"\0"
            for c in row:
                raw += bytes(c + (255,)) if c else b"\0\0\0\0"

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0))
        data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(data)


# ---- the wizard's ground and the things its scenes are made of

def ground():
    """A night-blue sky that lightens to teal, and a grey floor under it."""
    c = Canvas(WIDTH, HEIGHT)
    floor = 138
    for y in range(floor):
        t = y / floor
        colour = (0, round(40 + 88 * t), round(128 + 16 * t))
        c.rect(0, y, WIDTH - 1, y, colour)
    c.rect(0, floor, WIDTH - 1, HEIGHT - 1, (96, 96, 112))
    c.rect(0, floor, WIDTH - 1, floor, (160, 160, 176))
    for x in range(-HEIGHT, WIDTH, 16):
        c.line(x, HEIGHT - 1, x + 40, floor + 1, (112, 112, 128))
    c.frame(0, 0, WIDTH - 1, HEIGHT - 1, BLACK)
    return c


def shadow(c, x0, y0, x1, y1):
    c.rect(x0 + 4, y1 + 1, x1 + 4, y1 + 4, (48, 48, 64))


def newspaper_lines(c, x0, y0, x1, y1):
    """A masthead over columns of print."""
    c.rect(x0 + 3, y0 + 3, x1 - 3, y0 + 6, BLACK)
    c.rect(x0 + 3, y0 + 9, x1 - 3, y0 + 9, GREY)
    mid = (x0 + x1) // 2
    for y in range(y0 + 12, y1 - 2, 3):
        c.rect(x0 + 3, y, mid - 2, y, GREY)
        c.rect(mid + 2, y, x1 - 3, y, GREY)
    if y1 - y0 > 30:
        c.box(x0 + 3, y0 + 12, mid - 2, y0 + 22, SILVER, GREY)


def bundle(c, x, y, w, h, layers=4):
    """A stack of folded newspapers seen from the front and above, tied with
    twine: (x, y) is the top left of the front page."""
    depth = 3
    for i in range(layers - 1, 0, -1):
        ox, oy = i * 2, -i * depth
        c.box(x + ox, y + oy, x + w + ox, y + h + oy, PAPER if i % 2 else LIGHT)
        c.rect(x + ox + 1, y + oy + h - 1, x + w + ox - 1, y + oy + h - 1, SILVER)
    shadow(c, x, y, x + w, y + h)
    c.box(x, y, x + w, y + h, PAPER)
    newspaper_lines(c, x, y, x + w, y + h)
    # The twine: round the stack both ways, knotted on top.
    top = y - (layers - 1) * depth
    cx, cy = x + w // 2, y + h // 2
    c.rect(cx - 1, top, cx, y + h, TWINE)
    c.rect(x, cy - 1, x + w + (layers - 1) * 2, cy, TWINE)
    c.ellipse(cx, top + 1, 4, 3, TWINE, (112, 72, 16))
    c.line(cx, top, cx - 5, top - 5, TWINE, 2)
    c.line(cx, top, cx + 5, top - 5, TWINE, 2)


def balloon(c, x, y, w, h, tail_left=True):
    c.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, WHITE)
    tx = x + w * (0.3 if tail_left else 0.7)
    c.polygon([(tx - 3, y + h - 2), (tx + 3, y + h - 2), (tx + (-6 if tail_left else 6), y + h + 7)], WHITE, None)
    c.line(round(tx - 3), y + h - 1, round(tx + (-6 if tail_left else 6)), y + h + 7, BLACK)
    c.line(round(tx + 3), y + h - 1, round(tx + (-6 if tail_left else 6)), y + h + 7, BLACK)
    for i, ly in enumerate(range(y + h // 2 - 3, y + h // 2 + 4, 3)):
        c.rect(x + w // 4 + (i % 2) * 2, ly, x + 3 * w // 4 - (i % 2) * 3, ly, GREY)


def envelope(c, x, y, w, h, fill=WHITE, stamp=True):
    c.box(x, y, x + w, y + h, fill)
    c.line(x, y, x + w // 2, y + h * 3 // 5, BLACK)
    c.line(x + w, y, x + w - w // 2, y + h * 3 // 5, BLACK)
    if stamp and w > 20:
        c.box(x + w - 8, y + 2, x + w - 3, y + 7, RED)


def globe(c, cx, cy, r):
    c.ellipse(cx, cy, r, r, BLUE)
    land = LIME
    c.polygon([(cx - r * .6, cy - r * .6), (cx - r * .1, cy - r * .75), (cx + r * .05, cy - r * .35),
               (cx - r * .25, cy - r * .05), (cx - r * .35, cy + r * .45), (cx - r * .6, cy + r * .1)], land, GREEN)
    c.polygon([(cx + r * .25, cy - r * .2), (cx + r * .75, cy - r * .3), (cx + r * .8, cy + r * .2),
               (cx + r * .45, cy + r * .7), (cx + r * .2, cy + r * .3)], land, GREEN)
    for k in (-0.5, 0.5):
        for y in range(int(cy - r), int(cy + r) + 1):
            dy = (y + 0.5 - cy) / r
            if abs(dy) < 1:
                c.dot(round(cx + k * r * (1 - dy * dy) ** 0.5), y, NAVY)
    for dy in (-0.5, 0, 0.5):
        half = r * (1 - dy * dy) ** 0.5
        c.rect(round(cx - half) + 1, round(cy + dy * r), round(cx + half) - 1, round(cy + dy * r), NAVY)
    for y in range(int(cy - r) - 1, int(cy + r) + 2):
        for x in range(int(cx - r) - 1, int(cx + r) + 2):
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            if r - 1 <= d <= r:
                c.dot(x, y, BLACK)


def page_window(c, x, y, w, h, address=False):
    """A browser window with a page of text, a picture and a link."""
    shadow(c, x, y, x + w, y + h)
    c.box(x, y, x + w, y + h, SILVER)
    c.rect(x + 1, y + 1, x + w - 1, y + 7, NAVY)
    c.box(x + w - 7, y + 2, x + w - 2, y + 6, SILVER)
    top = y + 9
    if address:
        c.box(x + 3, top, x + w - 3, top + 7, WHITE, GREY)
        for i in range(x + 5, x + w - 10, 2):
            c.dot(i, top + 4, BLACK)
        top += 10
    c.box(x + 2, top, x + w - 2, y + h - 2, WHITE, GREY)
    c.rect(x + 5, top + 3, x + w - 12, top + 5, MAROON)
    c.box(x + 5, top + 9, x + 5 + w // 3, top + 9 + h // 5, CYAN, TEAL)
    c.polygon([(x + 6, top + 9 + h // 5 - 1), (x + 5 + w // 6, top + 12), (x + 4 + w // 3, top + 9 + h // 5 - 1)],
              GREEN, None)
    for ly in range(top + 10, top + 9 + h // 5, 3):
        c.rect(x + 9 + w // 3, ly, x + w - 6, ly, GREY)
    ly = top + 13 + h // 5
    while ly < y + h - 6:
        c.rect(x + 5, ly, x + w - 6, ly, GREY)
        ly += 3
    c.rect(x + 5, ly - 3, x + w // 2, ly - 3, BLUE)


def folder(c, x, y, w, h, open_=False):
    shadow(c, x, y, x + w, y + h)
    c.box(x, y - 5, x + w // 3, y, YELLOW)
    c.box(x, y, x + w, y + h, OLIVE if open_ else YELLOW)
    if open_:
        c.polygon([(x + 6, y + 8), (x + w + 6, y + 8), (x + w, y + h), (x, y + h)], YELLOW)


def server(c, x, y, w, h):
    shadow(c, x, y, x + w, y + h)
    c.box(x, y, x + w, y + h, SILVER)
    c.rect(x + 1, y + 1, x + w - 1, y + 1, WHITE)
    c.rect(x + 1, y + 1, x + 1, y + h - 1, WHITE)
    for i in range(3):
        by = y + 6 + i * 9
        c.box(x + 4, by, x + w - 4, by + 5, GREY)
        c.rect(x + 6, by + 2, x + w - 12, by + 3, BLACK)
    c.ellipse(x + w - 8, y + h - 8, 2.5, 2.5, LIME)
    c.ellipse(x + w - 15, y + h - 8, 2.5, 2.5, YELLOW)
    for vy in range(y + h - 24, y + h - 14, 2):
        c.rect(x + 4, vy, x + w - 4, vy, GREY)


def book(c, x, y, w, h):
    """An open catalog: two pages of listed names."""
    shadow(c, x, y, x + w, y + h)
    c.box(x - 2, y + 2, x + w + 2, y + h + 2, MAROON)
    half = w // 2
    c.polygon([(x, y), (x + half, y + 3), (x + half, y + h), (x, y + h - 3)], WHITE)
    c.polygon([(x + half, y + 3), (x + w, y), (x + w, y + h - 3), (x + half, y + h)], WHITE)
    for i, ly in enumerate(range(y + 7, y + h - 5, 4)):
        c.rect(x + 3, ly, x + half - 4 - (i % 3) * 2, ly, NAVY if i % 4 == 0 else GREY)
        c.rect(x + half + 3, ly + 1, x + w - 4 - (i % 2) * 3, ly + 1, NAVY if i % 4 == 2 else GREY)


def pencil(c, x0, y0, x1, y1):
    c.line(x0, y0, x1, y1, (40, 40, 40), 7)
    c.line(x0, y0, x1, y1, YELLOW, 5)
    n = max(abs(x1 - x0), abs(y1 - y0))
    dx, dy = (x1 - x0) / n, (y1 - y0) / n
    # The eraser at the far end, the sharpened point at the near one.
    c.line(round(x1 - dx * 6), round(y1 - dy * 6), x1, y1, (255, 160, 176), 6)
    c.line(round(x1 - dx * 8), round(y1 - dy * 8), round(x1 - dx * 7), round(y1 - dy * 7), SILVER, 7)
    px, py = x0 - dx * 9, y0 - dy * 9
    c.polygon([(x0 - dy * 3, y0 + dx * 3), (x0 + dy * 3, y0 - dx * 3), (px, py)], WOOD)
    c.line(round(px), round(py), round(px + dx * 3), round(py + dy * 3), BLACK, 2)


def arrow(c, x0, y0, x1, y1, colour=YELLOW):
    c.line(x0, y0, x1, y1, BLACK, 5)
    c.line(x0, y0, x1, y1, colour, 3)
    n = max(abs(x1 - x0), abs(y1 - y0))
    dx, dy = (x1 - x0) / n, (y1 - y0) / n
    c.polygon([(x1 + dx * 6, y1 + dy * 6), (x1 - dy * 6, y1 + dx * 6), (x1 + dy * 6, y1 - dx * 6)], colour)


# ---- the pictures

def newsgroup():
    c = ground()
    balloon(c, 8, 10, 44, 26, True)
    balloon(c, 58, 22, 46, 28, False)
    balloon(c, 22, 46, 40, 22, True)
    bundle(c, 18, 90, 70, 50)
    return c


def web_page():
    c = ground()
    globe(c, 62, 50, 36)
    page_window(c, 10, 70, 72, 66)
    return c


def mailing_list():
    c = ground()
    envelope(c, 34, 12, 44, 28)
    for i, (x, y) in enumerate(((8, 92), (40, 100), (72, 92))):
        arrow(c, 56, 46, x + 16, y - 12)
    for x, y in ((8, 92), (40, 100), (72, 92)):
        shadow(c, x, y, x + 32, y + 20)
        envelope(c, x, y, 32, 20)
    return c


def newsgroup_choice():
    c = ground()
    bundle(c, 8, 38, 56, 40, 3)
    book(c, 40, 96, 62, 40)
    return c


def subscribed():
    c = ground()
    envelope(c, 12, 14, 38, 24)
    envelope(c, 58, 30, 38, 24)
    arrow(c, 34, 44, 46, 80)
    arrow(c, 76, 58, 64, 84)
    folder(c, 14, 96, 84, 40, True)
    return c


def web_address():
    c = ground()
    globe(c, 30, 34, 22)
    page_window(c, 22, 58, 80, 80, True)
    return c


def news_server():
    c = ground()
    server(c, 8, 22, 40, 110)
    c.line(48, 110, 60, 110, BLACK, 3)
    c.line(60, 110, 60, 82, BLACK, 3)
    c.line(60, 82, 66, 82, BLACK, 3)
    bundle(c, 58, 88, 46, 36, 3)
    arrow(c, 52, 40, 82, 62)
    return c


def newsgroup_enter():
    c = ground()
    bundle(c, 10, 72, 66, 56)
    pencil(c, 60, 60, 100, 14)
    return c


# The 16 x 16 row picture: a tied stack of papers.
GROUP_ROW = """
................
......v..v......
.......vv.......
..kkkkkkvkkkkk..
..kwkkkkvkkkwk..
..kwwwwwvwwwwk..
..kwggwwvwgggk..
..vvvvvvvvvvvv..
..kwggwwvwwwwk..
..kwwwwwvwgggk..
..kwggwwvwwwwk..
..kkkkkkvkkkkk..
..kssssssssssk..
..kkkkkkvkkkkk..
..kssssssssssk..
..kkkkkkkkkkkk.."""


def group_row():
    from addrbook_pictures import PALETTE, rows
    PALETTE.setdefault("v", TWINE)
    return rows(GROUP_ROW, 16)


PICTURES = {
    "newswiznewsgroup.png": newsgroup, "newswizwebpage.png": web_page, "newswizmaillist.png": mailing_list,
    "newswizgroups.png": newsgroup_choice, "newswizsubscribed.png": subscribed, "newswizurl.png": web_address,
    "newswizserver.png": news_server, "newswizenter.png": newsgroup_enter,
}


def main():
    out = os.path.join(ROOT, "bitmap")
    os.makedirs(out, exist_ok=True)
    grid_png(os.path.join(out, "newsgroup.png"), group_row())
    for name, draw in PICTURES.items():
        draw().write(os.path.join(out, name))


if __name__ == "__main__":
    main()
