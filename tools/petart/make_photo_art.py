#!/usr/bin/env python3
"""Writes the pixel-grid sources of the photos the dog brings back from its trips into assets/sheets/pet.

photo_0.px is the place of a photo not taken yet; photo_1.px ... photo_12.png are the trips, in the order of
the dog's photo names (San Francisco ... Mirror of sky). Each is a small scene with the dog in it, the dog
pasted from its own frames (and outfits) so it looks like the dog of the home. Run it after a change and look
at the result:

    python3 tools/petart/make_photo_art.py --preview /tmp/photos.png && cmake --build build --target contact_sheet

Every photo is 144 x 104 pixels; the screens draw them at scale 4.
"""
import math
import os
import random
import sys

W, H = 144, 104
HERE = os.path.dirname(__file__)
OUT = os.path.join(HERE, "..", "..", "assets", "sheets", "pet")
OUTLINE = "#4A2E22"
KEYS = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@$%&*+=?!<>^~/|(){}[]"


class Photo:
    def __init__(self):
        self.px = [[None] * W for _ in range(H)]

    def set(self, x, y, c):
        x, y = int(x), int(y)
        if 0 <= x < W and 0 <= y < H and c:
            self.px[y][x] = c

    def get(self, x, y):
        return self.px[y][x] if 0 <= x < W and 0 <= y < H else None

    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1) + 1):
            for x in range(int(x0), int(x1) + 1):
                self.set(x, y, c)

    def bands(self, y0, y1, colours):
        """Horizontal bands from y0 to y1, top colour first, with a one-row dither between bands."""
        n = len(colours)
        for y in range(y0, y1 + 1):
            t = (y - y0) / max(1, y1 - y0 + 1) * n
            i = min(n - 1, int(t))
            for x in range(W):
                c = colours[i]
                if i + 1 < n and t - i > 0.8 and (x + y) % 2 == 0:
                    c = colours[i + 1]
                self.set(x, y, c)

    def ellipse(self, cx, cy, rx, ry, c, outline=None):
        pts = set()
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0:
                    pts.add((x, y))
        self.fill(pts, c, outline)
        return pts

    def poly(self, points, c, outline=None):
        ys = [p[1] for p in points]
        pts = set()
        for y in range(int(min(ys)), int(max(ys)) + 1):
            cy = y + 0.5
            xs = []
            for i in range(len(points)):
                (ax, ay), (bx, by) = points[i], points[(i + 1) % len(points)]
                if (ay <= cy < by) or (by <= cy < ay):
                    xs.append(ax + (cy - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for a, b in zip(xs[::2], xs[1::2]):
                for x in range(int(math.floor(a + 0.5)), int(math.floor(b + 0.5))):
                    pts.add((x, y))
        self.fill(pts, c, outline)
        return pts

    def fill(self, pts, c, outline=None):
        for (x, y) in pts:
            edge = outline and any((x + ox, y + oy) not in pts for ox, oy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            self.set(x, y, outline if edge else c)

    def line(self, x0, y0, x1, y1, c):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            self.set(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), c)

    def paste(self, sprite, x, y, flip_y=False, fade=None):
        """A sprite (rows of colours or None) with its top left at (x, y)."""
        rows = sprite[::-1] if flip_y else sprite
        for sy, row in enumerate(rows):
            for sx, c in enumerate(row):
                if c:
                    self.set(x + sx, y + sy, mix(c, fade[0], fade[1]) if fade else c)


def rgb(c):
    return int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)


def mix(a, b, t):
    (r1, g1, b1), (r2, g2, b2) = rgb(a), rgb(b)
    return "#%02X%02X%02X" % (round(r1 + (r2 - r1) * t), round(g1 + (g2 - g1) * t), round(b1 + (b2 - b1) * t))


def read_px(name):
    """The colours of a pixel grid of the pet sheet, cropped to what it draws."""
    palette, rows, grid = {}, [], False
    with open(os.path.join(OUT, name)) as f:
        for line in f.read().splitlines():
            if not grid:
                if line == "---":
                    grid = True
                elif line and not line.startswith("#"):
                    k, c = line.split()
                    palette[k] = c if len(c) == 7 else None  # see-through lenses are left out
            else:
                rows.append([palette.get(ch) for ch in line])
    return rows


def crop(layers):
    """Overlays frames of the same size (the dog, then its outfits) and crops them to what they draw."""
    base = [row[:] for row in layers[0]]
    for layer in layers[1:]:
        for y, row in enumerate(layer):
            for x, c in enumerate(row):
                if c:
                    base[y][x] = c
    ys = [y for y, row in enumerate(base) if any(row)]
    xs = [x for row in base for x, c in enumerate(row) if c]
    return [row[min(xs):max(xs) + 1] for row in base[min(ys):max(ys) + 1]]


def dog(pose="idle_1", *outfits):
    return crop([read_px("dog_%s.px" % pose)] + [read_px("%s.px" % o) for o in outfits])


def put_dog(p, sprite, cx, feet):
    """The dog centred on x = cx, standing on row `feet`, with a soft shadow under it."""
    w, h = len(sprite[0]), len(sprite)
    for x in range(cx - w // 2 + 3, cx + w // 2 - 2):
        if p.get(x, feet):
            p.set(x, feet, mix(p.get(x, feet), "#1B2A4A", 0.25))
    p.paste(sprite, cx - w // 2, feet - h + 1)


def stars(p, n, y1, colours, seed):
    rnd = random.Random(seed)
    for _ in range(n):
        x, y = rnd.randrange(W), rnd.randrange(y1)
        p.set(x, y, rnd.choice(colours))


def cloud(p, x, y, scale=1.0, c="#FFFFFF", shade="#D7E6F7"):
    for dx, dy, r in ((0, 0, 5), (6, -3, 6), (13, 0, 5), (6, 2, 5)):
        p.ellipse(x + dx * scale, y + dy * scale, r * scale, r * 0.7 * scale, c)
    p.rect(x - 3 * scale, y + 2 * scale, x + 16 * scale, y + 3 * scale, shade)


def palm(p, x, base, height, lean=4):
    trunk, dark = "#9C6B3E", "#6E4626"
    for i in range(height):
        t = i / height
        px = x + lean * t * t
        p.rect(px, base - i, px + 2, base - i, dark if i % 3 == 0 else trunk)
    tx, ty = x + lean + 1, base - height
    for ang in (-160, -130, -95, -60, -25, 10):
        a = math.radians(ang)
        for r in range(1, 15):
            droop = (r / 14) ** 2 * 5
            fx, fy = tx + math.cos(a) * r, ty + math.sin(a) * r * 0.6 + droop
            p.set(fx, fy, "#3E9B45")
            p.set(fx, fy + 1, "#2A6E33")
    p.ellipse(tx, ty + 1, 2.2, 2, "#6E4626")


def pine(p, x, base, h, c="#2F6B4F", snow=None):
    for i in range(4):
        top = base - h + i * h // 5
        w = 3 + i * 2
        p.poly([(x, top), (x + w, top + h // 3), (x - w, top + h // 3)], c)
        if snow:
            p.line(x - w + 1, top + h // 3 - 1, x + w - 1, top + h // 3 - 1, snow)
    p.rect(x - 1, base - 3, x + 1, base, "#5A3A24")


def border(p):
    """A one-pixel dark frame, like the print's edge."""
    for x in range(W):
        p.set(x, 0, OUTLINE), p.set(x, H - 1, OUTLINE)
    for y in range(H):
        p.set(0, y, OUTLINE), p.set(W - 1, y, OUTLINE)


# ------------------------------------------------------------------------------------------------ the trips


def unknown():
    p = Photo()
    p.bands(0, H - 1, ["#EEF2F8", "#E4EAF3"])
    # A camera in the secondary grey.
    g, gd, gl = "#B8C3D6", "#97A3BA", "#D5DDEA"
    p.rect(50, 36, 94, 70, g)
    p.rect(50, 36, 94, 37, gl)
    p.rect(50, 69, 94, 70, gd)
    p.rect(58, 31, 70, 36, g)
    p.ellipse(72, 53, 13, 13, gd)
    p.ellipse(72, 53, 10, 10, "#EEF2F8")
    p.ellipse(72, 53, 6, 6, gl)
    p.rect(84, 40, 89, 43, gl)
    # A question mark in the lens.
    for x, y in ((70, 49), (71, 48), (72, 48), (73, 48), (74, 49), (74, 50), (73, 51), (72, 52), (72, 53), (72, 55)):
        p.set(x, y, gd)
    return p


def san_francisco():
    p = Photo()
    p.bands(0, 60, ["#8ECDF5", "#A9D9F7", "#C8E6F8", "#E3F1FA"])
    cloud(p, 14, 14, 1.1)
    cloud(p, 100, 9, 0.8)
    # Hills behind the bay.
    p.ellipse(20, 66, 40, 14, "#7FAF6A")
    p.ellipse(122, 64, 36, 12, "#6C9E5C")
    p.bands(60, 103, ["#3F8FD1", "#3A83C2", "#347AB6"])
    for i in range(0, W, 9):
        p.line(i, 66 + (i * 7) % 30, i + 3, 66 + (i * 7) % 30, "#6FB2E6")
    # The red bridge: two towers, the cables' curve and the deck.
    red, rd = "#D9472B", "#A8321D"
    for tx in (38, 104):
        p.rect(tx, 20, tx + 4, 66, red)
        p.rect(tx + 4, 20, tx + 4, 66, rd)
        for y in (26, 38, 50):
            p.rect(tx - 1, y, tx + 5, y + 1, rd)
    for x in range(0, W):
        if x < 40:
            y = 22 + (40 - x) * 0.9
        elif x > 106:
            y = 22 + (x - 106) * 0.9
        else:
            t = (x - 73) / 33.0
            y = 22 + 30 * (1 - t * t)
        p.set(x, y, rd)
        if 40 < x < 104 and x % 4 == 0:
            p.line(x, y, x, 56, "#E8765D")
    p.rect(0, 56, W - 1, 59, red)
    p.rect(0, 59, W - 1, 60, rd)
    # A wooden pier in front, the dog on it.
    p.rect(0, 86, W - 1, 103, "#B8824A")
    for x in range(0, W, 12):
        p.rect(x, 86, x, 103, "#8E5F31")
    p.rect(0, 86, W - 1, 87, "#D6A46C")
    put_dog(p, dog("idle_1", "hat_3_idle"), 76, 96)
    return p


def new_york():
    p = Photo()
    p.bands(0, 75, ["#FFB56B", "#FFC98A", "#FFDDAA", "#FFEBC9"])
    p.ellipse(118, 28, 10, 10, "#FFF3D6")
    rnd = random.Random(2)
    x = 0
    while x < W:
        w = rnd.randint(9, 16)
        h = rnd.randint(22, 56)
        c = rnd.choice(["#6B7FA8", "#5A6C94", "#7C8FB5"])
        p.rect(x, 80 - h, x + w - 2, 80, c)
        for wy in range(80 - h + 3, 78, 4):
            for wx in range(x + 2, x + w - 3, 3):
                p.set(wx, wy, "#FFE9A8" if rnd.random() < 0.55 else "#48597E")
        x += w
    # The tall spire.
    p.rect(60, 14, 72, 80, "#8FA1C6")
    p.poly([(60, 14), (72, 14), (66, 4)], "#8FA1C6")
    p.rect(66, 0, 66, 4, "#5A6C94")
    for wy in range(18, 78, 4):
        for wx in range(62, 71, 3):
            p.set(wx, wy, "#FFE9A8")
    # The street and a yellow taxi.
    p.rect(0, 80, W - 1, 103, "#5E6470")
    p.rect(0, 80, W - 1, 81, "#B9BECC")
    for x in range(4, W, 16):
        p.rect(x, 93, x + 7, 93, "#F4F4F4")
    p.rect(98, 78, 130, 88, "#FFD23F")
    p.rect(104, 72, 124, 78, "#FFD23F")
    p.rect(106, 74, 113, 77, "#BFE3FF")
    p.rect(115, 74, 122, 77, "#BFE3FF")
    p.rect(110, 70, 117, 71, "#333333")
    p.rect(98, 82, 130, 82, "#E0A800")
    for wx in (104, 124):
        p.ellipse(wx, 89, 3.2, 3.2, "#2A2A2A")
    put_dog(p, dog("idle_1", "glass_4_idle"), 52, 97)
    return p


def redwoods():
    p = Photo()
    p.bands(0, 103, ["#CFE8C0", "#B5DBA4", "#9CCB8A"])
    # Light through the canopy.
    for x in range(20, 130, 27):
        p.line(x, 0, x + 16, 70, "#E6F4D8")
    for tx, w, c in ((6, 14, "#8A4B2F"), (42, 18, "#9C5636"), (104, 16, "#874629"), (132, 10, "#7A3F25")):
        p.rect(tx, 0, tx + w, 90, c)
        p.rect(tx + w - 2, 0, tx + w, 90, mix(c, "#000000", 0.25))
        for y in range(4, 90, 7):
            p.rect(tx + 3 + (y % 5), y, tx + 3 + (y % 5), y + 3, mix(c, "#000000", 0.3))
        p.rect(tx + 1, 0, tx + 2, 90, mix(c, "#FFFFFF", 0.2))
    p.bands(0, 12, ["#2E6B3A", "#3E8A4A"])
    for x in range(0, W, 6):
        p.ellipse(x + 3, 12 + (x % 4), 5, 3, "#3E8A4A")
    # Ferns and the path.
    p.rect(0, 88, W - 1, 103, "#6E9F4E")
    p.poly([(60, 103), (92, 103), (80, 88), (70, 88)], "#C9A36E")
    for fx in (8, 30, 100, 124):
        for i in range(-6, 7, 2):
            p.line(fx, 96, fx + i, 86 + abs(i), "#2F7A34")
    put_dog(p, dog("idle_1", "hat_1_idle"), 76, 98)
    return p


def hawaii():
    p = Photo()
    p.bands(0, 56, ["#FF8A5B", "#FFA86B", "#FFC27D", "#FFDA92"])
    p.ellipse(92, 50, 15, 15, "#FFE27A")
    p.bands(56, 76, ["#2F9ED8", "#3DB0E3"])
    for y in range(58, 76, 4):
        p.line(72, y, 112, y, "#FFD27A")
    # Waves and sand.
    for x in range(W):
        y = 76 + int(2 * math.sin(x / 5.0))
        p.set(x, y, "#FFFFFF")
        p.set(x, y + 1, "#E9F7FF")
    p.rect(0, 79, W - 1, 103, "#F6DCA0")
    for i in range(0, W, 7):
        p.set(i, 85 + (i * 3) % 16, "#E4C27E")
    palm(p, 16, 96, 58, lean=6)
    # A surfboard in the sand.
    p.ellipse(120, 74, 5, 18, "#FF6F91", outline="#B8325A")
    p.rect(119, 58, 121, 90, "#FFFFFF")
    put_dog(p, dog("idle_1", "glass_2_idle", "hat_5_idle"), 72, 97)
    return p


def space():
    p = Photo()
    p.bands(0, 103, ["#0B1030", "#121A45", "#1A2458"])
    stars(p, 70, H, ["#FFFFFF", "#BFD3FF", "#FFF2B0"], 5)
    # The Earth's curve.
    p.ellipse(72, 168, 110, 78, "#2F7FD8")
    for (ex, ey, rx, ry) in ((40, 98, 16, 6), (96, 94, 22, 5), (70, 101, 12, 3)):
        p.ellipse(ex, ey, rx, ry, "#4FB36B")
    for x in range(W):
        for y in range(H):
            if p.get(x, y) == "#2F7FD8" and p.get(x, y - 2) not in ("#2F7FD8", "#4FB36B", "#8FD3FF"):
                p.set(x, y, "#8FD3FF")
    # A little rocket.
    p.poly([(118, 20), (126, 32), (126, 50), (110, 50), (110, 32)], "#F4F4F4", outline="#6B7FA8")
    p.ellipse(118, 34, 3, 3, "#4FB4FF", outline="#336FB0")
    p.poly([(110, 44), (104, 54), (110, 52)], "#E8505B")
    p.poly([(126, 44), (132, 54), (126, 52)], "#E8505B")
    p.poly([(113, 50), (123, 50), (118, 62)], "#FFB23F")
    p.poly([(115, 50), (121, 50), (118, 57)], "#FFF2B0")
    # The dog floating in a helmet.
    d = dog("idle_1")
    w, h = len(d[0]), len(d)
    cx, cy = 50, 42
    p.ellipse(cx, cy - 3, 19, 17, "#2A3A6A", outline="#DDE6F5")
    p.paste(d, cx - w // 2, cy - h // 2)
    for a in range(200, 250, 6):
        r = math.radians(a)
        p.set(cx + 15 * math.cos(r), cy - 3 + 13 * math.sin(r), "#FFFFFF")
    return p


def cairo():
    p = Photo()
    p.bands(0, 64, ["#7CC6F2", "#9FD4F3", "#C4E3F2", "#F3E6C0"])
    p.ellipse(112, 16, 8, 8, "#FFF0A0")
    sand, shade, light = "#E9B866", "#C48E45", "#F6D38E"
    for (bx, top, half) in ((12, 24, 40), (88, 34, 30), (124, 46, 20)):
        p.poly([(bx + half, top), (bx + 2 * half, 70), (bx, 70)], sand)
        p.poly([(bx + half, top), (bx + 2 * half, 70), (bx + half + 4, 70)], shade)
        for y in range(top + 6, 70, 5):
            w = (y - top) * half / (70 - top)
            p.line(bx + half - w + 1, y, bx + half + w - 1, y, mix(sand, shade, 0.4))
    p.rect(0, 70, W - 1, 103, light)
    for x in range(0, W, 11):
        p.line(x, 76 + x % 13, x + 6, 76 + x % 13, sand)
    # A camel walking by.
    c, cd = "#C98A4B", "#9C6B3E"
    p.ellipse(118, 80, 11, 6, c)
    p.ellipse(114, 74, 4, 4, c)
    p.ellipse(122, 75, 4, 3.5, c)
    p.rect(128, 68, 130, 79, c)
    p.ellipse(132, 67, 4, 2.5, c)
    for lx in (110, 114, 122, 126):
        p.rect(lx, 84, lx + 1, 94, cd)
    p.set(133, 66, "#2A1A14")
    put_dog(p, dog("idle_1", "glass_1_idle"), 58, 97)
    return p


def pisa():
    p = Photo()
    p.bands(0, 80, ["#6FBDF0", "#8DCBF2", "#B0DAF5"])
    cloud(p, 8, 18, 0.9)
    cloud(p, 112, 30, 0.7)
    p.rect(0, 80, W - 1, 103, "#7CC26A")
    p.rect(0, 80, W - 1, 81, "#9BD487")
    p.poly([(70, 103), (96, 103), (88, 80), (80, 80)], "#E9DDBE")
    # The leaning tower: rings of arches, drawn row by row with a shift.
    stone, sd, sl = "#F4EEDC", "#CFC3A2", "#FFFFFF"
    base_x, top, bottom = 84, 10, 82
    for y in range(top, bottom + 1):
        shift = (bottom - y) * 0.22
        x0 = base_x + shift
        p.rect(x0, y, x0 + 20, y, stone)
        p.set(x0 + 20, y, sd)
        p.set(x0, y, sl)
        ring = (y - top) % 10
        if ring == 0:
            p.rect(x0 - 1, y, x0 + 21, y, sd)
        elif 3 <= ring <= 7:
            for ax in range(2, 20, 4):
                p.rect(x0 + ax, y, x0 + ax + 1, y, sd)
    p.rect(base_x + 0.22 * 72 + 4, top - 5, base_x + 0.22 * 72 + 16, top, stone)
    p.rect(base_x + 0.22 * 72 + 4, top - 5, base_x + 0.22 * 72 + 16, top - 5, sd)
    put_dog(p, dog("idle_1", "glass_3_idle"), 56, 98)
    return p


def fuji():
    p = Photo()
    p.bands(0, 70, ["#9AD0F5", "#B4DCF6", "#D2E9F7", "#EAF3F8"])
    p.poly([(72, 16), (128, 72), (16, 72)], "#5C7BB8")
    p.poly([(72, 16), (128, 72), (84, 72)], "#4A67A0")
    p.poly([(72, 16), (88, 32), (82, 30), (77, 34), (71, 30), (66, 35), (61, 31), (56, 32)], "#FFFFFF")
    p.bands(72, 84, ["#6FB4E6", "#5AA2D8"])
    for x in range(30, 114, 5):
        p.set(x, 76 + x % 3, "#FFFFFF")
    p.rect(0, 84, W - 1, 103, "#8CC47A")
    # Cherry blossoms at the sides.
    rnd = random.Random(7)
    for bx, by in ((8, 20), (20, 10), (4, 40), (132, 16), (138, 36), (124, 6)):
        p.ellipse(bx, by, 14, 10, "#FFB7CF")
        for _ in range(22):
            p.set(bx + rnd.randint(-12, 12), by + rnd.randint(-8, 8), rnd.choice(["#FF8FB2", "#FFE1EC"]))
    p.line(0, 58, 14, 30, "#6E4626")
    p.line(143, 52, 130, 26, "#6E4626")
    for _ in range(16):
        p.set(rnd.randrange(W), rnd.randint(60, 100), "#FFB7CF")
    put_dog(p, dog("idle_1", "beard_7_idle"), 72, 98)
    return p


def fireworks():
    p = Photo()
    p.bands(0, 103, ["#14163A", "#1F2150", "#2C2C66"])
    stars(p, 24, 60, ["#8088C0"], 9)
    for (fx, fy, r, c, c2) in ((34, 26, 16, "#FF6F91", "#FFD1DC"), (100, 20, 18, "#FFD23F", "#FFF2B0"),
                               (70, 44, 12, "#6FE0C0", "#D8FFF3"), (126, 50, 10, "#8FA8FF", "#E0E6FF")):
        for a in range(0, 360, 20):
            ra = math.radians(a)
            for t in range(3, r, 2):
                p.set(fx + math.cos(ra) * t, fy + math.sin(ra) * t, c if t < r - 4 else c2)
        p.set(fx, fy, "#FFFFFF")
    # The city by the water.
    rnd = random.Random(4)
    x = 0
    while x < W:
        w, h = rnd.randint(6, 12), rnd.randint(8, 22)
        p.rect(x, 80 - h, x + w - 1, 80, "#0C0E26")
        for wy in range(80 - h + 2, 79, 3):
            if rnd.random() < 0.5:
                p.set(x + 2, wy, "#FFE28A")
        x += w + 1
    p.bands(80, 103, ["#1A1C48", "#15173C"])
    for y in range(82, 100, 3):
        for fx, c in ((34, "#FF6F91"), (100, "#FFD23F"), (70, "#6FE0C0")):
            p.line(fx - 4 + y % 3, y, fx + 3, y, c)
    put_dog(p, dog("idle_1", "hat_2_idle"), 72, 99)
    return p


def aurora():
    p = Photo()
    p.bands(0, 80, ["#071A33", "#0C2645", "#123458"])
    stars(p, 40, 70, ["#FFFFFF", "#CFE3FF"], 11)
    for band, (c, c2, amp, off) in enumerate((("#3DF0A0", "#1EA978", 8, 20), ("#7CFFC4", "#35C98E", 6, 34),
                                               ("#C08CFF", "#7C55C9", 5, 12))):
        for x in range(W):
            y = off + amp * math.sin(x / 13.0 + band * 1.7)
            for t in range(14):
                if (x + t) % 3 != 0 or t < 5:
                    p.set(x, y + t, c if t < 6 else c2)
    p.rect(0, 80, W - 1, 103, "#E8F1FA")
    for x in range(W):
        p.set(x, 80 + int(1.5 * math.sin(x / 9.0)), "#FFFFFF")
    for tx, h in ((10, 30), (22, 22), (120, 34), (134, 24)):
        pine(p, tx, 86, h, "#1D4A3C", snow="#FFFFFF")
    p.rect(0, 96, W - 1, 103, "#D3E2F2")
    put_dog(p, dog("idle_1", "hat_1_idle", "beard_4_idle"), 72, 97)
    return p


def sahara():
    p = Photo()
    p.bands(0, 50, ["#FFC46B", "#FFD486", "#FFE3A6"])
    p.ellipse(30, 22, 12, 12, "#FFF6D6")
    for (cx, cy, rx, ry, c) in ((110, 70, 70, 26, "#F2A95A"), (20, 78, 60, 22, "#E8964A"),
                                (90, 96, 90, 22, "#F7BE6E")):
        pts = p.ellipse(cx, cy, rx, ry, c)
        for (x, y) in pts:
            if (x - 2, y - 1) not in pts:
                p.set(x, y, mix(c, "#FFFFFF", 0.3))
    # An oasis palm on a far dune and a line of tracks.
    palm(p, 112, 52, 18, lean=2)
    p.ellipse(118, 54, 9, 2, "#55B7D8")
    for i in range(8):
        p.set(40 + i * 6, 94 - i * 2, "#C47A35")
        p.set(42 + i * 6, 95 - i * 2, "#C47A35")
    put_dog(p, dog("idle_1", "glass_4_idle", "beard_7_idle"), 84, 96)
    return p


def mirror_of_sky():
    p = Photo()
    horizon = 52
    p.bands(0, horizon - 1, ["#5FB2F0", "#7FC2F3", "#A6D5F6", "#CFE7F8"])
    cloud(p, 12, 18, 1.1)
    cloud(p, 84, 10, 0.9)
    cloud(p, 118, 34, 0.6)
    p.poly([(0, horizon), (10, horizon - 5), (22, horizon - 3), (34, horizon - 7), (50, horizon)], "#A9B8CE")
    p.poly([(100, horizon), (118, horizon - 6), (130, horizon - 4), (143, horizon - 8), (143, horizon)], "#B9C7DA")
    # The salt flat mirrors everything above the horizon, a little paler.
    for y in range(horizon, H):
        src = 2 * horizon - 1 - y
        for x in range(W):
            c = p.get(x, src)
            if c:
                p.set(x, y, mix(c, "#FFFFFF", 0.18))
    p.rect(0, horizon, W - 1, horizon, "#FFFFFF")
    d = dog("idle_1", "beard_3_idle")
    w, h = len(d[0]), len(d)
    p.paste(d, 72 - w // 2, horizon - h)
    p.paste(d, 72 - w // 2, horizon + 1, flip_y=True, fade=("#FFFFFF", 0.25))
    return p


PHOTOS = [unknown, san_francisco, new_york, redwoods, hawaii, space, cairo, pisa, fuji, fireworks, aurora,
          sahara, mirror_of_sky]
NAMES = ["A photo still to take", "San Francisco", "New York", "Redwood National Park", "Hawaii",
         "Space flight", "Cairo", "Leaning Tower of Pisa", "Mount Fuji", "Fireworks show", "The aurora",
         "The Sahara Desert", "Mirror of sky"]


def write_px(index, p):
    border(p)
    colours = sorted({c for row in p.px for c in row if c})
    if len(colours) > len(KEYS):
        raise SystemExit("photo %d uses %d colours" % (index, len(colours)))
    key = dict(zip(colours, KEYS))
    lines = ["# Photo %d: %s." % (index, NAMES[index]), "# Written by tools/petart/make_photo_art.py."]
    lines += ["%s %s" % (key[c], c) for c in colours]
    lines.append("---")
    lines += ["".join(key[c] if c else "." for c in row) for row in p.px]
    with open(os.path.join(OUT, "photo_%d.px" % index), "w") as f:
        f.write("\n".join(lines) + "\n")


def preview(path, photos, scale=3):
    sys.path.insert(0, HERE)
    import preview as pv  # noqa: E402
    cols = 4
    rows = (len(photos) + cols - 1) // cols
    gw, gh = cols * (W * scale + 8), rows * (H * scale + 8)
    pix = bytearray([240] * (gw * gh * 3))
    for i, p in enumerate(photos):
        ox, oy = (i % cols) * (W * scale + 8) + 4, (i // cols) * (H * scale + 8) + 4
        for y in range(H):
            for x in range(W):
                c = p.px[y][x]
                if not c:
                    continue
                r, g, b = rgb(c)
                for sy in range(scale):
                    o = ((oy + y * scale + sy) * gw + ox + x * scale) * 3
                    pix[o:o + 3 * scale] = bytes([r, g, b]) * scale
    pv.png(path, gw, gh, pix)


def main():
    photos = [make() for make in PHOTOS]
    for i, p in enumerate(photos):
        write_px(i, p)
    if len(sys.argv) > 2 and sys.argv[1] == "--preview":
        preview(sys.argv[2], photos)


if __name__ == "__main__":
    main()
