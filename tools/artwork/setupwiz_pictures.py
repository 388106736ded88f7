#!/usr/bin/env python3
"""Draws the set-up wizard's page pictures into resources/res/bitmap/, each
120 x 227, the size of the pages' picture control, on the wizards' blue
ground (as the News Wizard's are):

- setupwizwelcome.png: the household's accounts, three people before the
  computer (the Welcome page, which sets up the users);
- setupwizphone.png: a telephone and a note with the area code (Telephone
  Number);
- setupwizmodem.png: a modem wired to the computer (Select Com Port);
- setupwizprovider.png: a signpost before the globe, one way to a provider
  and one to a connection of one's own (Ask about Internet Provider, and No
  internet provider);
- setupwizdialin.png: the telephone line from the modem to the provider's
  server (Provider Dial-in, and Provider Info Saved).

    tools/artwork/setupwiz_pictures.py
"""
import os

from addrbook_pictures import ROOT
from newsdialog_pictures import (BLACK, BLUE, GREEN, GREY, LIGHT, LIME, MAROON, NAVY, PAPER, RED, SILVER, TEAL, WHITE,
                                 WOOD, YELLOW, Canvas, arrow, globe, server, shadow)

WIDTH, HEIGHT = 120, 227
FLOOR = 170
DESK = (176, 112, 56)
DESK_EDGE = (120, 72, 32)
CREAM = (232, 224, 200)


def ground():
    """The News Wizard's ground at this size: a night-blue sky that lightens
    to teal over a grey floor."""
    c = Canvas(WIDTH, HEIGHT)
    for y in range(FLOOR):
        t = y / FLOOR
        c.rect(0, y, WIDTH - 1, y, (0, round(40 + 88 * t), round(128 + 16 * t)))
    c.rect(0, FLOOR, WIDTH - 1, HEIGHT - 1, (96, 96, 112))
    c.rect(0, FLOOR, WIDTH - 1, FLOOR, (160, 160, 176))
    for x in range(-HEIGHT, WIDTH, 16):
        c.line(x, HEIGHT - 1, x + 56, FLOOR + 1, (112, 112, 128))
    c.frame(0, 0, WIDTH - 1, HEIGHT - 1, BLACK)
    return c


def stars(c):
    for x, y in ((14, 12), (40, 24), (78, 10), (102, 30), (24, 46), (92, 56), (58, 40)):
        c.dot(x, y, WHITE)
        c.dot(x + 1, y, LIGHT)


def monitor(c, x, y, w, h):
    """A computer screen on its stand, showing the desk scene in small."""
    shadow(c, x, y, x + w, y + h)
    c.box(x, y, x + w, y + h, CREAM)
    c.box(x + 4, y + 4, x + w - 4, y + h - 8, (0, 64, 128))
    # The little desk on the screen: a lamp's light, a desk top, a letter.
    c.rect(x + 5, y + (h * 3) // 5, x + w - 5, y + h - 9, DESK)
    c.ellipse(x + w * 0.7, y + h * 0.32, 5, 5, YELLOW)
    c.box(x + 9, y + (h * 3) // 5 - 6, x + 19, y + (h * 3) // 5 - 1, WHITE)
    c.ellipse(x + w - 8, y + h - 4, 2, 2, LIME)
    c.box(x + w // 2 - 5, y + h, x + w // 2 + 5, y + h + 5, CREAM)
    c.box(x + w // 2 - 14, y + h + 5, x + w // 2 + 14, y + h + 8, CREAM)


def keyboard(c, x, y, w):
    c.polygon([(x + 4, y), (x + w - 4, y), (x + w, y + 9), (x, y + 9)], CREAM)
    for row in range(3):
        ky = y + 2 + row * 2
        for kx in range(x + 4 + row, x + w - 4, 4):
            c.rect(kx, ky, kx + 2, ky, GREY)


def desk(c, y, x0=6, x1=WIDTH - 7):
    c.box(x0, y, x1, y + 6, DESK, DESK_EDGE)
    c.box(x0 + 4, y + 7, x0 + 10, FLOOR + 6, DESK, DESK_EDGE)
    c.box(x1 - 10, y + 7, x1 - 4, FLOOR + 6, DESK, DESK_EDGE)


def person(c, cx, top, colour, bottom=FLOOR + 8, skin=(240, 192, 152), hair=(96, 56, 24)):
    """A person seen from the front, standing on the floor: cx is the
    middle, top the crown of the head."""
    c.ellipse(cx, top + 30, 15, 12, colour)
    c.rect(cx - 14, top + 30, cx + 14, bottom, colour)
    c.rect(cx - 15, top + 30, cx - 15, bottom, BLACK)
    c.rect(cx + 15, top + 30, cx + 15, bottom, BLACK)
    c.rect(cx - 15, bottom, cx + 15, bottom, BLACK)
    c.rect(cx, top + 44, cx, bottom, BLACK)
    c.ellipse(cx, top + 10, 9, 10, skin)
    c.ellipse(cx, top + 4, 9, 5, hair, None)
    c.dot(cx - 3, top + 10, BLACK)
    c.dot(cx + 3, top + 10, BLACK)
    c.line(cx - 2, top + 15, cx + 2, top + 15, MAROON)


def telephone(c, x, y, w=56):
    """A desk telephone with its handset on the cradle and a keypad."""
    h = w * 5 // 8
    shadow(c, x, y, x + w, y + h)
    c.polygon([(x + 6, y), (x + w - 6, y), (x + w, y + h), (x, y + h)], MAROON)
    c.box(x + 2, y - 8, x + w - 2, y, MAROON)
    c.ellipse(x + 6, y - 4, 6, 6, MAROON)
    c.ellipse(x + w - 6, y - 4, 6, 6, MAROON)
    c.box(x + w // 2 - 13, y + 6, x + w // 2 + 13, y + h - 4, SILVER)
    for row in range(4):
        for col in range(3):
            kx = x + w // 2 - 10 + col * 8
            ky = y + 8 + row * (h - 14) // 4
            c.box(kx, ky, kx + 4, ky + 3, WHITE, GREY)


def note(c, x, y, w, h, digits="212"):
    """A note card with digits in big black strokes."""
    shadow(c, x, y, x + w, y + h)
    c.box(x, y, x + w, y + h, PAPER)
    c.rect(x + 2, y + 4, x + w - 2, y + 4, (224, 96, 96))
    shapes = {
        "2": [(0, 0, 6, 0), (6, 0, 6, 5), (6, 5, 0, 11), (0, 11, 6, 11)],
        "1": [(1, 2, 3, 0), (3, 0, 3, 11), (1, 11, 5, 11)],
    }
    for i, d in enumerate(digits):
        ox, oy = x + 5 + i * 10, y + 9
        for ax, ay, bx, by in shapes[d]:
            c.line(ox + ax, oy + ay, ox + bx, oy + by, NAVY, 2)


def modem(c, x, y, w, h):
    """A modem: a low box with its row of lights, the data light on."""
    shadow(c, x, y, x + w, y + h)
    c.box(x, y, x + w, y + h, (64, 64, 72))
    c.rect(x + 1, y + 1, x + w - 1, y + 2, (128, 128, 144))
    for i, colour in enumerate((RED, LIME, LIME, YELLOW, GREY, LIME)):
        c.ellipse(x + 8 + i * ((w - 14) // 5), y + h - 6, 2, 2, colour)


def tower(c, x, y, w, h):
    """The computer's case with its drive slots."""
    shadow(c, x, y, x + w, y + h)
    c.box(x, y, x + w, y + h, CREAM)
    c.box(x + 4, y + 6, x + w - 4, y + 11, SILVER, GREY)
    c.box(x + 4, y + 15, x + w - 4, y + 20, SILVER, GREY)
    c.ellipse(x + w // 2, y + h - 10, 3, 3, LIME)


def cable(c, points, colour=BLACK):
    for (ax, ay), (bx, by) in zip(points, points[1:]):
        c.line(ax, ay, bx, by, colour, 2)


def zigzag(c, x0, y0, x1, y1, colour=YELLOW):
    """A line crackling with a call, from (x0, y0) to (x1, y1)."""
    n = 8
    pts = []
    for i in range(n + 1):
        t = i / n
        off = (0 if i in (0, n) else (4 if i % 2 else -4))
        pts.append((round(x0 + (x1 - x0) * t + off), round(y0 + (y1 - y0) * t - off)))
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        c.line(ax, ay, bx, by, BLACK, 4)
    for (ax, ay), (bx, by) in zip(pts, pts[1:]):
        c.line(ax, ay, bx, by, colour, 2)


def signpost(c, x, top, bottom):
    c.box(x - 2, top, x + 2, bottom, WOOD, DESK_EDGE)
    # One arm to each side: the provider to choose, the connection one has.
    c.polygon([(x + 3, top + 8), (x + 40, top + 8), (x + 48, top + 15), (x + 40, top + 22), (x + 3, top + 22)], WOOD,
              DESK_EDGE)
    c.polygon([(x - 3, top + 30), (x - 40, top + 30), (x - 48, top + 37), (x - 40, top + 44), (x - 3, top + 44)],
              WOOD, DESK_EDGE)
    for ly in (top + 13, top + 17):
        c.rect(x + 8, ly, x + 36, ly, DESK_EDGE)
    for ly in (top + 35, top + 39):
        c.rect(x - 36, ly, x - 8, ly, DESK_EDGE)


QUESTION = """
..xxxxx..
.xxxxxxx.
xxx...xxx
xx.....xx
.......xx
......xxx
.....xxx.
....xxx..
....xx...
....xx...
.........
....xx...
....xx..."""


def question_mark(c, x, y, scale=2, colour=YELLOW):
    """A question mark over a talk balloon."""
    rows = QUESTION.strip("\n").split("\n")
    w, h = len(rows[0]) * scale, len(rows) * scale
    c.ellipse(x + w / 2, y + h / 2, w / 2 + 8, h / 2 + 6, WHITE)
    c.polygon([(x + w / 2 + 2, y + h + 3), (x + w / 2 + 10, y + h + 2), (x + w / 2 + 14, y + h + 12)], WHITE, None)
    for j, row in enumerate(rows):
        for i, ch in enumerate(row):
            if ch == "x":
                c.rect(x + i * scale, y + j * scale, x + i * scale + scale - 1, y + j * scale + scale - 1, NAVY)


# ---- the pictures

def welcome():
    c = ground()
    stars(c)
    monitor(c, 30, 22, 60, 46)
    desk(c, 84)
    keyboard(c, 38, 75, 44)
    person(c, 24, 96, BLUE)
    person(c, 96, 96, GREEN)
    person(c, 60, 106, RED, FLOOR + 14)
    return c


def phone():
    c = ground()
    stars(c)
    note(c, 56, 56, 44, 30)
    desk(c, 130)
    telephone(c, 24, 96, 64)
    c.line(24, 120, 12, 128, BLACK, 2)
    return c


def modem_picture():
    c = ground()
    stars(c)
    monitor(c, 36, 40, 56, 42)
    tower(c, 8, 112, 28, 58)
    modem(c, 62, 150, 48, 14)
    cable(c, [(36, 150), (46, 150), (46, 158), (62, 158)])
    cable(c, [(110, 160), (114, 160), (114, 190)], GREY)
    arrow(c, 90, 110, 82, 138)
    return c


def provider():
    c = ground()
    globe(c, 60, 52, 34)
    signpost(c, 60, 104, FLOOR + 12)
    question_mark(c, 12, 8)
    return c


def dial_in():
    c = ground()
    stars(c)
    server(c, 70, 24, 40, 72)
    globe(c, 28, 40, 18)
    modem(c, 14, 156, 46, 14)
    telephone(c, 16, 116, 40)
    zigzag(c, 40, 150, 86, 100)
    return c


PICTURES = {
    "setupwizwelcome.png": welcome, "setupwizphone.png": phone, "setupwizmodem.png": modem_picture,
    "setupwizprovider.png": provider, "setupwizdialin.png": dial_in,
}


def main():
    out = os.path.join(ROOT, "bitmap")
    os.makedirs(out, exist_ok=True)
    for name, draw in PICTURES.items():
        draw().write(os.path.join(out, name))


if __name__ == "__main__":
    main()
