#!/usr/bin/env python3
"""Draws the pictures of numoria and writes them as 16-colour PNG files.

Output (into ui/pictures/ unless another folder is given):

  open.png     40 x 20  two 20 x 20 images: choose the search scope
  run.png      40 x 20  two 20 x 20 images: run the replacement and save
  exit.png     40 x 20  two 20 x 20 images: leave the program
  numoria.png  32 x 32  the window and desktop icon

and the desktop icon for the package (into packaging/icons/ unless a second
folder is given), named after the AppStream id io.github.numoria.numoria:
<N>x<N>/apps/io.github.numoria.numoria.png for N = 16, 24, 32, 48, 64, 128
and 256 (RGBA, area-averaged from the 32 x 32 one; 32 is the same file),
and scalable/apps/io.github.numoria.numoria.svg, the 32 x 32 icon drawn
pixel for pixel.

Usage: scripts/make-pictures.py [OUT_DIR [ICON_DIR]]

Each button picture holds the enabled image on the left and the disabled
(grey, embossed) image on the right; the disabled one is derived from the
enabled one here, the way old toolkits greyed a glyph.

Every file is an indexed PNG, bit depth 4, with the classic 16-colour
palette; palette index 13 (magenta, the usual key colour) is made fully
transparent through a tRNS chunk. Only the standard library is used, and the
output is byte-for-byte reproducible.

"""

import math
import os
import struct
import sys
import zlib

# The classic 16-colour palette, in its usual order.
PALETTE = [
    (0x00, 0x00, 0x00),  # 0  black
    (0x80, 0x00, 0x00),  # 1  maroon
    (0x00, 0x80, 0x00),  # 2  green
    (0x80, 0x80, 0x00),  # 3  olive
    (0x00, 0x00, 0x80),  # 4  navy
    (0x80, 0x00, 0x80),  # 5  purple
    (0x00, 0x80, 0x80),  # 6  teal
    (0xC0, 0xC0, 0xC0),  # 7  silver
    (0x80, 0x80, 0x80),  # 8  grey
    (0xFF, 0x00, 0x00),  # 9  red
    (0x00, 0xFF, 0x00),  # 10 lime
    (0xFF, 0xFF, 0x00),  # 11 yellow
    (0x00, 0x00, 0xFF),  # 12 blue
    (0xFF, 0x00, 0xFF),  # 13 magenta: transparent
    (0x00, 0xFF, 0xFF),  # 14 aqua
    (0xFF, 0xFF, 0xFF),  # 15 white
]
TRANSPARENT = 13

K, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, SILVER = range(8)
GREY, RED, LIME, YELLOW, BLUE, _KEY, AQUA, WHITE = range(8, 16)

# Letters used in the drawings below.
CHARS = {
    ".": TRANSPARENT, "K": K, "m": MAROON, "g": GREEN, "o": OLIVE,
    "n": NAVY, "p": PURPLE, "t": TEAL, "s": SILVER, "d": GREY, "r": RED,
    "G": LIME, "Y": YELLOW, "B": BLUE, "c": AQUA, "W": WHITE,
}


# --------------------------------------------------------------------------
# A tiny canvas of palette indices.

class Canvas:
    def __init__(self, width, height, fill=TRANSPARENT):
        self.w = width
        self.h = height
        self.px = [[fill] * width for _ in range(height)]

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.px[y][x]
        return TRANSPARENT

    def rect(self, x0, y0, x1, y1, c):
        """Fills the rectangle with corners (x0, y0) and (x1, y1), inclusive."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, c)

    def frame(self, x0, y0, x1, y1, c):
        for x in range(x0, x1 + 1):
            self.set(x, y0, c)
            self.set(x, y1, c)
        for y in range(y0, y1 + 1):
            self.set(x0, y, c)
            self.set(x1, y, c)

    def line(self, x0, y0, x1, y1, c):
        """Bresenham's line, both ends included."""
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx = 1 if x0 < x1 else -1
        sy = 1 if y0 < y1 else -1
        err = dx + dy
        while True:
            self.set(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def polygon(self, points, fill, outline=None):
        """Fills a polygon, sampling each pixel at its centre; then outlines it."""
        n = len(points)
        for y in range(self.h):
            cy = y + 0.5
            for x in range(self.w):
                cx = x + 0.5
                inside = False
                for i in range(n):
                    ax, ay = points[i]
                    bx, by = points[(i + 1) % n]
                    if (ay > cy) != (by > cy):
                        t = (cy - ay) / (by - ay)
                        if cx < ax + t * (bx - ax):
                            inside = not inside
                if inside:
                    self.set(x, y, fill)
        if outline is not None:
            for i in range(n):
                ax, ay = points[i]
                bx, by = points[(i + 1) % n]
                self.line(int(ax), int(ay), int(bx), int(by), outline)

    def disc(self, cx, cy, r, c):
        for y in range(self.h):
            for x in range(self.w):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.set(x, y, c)

    def ring(self, cx, cy, r_out, r_in, c):
        for y in range(self.h):
            for x in range(self.w):
                d = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if r_in < d <= r_out:
                    self.set(x, y, c)

    def art(self, x0, y0, rows):
        """Paints a drawing given as strings; spaces leave pixels as they are."""
        for dy, row in enumerate(rows):
            for dx, ch in enumerate(row):
                if ch != " ":
                    self.set(x0 + dx, y0 + dy, CHARS[ch])

    def blit(self, other, x0, y0):
        for y in range(other.h):
            for x in range(other.w):
                self.set(x0 + x, y0 + y, other.px[y][x])


# --------------------------------------------------------------------------
# Greying a glyph for the disabled state.

def luminance(index):
    r, g, b = PALETTE[index]
    return 0.299 * r + 0.587 * g + 0.114 * b


def disabled(image):
    """The classic embossed look: the dark parts of the image in grey with a
    white copy one pixel down and to the right; light parts vanish."""
    out = Canvas(image.w, image.h)
    dark = [[image.px[y][x] != TRANSPARENT and luminance(image.px[y][x]) < 170
             for x in range(image.w)] for y in range(image.h)]
    for y in range(image.h):
        for x in range(image.w):
            if dark[y][x]:
                out.set(x + 1, y + 1, WHITE)
    for y in range(image.h):
        for x in range(image.w):
            if dark[y][x]:
                out.set(x, y, GREY)
    return out


def glyph(image):
    """Two images side by side: enabled on the left, disabled on the right."""
    both = Canvas(image.w * 2, image.h)
    both.blit(image, 0, 0)
    both.blit(disabled(image), image.w, 0)
    return both


# --------------------------------------------------------------------------
# The drawings.

def draw_open():
    """A yellow folder, opened, with a magnifying glass over it: the folder
    (and the files in it) in which to search."""
    c = Canvas(20, 20)
    c.art(0, 0, [
        "                    ",
        " KKKK               ",
        "KYWYYK              ",
        "KWYYYYKKKKKKK       ",
        "KWYYYYYYYYYYYK      ",
        "KWYYYYYYYYYYYK      ",
        "KWYYKKKKKKKKKKKKK   ",
        "KWYKWWWWWWWWWWWWK   ",
        "KWYKYYYYYYYYYYYK    ",
        "KWKYYYYYYYYYYYYK    ",
        "KWKYYYYYYYYYYYK     ",
        "KKYYYYYYYYYYYYK     ",
        "KKYYYYYYYYYYYK      ",
        "KKooooooooooooK     ",
        "KKKKKKKKKKKKKK      ",
    ])
    # The magnifying glass.
    c.art(8, 7, [
        "  KKKK  ",
        " KWWccK ",
        "KWWccccK",
        "KWcccccK",
        "KcccccsK",
        "KccccssK",
        " KcssdK ",
        "  KKKK  ",
    ])
    c.art(14, 13, [
        " m    ",
        "mmm   ",
        " mmm  ",
        "  mmm ",
        "   mmm",
        "    mm",
    ])
    return c


def draw_run():
    """A page of text with a green arrow over it: run the replacement and
    write the files."""
    c = Canvas(20, 20)
    # The page with a folded corner.
    c.polygon([(2, 0), (11, 0), (15, 4), (15, 19), (2, 19)], WHITE)
    c.line(2, 0, 10, 0, K)
    c.line(2, 0, 2, 18, K)
    c.line(2, 18, 14, 18, K)
    c.line(14, 4, 14, 18, K)
    c.line(10, 0, 14, 4, K)
    c.art(10, 1, ["K",
                  "KK",
                  "KsK",
                  "KKKK"])
    # Lines of text; one of them marked, as the run marks a match.
    for y in (3, 5, 9):
        c.line(4, y, 8 if y == 3 else 11, y, GREY)
    c.rect(4, 7, 11, 7, BLUE)
    c.rect(4, 11, 7, 11, GREY)
    # The big green arrow, pointing right.
    c.polygon([(4, 12.5), (12, 12.5), (12, 9), (19.5, 15), (12, 21), (12, 17.5), (4, 17.5)],
              LIME)
    c.art(4, 12, ["KKKKKKKKK",
                  "K       K",
                  "K        ",
                  "K        ",
                  "K        ",
                  "K        ",
                  "KKKKKKKKK"])
    c.line(12, 9, 12, 12, K)
    c.line(12, 9, 18, 14, K)
    c.line(19, 15, 13, 20, K)
    c.line(12, 18, 12, 19, K)
    c.line(18, 14, 19, 15, K)
    c.line(5, 17, 12, 17, GREEN)
    c.line(13, 18, 17, 15, GREEN)
    return c


def draw_exit():
    """An open door with a red arrow going out of it."""
    c = Canvas(20, 20)
    # Door frame with the dark opening.
    c.rect(2, 1, 11, 18, K)
    c.rect(3, 2, 10, 18, WHITE)
    c.frame(2, 1, 11, 18, K)
    c.line(10, 2, 10, 18, SILVER)
    c.line(2, 1, 11, 1, K)
    c.line(2, 1, 2, 18, K)
    # Floor.
    c.line(0, 19, 14, 19, GREY)
    # The door leaf, swung open towards the viewer.
    c.polygon([(3, 2), (8, 0), (8, 20), (3, 18.5)], MAROON)
    c.line(3, 2, 7, 0, K)
    c.line(7, 0, 7, 19, K)
    c.line(3, 18, 7, 19, K)
    c.line(3, 2, 3, 18, K)
    c.line(6, 2, 6, 17, RED)
    c.set(6, 10, YELLOW)
    c.set(6, 11, YELLOW)
    # The arrow, leaving to the right.
    c.polygon([(8, 8.5), (14, 8.5), (14, 5.5), (19.5, 10.5), (14, 15.5), (14, 12.5), (8, 12.5)], RED)
    c.line(8, 8, 13, 8, K)
    c.line(13, 5, 13, 8, K)
    c.line(13, 5, 19, 10, K)
    c.line(19, 11, 14, 15, K)
    c.line(13, 13, 13, 15, K)
    c.line(8, 13, 13, 13, K)
    c.line(8, 8, 8, 13, K)
    c.line(9, 9, 13, 9, WHITE)
    return c


# "ヌ" in a bold hand, 15 x 15.
NU = [
    "nnnnnnnnnnnnnn ",
    "nnnnnnnnnnnnnnn",
    "           nnn ",
    "           nnn ",
    "          nnn  ",
    "          nnn  ",
    " nn      nnn   ",
    "  nnn   nnn    ",
    "    nnnnnn     ",
    "      nnn      ",
    "     nnnnnn    ",
    "   nnnn  nnnn  ",
    " nnnn      nnn ",
    "nnn         nn ",
    "n              ",
]


def draw_icon():
    """A page with a big ヌ and the two strings: A becomes B."""
    c = Canvas(32, 32)
    # The page with a small folded corner and a shadow.
    c.polygon([(4, 2), (23, 2), (28, 7), (28, 31), (4, 31)], GREY)
    c.polygon([(3, 1), (22, 1), (27, 6), (27, 30), (3, 30)], WHITE)
    c.line(3, 1, 21, 1, K)
    c.line(3, 1, 3, 29, K)
    c.line(3, 29, 26, 29, K)
    c.line(26, 6, 26, 29, K)
    c.line(21, 1, 26, 6, K)
    c.line(21, 1, 21, 6, K)
    c.line(21, 6, 26, 6, K)
    c.rect(22, 3, 23, 5, SILVER)
    c.rect(24, 5, 24, 5, SILVER)
    c.set(22, 2, SILVER)
    # ヌ.
    c.art(6, 3, NU)
    # The replacement: "A" in a blue box, a red arrow, "B" in a yellow box.
    c.rect(4, 19, 10, 27, BLUE)
    c.art(5, 20, ["  W  ",
                  " WWW ",
                  " W W ",
                  "WW WW",
                  "WWWWW",
                  "W   W",
                  "W   W"])
    c.art(11, 21, ["   r  ",
                   "   rr ",
                   "rrrrrr",
                   "rrrrrr",
                   "   rr ",
                   "   r  "])
    c.rect(18, 19, 25, 27, YELLOW)
    c.frame(18, 19, 25, 27, OLIVE)
    c.art(20, 20, ["KKKK ",
                   "K   K",
                   "K   K",
                   "KKKK ",
                   "K   K",
                   "K   K",
                   "KKKK "])
    return c


# --------------------------------------------------------------------------
# PNG writer: indexed colour, bit depth 4.

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png_bytes(canvas):
    raw = bytearray()
    for row in canvas.px:
        raw.append(0)  # filter type: none
        padded = row + [0] * (len(row) % 2)
        for i in range(0, len(padded), 2):
            raw.append((padded[i] << 4) | padded[i + 1])
    ihdr = struct.pack(">IIBBBBB", canvas.w, canvas.h, 4, 3, 0, 0, 0)
    plte = b"".join(bytes(rgb) for rgb in PALETTE)
    trns = bytes(0 if i == TRANSPARENT else 255 for i in range(TRANSPARENT + 1))
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", ihdr)
            + chunk(b"PLTE", plte)
            + chunk(b"tRNS", trns)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def write(path, canvas):
    data = png_bytes(canvas)
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)
    print("wrote", path)


# --------------------------------------------------------------------------
# The desktop icon at the sizes a desktop asks for, and as a drawing that
# scales: both follow the 32 x 32 icon pixel for pixel.

# The desktop icon is named after the AppStream id, as the desktop entry names it.
ICON_NAME = "io.github.numoria.numoria"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


def rgba(canvas):
    """The canvas as rows of (r, g, b, a), the key colour transparent."""
    return [[(0, 0, 0, 0) if c == TRANSPARENT else PALETTE[c] + (255,) for c in row] for row in canvas.px]


def spans(n_from, n_to):
    """For each target pixel, the source pixels it covers with their weights."""
    scale = n_from / n_to
    out = []
    for i in range(n_to):
        lo, hi = i * scale, (i + 1) * scale
        cover = []
        for j in range(int(math.floor(lo)), min(n_from, int(math.ceil(hi)))):
            w = min(hi, j + 1) - max(lo, j)
            if w > 1e-9:
                cover.append((j, w))
        out.append(cover)
    return out


def resampled(pixels, size):
    """Area average (alpha-weighted) to size x size; an integer enlargement
    keeps every pixel sharp."""
    n = len(pixels)
    rows, cols = spans(n, size), spans(n, size)
    out = []
    for cover_y in rows:
        row = []
        for cover_x in cols:
            acc = [0.0, 0.0, 0.0, 0.0]
            area = 0.0
            for y, wy in cover_y:
                for x, wx in cover_x:
                    r, g, b, a = pixels[y][x]
                    w = wy * wx
                    acc[0] += r * a * w
                    acc[1] += g * a * w
                    acc[2] += b * a * w
                    acc[3] += a * w
                    area += w
            alpha = acc[3] / area
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(int(round(v / acc[3])) for v in acc[:3]) + (int(round(alpha)),))
        out.append(row)
    return out


def rgba_png_bytes(pixels):
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for px in row:
            raw.extend(px)
    ihdr = struct.pack(">IIBBBBB", len(pixels[0]), len(pixels), 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9))
            + chunk(b"IEND", b""))


def svg_text(canvas):
    """One rectangle per run of equal pixels in a row."""
    parts = ['<?xml version="1.0" encoding="UTF-8"?>\n',
             '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32"'
             ' shape-rendering="crispEdges">\n',
             '<title>numoria</title>\n']
    for y, row in enumerate(canvas.px):
        x = 0
        while x < canvas.w:
            c = row[x]
            end = x
            while end < canvas.w and row[end] == c:
                end += 1
            if c != TRANSPARENT:
                r, g, b = PALETTE[c]
                parts.append('<rect x="%d" y="%d" width="%d" height="1" fill="#%02x%02x%02x"/>\n'
                             % (x, y, end - x, r, g, b))
            x = end
    parts.append("</svg>\n")
    return "".join(parts).encode("utf-8")


def write_bytes(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)
    print("wrote", path)


def write_icons(out):
    icon = draw_icon()
    pixels = rgba(icon)
    for size in ICON_SIZES:
        data = png_bytes(icon) if size == 32 else rgba_png_bytes(resampled(pixels, size))
        write_bytes(os.path.join(out, "%dx%d" % (size, size), "apps", ICON_NAME + ".png"), data)
    write_bytes(os.path.join(out, "scalable", "apps", ICON_NAME + ".svg"), svg_text(icon))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "ui", "pictures")
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "open.png"), glyph(draw_open()))
    write(os.path.join(out, "run.png"), glyph(draw_run()))
    write(os.path.join(out, "exit.png"), glyph(draw_exit()))
    write(os.path.join(out, "numoria.png"), draw_icon())
    icons = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "..", "packaging", "icons")
    write_icons(icons)


if __name__ == "__main__":
    main()
