#!/usr/bin/env python3
"""Writes the pixel-grid sources of the dog, the cat and the outfits into assets/sheets/pet.

The art is built from simple shapes (ellipses and rectangles, each with its own one-pixel outline and a
bevel: light towards the top left, dark towards the bottom right) so that every frame of every animation
keeps the same proportions. Run it after changing a part, then look at the result with the contact sheet:

    python3 tools/petart/make_pet_art.py && cmake --build build --target contact_sheet

Every frame is 50 x 62 pixels; the dog sits in the middle with its feet on row 45 (17 pixels above the
bottom edge), so the frame's centre is the point (25, 31) the outfit sprites are placed at.
"""
import os

W, H = 50, 62
OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "sheets", "pet")

PALETTE = {
    "k": "#4A2E22",  # outline
    "b": "#F2B563",  # fawn fur
    "d": "#D48A40",  # fawn shade
    "l": "#FFD99E",  # fawn light
    "c": "#FFF4E0",  # cream
    "C": "#EBD2AE",  # cream shade
    "e": "#9C5A33",  # ear
    "E": "#7E4526",  # ear shade
    "n": "#3A2620",  # nose
    "x": "#2A1A14",  # eye
    "w": "#FFFFFF",
    "p": "#FF9DB0",  # blush
    "t": "#FF6F8A",  # tongue
    "T": "#D94A68",  # mouth inside
    "q": "#8FD3FF",  # tear
    # box
    "o": "#D9A066", "O": "#B07A44", "u": "#F0C890", "y": "#F6E7C8",
    # bowl
    "r": "#E8505B", "R": "#B8323E", "f": "#C98A4B",
    # cat
    "g": "#B9BECC", "G": "#8D93A5", "h": "#DDE1EA", "s": "#7A8093", "j": "#7BC96F",
    # bag
    "a": "#4F9BE8", "A": "#336FB0", "z": "#FFD23F",
    # puff
    "m": "#FFFFFF", "M": "#DCE6F5",
    # lenses
    "W": "#FFFFFF40", "Q": "#8FD3FF90",
}


class Canvas:
    def __init__(self, w=W, h=H):
        self.w, self.h = w, h
        self.px = {}

    def set(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[(x, y)] = c

    def rows(self):
        return ["".join(self.px.get((x, y), ".") for x in range(self.w)) for y in range(self.h)]

    def shifted(self, dx, dy):
        out = Canvas(self.w, self.h)
        for (x, y), c in self.px.items():
            out.set(x + dx, y + dy, c)
        return out

    def bounds(self):
        xs = [x for x, _ in self.px]
        ys = [y for _, y in self.px]
        return min(xs), min(ys), max(xs), max(ys)


def ellipse(cx, cy, rx, ry):
    pts = set()
    for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
        for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
            if ((x + 0.5 - cx) / rx) ** 2 + ((y + 0.5 - cy) / ry) ** 2 <= 1.0:
                pts.add((x, y))
    return pts


def rect(x0, y0, x1, y1):
    return {(x, y) for x in range(x0, x1 + 1) for y in range(y0, y1 + 1)}


def tri(points):
    """Pixels inside a triangle."""
    (ax, ay), (bx, by), (cx, cy) = points
    pts = set()
    for y in range(int(min(ay, by, cy)) - 1, int(max(ay, by, cy)) + 2):
        for x in range(int(min(ax, bx, cx)) - 1, int(max(ax, bx, cx)) + 2):
            px, py = x + 0.5, y + 0.5
            d1 = (px - bx) * (ay - by) - (ax - bx) * (py - by)
            d2 = (px - cx) * (by - cy) - (bx - cx) * (py - cy)
            d3 = (px - ax) * (cy - ay) - (cx - ax) * (py - ay)
            neg = d1 < 0 or d2 < 0 or d3 < 0
            pos = d1 > 0 or d2 > 0 or d3 > 0
            if not (neg and pos):
                pts.add((x, y))
    return pts


def move(pts, dx, dy):
    return {(x + dx, y + dy) for x, y in pts}


def draw(cv, pts, fill, outline="k", light=None, dark=None):
    for (x, y) in pts:
        edge = any((x + ox, y + oy) not in pts for ox, oy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        if edge and outline:
            cv.set(x, y, outline)
            continue
        c = fill
        if dark and ((x, y + 2) not in pts or (x + 2, y) not in pts):
            c = dark
        elif light and ((x, y - 2) not in pts or (x - 2, y) not in pts) and (x - 1, y - 1) in pts:
            c = light
        cv.set(x, y, c)


def plot(cv, pixels, c):
    for x, y in pixels:
        cv.set(x, y, c)


# ---------------------------------------------------------------------------------------------- the dog


class Face:
    """What the face shows in one frame."""

    def __init__(self, eyes="open", mouth="smile", blush=True, brows=None, tear=None, ears="down"):
        self.eyes, self.mouth, self.blush, self.brows, self.tear, self.ears = eyes, mouth, blush, brows, tear, ears


def dog_head(cv, dx, dy, face, fur=("b", "l", "d"), ear=("e", "E")):
    """The head centred at (25 + dx, 27 + dy): rows 18-36 at dy 0."""
    cx, cy = 25 + dx, 27 + dy
    fb, fl, fd = fur
    head = ellipse(cx, cy, 12.5, 9.5) | ellipse(cx, cy + 2, 13.2, 7.2)
    # ears behind the head's edge, flopping down
    droop = 3 if face.ears == "sad" else 0
    lift = -2 if face.ears == "up" else 0
    left_ear = ellipse(cx - 11.5, cy - 1 + droop + lift, 3.6, 6.2) | ellipse(cx - 10, cy - 5 + droop + lift, 3.5, 3)
    right_ear = ellipse(cx + 11.5, cy - 1 + droop + lift, 3.6, 6.2) | ellipse(cx + 10, cy - 5 + droop + lift, 3.5, 3)
    draw(cv, head, fb, light=fl, dark=fd)
    draw(cv, left_ear, ear[0], dark=ear[1])
    draw(cv, right_ear, ear[0], dark=ear[1])
    # a light blaze on the forehead
    plot(cv, [(cx - 1, cy - 8), (cx, cy - 8), (cx - 1, cy - 7), (cx, cy - 7), (cx - 2, cy - 6), (cx - 1, cy - 6),
              (cx, cy - 6), (cx + 1, cy - 6)], fl)
    # muzzle
    muzzle = ellipse(cx, cy + 4.6, 6.4, 4.2)
    draw(cv, muzzle, "c", outline="C", dark="C")
    # eyes
    ey = cy - 2
    for ex in (cx - 7, cx + 5):
        if face.eyes == "open":
            plot(cv, rect(ex, ey, ex + 2, ey + 3), "x")
            cv.set(ex, ey, "w")
            cv.set(ex + 2, ey + 3, "n")
        elif face.eyes == "closed":
            plot(cv, [(ex, ey + 2), (ex + 1, ey + 3), (ex + 2, ey + 2)], "x")
        elif face.eyes == "happy":
            plot(cv, [(ex, ey + 2), (ex + 1, ey + 1), (ex + 2, ey + 2), (ex, ey + 3), (ex + 2, ey + 3)], "x")
        elif face.eyes == "sad":
            plot(cv, rect(ex, ey + 1, ex + 2, ey + 3), "x")
            cv.set(ex + (0 if ex < cx else 2), ey + 1, "w")
        elif face.eyes == "big":
            plot(cv, rect(ex, ey - 1, ex + 2, ey + 3), "x")
            cv.set(ex, ey - 1, "w")
            cv.set(ex + 1, ey - 1, "w")
            cv.set(ex, ey, "w")
            cv.set(ex + 2, ey + 3, "q")
    if face.brows == "sad":
        plot(cv, [(cx - 8, ey - 1), (cx - 7, ey - 2), (cx - 6, ey - 2)], "k")
        plot(cv, [(cx + 8, ey - 1), (cx + 7, ey - 2), (cx + 6, ey - 2)], "k")
    if face.blush:
        plot(cv, [(cx - 10, cy + 3), (cx - 9, cy + 3), (cx + 9, cy + 3), (cx + 10, cy + 3)], "p")
    # nose
    ny = cy + 2
    plot(cv, rect(cx - 2, ny, cx + 1, ny), "n")
    plot(cv, rect(cx - 1, ny + 1, cx, ny + 1), "n")
    cv.set(cx - 2, ny, "w")
    # mouth
    my = ny + 2
    if face.mouth == "smile":
        plot(cv, [(cx - 1, my), (cx, my), (cx - 3, my), (cx - 2, my + 1), (cx + 1, my + 1), (cx + 2, my)], "k")
    elif face.mouth == "open":
        plot(cv, [(cx - 3, my), (cx + 2, my), (cx - 1, my), (cx, my)], "k")
        plot(cv, rect(cx - 2, my + 1, cx + 1, my + 2), "T")
        plot(cv, [(cx - 3, my + 1), (cx + 2, my + 1), (cx - 2, my + 3), (cx + 1, my + 3)], "k")
        plot(cv, [(cx - 1, my + 2), (cx, my + 2), (cx - 1, my + 3), (cx, my + 3)], "t")
        plot(cv, [(cx - 1, my + 4), (cx, my + 4)], "k")
    elif face.mouth == "frown":
        plot(cv, [(cx - 2, my + 2), (cx - 1, my + 1), (cx, my + 1), (cx + 1, my + 2)], "k")
    elif face.mouth == "chew":
        plot(cv, [(cx - 2, my + 1), (cx - 1, my + 1), (cx, my + 1), (cx + 1, my + 1)], "k")
    elif face.mouth == "o":
        plot(cv, [(cx - 1, my + 1), (cx, my + 1)], "T")
        plot(cv, [(cx - 2, my + 1), (cx + 1, my + 1), (cx - 1, my), (cx, my), (cx - 1, my + 2), (cx, my + 2)], "k")
    if face.tear is not None:
        tx, ty = cx - 7, ey + 4 + face.tear
        plot(cv, [(tx, ty), (tx, ty + 1)], "q")


def dog_tail(cv, wag, fur=("b", "l", "d"), down=False):
    if down:
        draw(cv, ellipse(37 + wag, 43, 3.2, 1.8), fur[0], dark=fur[2])
        return
    tail = ellipse(36.5 + wag, 36.5 - abs(wag) * 0.5, 2.6, 3.4) | ellipse(35.5 + wag * 0.5, 39.5, 2.5, 2.2)
    draw(cv, tail, fur[0], light=fur[1], dark=fur[2])
    cv.set(int(36 + wag), int(34 - abs(wag) * 0.5), fur[1])


def dog_body(cv, fur=("b", "l", "d"), chest="c", breathe=0):
    fb, fl, fd = fur
    body = {p for p in ellipse(25, 40, 10, 7.2 + breathe * 0.4) if p[1] <= 45}
    haunch_l = {p for p in ellipse(17.5, 42.5, 4.5, 3.6) if p[1] <= 45}
    haunch_r = {p for p in ellipse(32.5, 42.5, 4.5, 3.6) if p[1] <= 45}
    draw(cv, body, fb, light=fl, dark=fd)
    draw(cv, haunch_l, fb, light=fl, dark=fd)
    draw(cv, haunch_r, fb, light=fl, dark=fd)
    draw(cv, {p for p in ellipse(25, 39.5, 4.6, 4.6) if p[1] <= 44}, chest, outline=None, dark="C")
    for x0 in (20, 27):
        leg = rect(x0, 38, x0 + 3, 45)
        draw(cv, leg, fb, light=fl, dark=fd)
        plot(cv, rect(x0 + 1, 43, x0 + 2, 44), "c")
        cv.set(x0 + 1, 45, "k")
        cv.set(x0 + 2, 45, "k")
        cv.set(x0 + 1, 44, "C")


def dog(face, head_dy=0, head_dx=0, wag=0, tail_down=False, breathe=0):
    cv = Canvas()
    dog_tail(cv, wag, down=tail_down)
    dog_body(cv, breathe=breathe)
    dog_head(cv, head_dx, head_dy, face)
    return cv


def shadow(cv, cx=25, y=46, rx=11):
    for x in range(int(cx - rx), int(cx + rx) + 1):
        if (x, y) not in cv.px:
            cv.set(x, y, "C")


def lying_dog(face, wag=0, breathe=0):
    cv = Canvas()
    tail = ellipse(40 + wag, 40.5 - abs(wag) * 0.5, 2.4, 3)
    draw(cv, tail, "b", light="l", dark="d")
    body = {p for p in ellipse(28, 41.5, 13, 4.6 + breathe * 0.5) if p[1] <= 45}
    draw(cv, body, "b", light="l", dark="d")
    draw(cv, {p for p in ellipse(36, 42.5, 4.6, 3.2) if p[1] <= 45}, "b", light="l", dark="d")
    dog_head(cv, 0, 7, face)
    for px in (16, 31):
        paw = ellipse(px, 44, 3, 1.8)
        draw(cv, paw, "c", dark="C")
    return cv


def box(cv, x0, y0, x1, y1, open_flaps=False, tape=True):
    draw(cv, rect(x0, y0, x1, y1), "o", light="u", dark="O")
    plot(cv, rect(x0 + 1, y0 + 1, x1 - 1, y0 + 1), "O")
    if tape:
        mid = (x0 + x1) // 2
        plot(cv, rect(mid - 1, y0 + 2, mid + 1, y0 + 6), "y")
    if open_flaps:
        draw(cv, tri([(x0, y0), (x0 - 5, y0 - 5), (x0 + 8, y0 - 2)]), "o", dark="O")
        draw(cv, tri([(x1, y0), (x1 + 5, y0 - 5), (x1 - 8, y0 - 2)]), "o", dark="O")


def puff(cv, cx, cy, r):
    draw(cv, ellipse(cx, cy, r, r * 0.8), "m", outline="M")


def sparkle(cv, x, y):
    plot(cv, [(x, y - 1), (x - 1, y), (x, y), (x + 1, y), (x, y + 1)], "z")


# ---------------------------------------------------------------------------------------------- the cat


def cat(frame, pushing=False):
    fur = ("g", "h", "G")
    cv = Canvas()
    wag = [0, 1, 0, -1][frame]
    # tail: a long curve at the right
    tail = ellipse(38 + wag, 35, 1.8, 6) | ellipse(37 + wag * 0.5, 41, 2.2, 2.2)
    draw(cv, tail, "g", dark="G")
    cv.set(38 + wag, 30, "s")
    if not pushing:
        dog_body(cv, fur=fur, chest="h", breathe=frame % 2)
    cx, cy = 25, 28 + (1 if (pushing and frame > 0) else 0)
    head = ellipse(cx, cy, 11, 8.5) | ellipse(cx, cy + 2, 11.8, 6.3)
    for side in (-1, 1):
        ear = tri([(cx + side * 10.5, cy - 2), (cx + side * 9.5, cy - 13 + (1 if frame == 2 and side > 0 else 0)),
                   (cx + side * 3, cy - 7)])
        draw(cv, ear, "g", dark="G")
        plot(cv, [(cx + side * 8 + (0 if side > 0 else -1), cy - 7), (cx + side * 8 + (0 if side > 0 else -1), cy - 8)], "p")
    draw(cv, head, "g", light="h", dark="G")
    # stripes
    plot(cv, [(cx - 1, cy - 8), (cx - 1, cy - 7), (cx, cy - 8), (cx + 2, cy - 7), (cx - 3, cy - 7)], "s")
    plot(cv, [(cx - 11, cy + 1), (cx - 10, cy + 1), (cx + 10, cy + 1), (cx + 11, cy + 1)], "s")
    draw(cv, ellipse(cx, cy + 4, 5, 3.2), "h", outline=None)
    ey = cy - 2
    blink = frame == 3 and not pushing
    for ex in (cx - 7, cx + 5):
        if blink:
            plot(cv, [(ex, ey + 2), (ex + 1, ey + 2), (ex + 2, ey + 2)], "k")
        else:
            plot(cv, rect(ex, ey, ex + 2, ey + 3), "j")
            plot(cv, [(ex + 1, ey + 1), (ex + 1, ey + 2)], "x")
            cv.set(ex, ey, "w")
    plot(cv, [(cx - 1, cy + 2), (cx, cy + 2)], "p")
    plot(cv, [(cx - 2, cy + 4), (cx - 1, cy + 3), (cx, cy + 3), (cx + 1, cy + 4)], "k")
    for side in (-1, 1):
        plot(cv, [(cx + side * 8, cy + 3), (cx + side * 9, cy + 3), (cx + side * 10, cy + 2),
                  (cx + side * 8, cy + 5), (cx + side * 9, cy + 5), (cx + side * 10, cy + 6)], "s")
    if pushing:
        shake = [0, 1, 0, -1][frame]
        box(cv, 13 + shake, 36, 37 + shake, 46)
        for x0 in (18 + shake, 28 + shake):
            draw(cv, rect(x0, 34, x0 + 3, 37), "h", dark="G")
    return cv


# ------------------------------------------------------------------------------------------- animations

OPEN = Face()


def anim_idle():
    frames = []
    for i in range(5):
        eyes = "closed" if i == 3 else "open"
        frames.append(dog(Face(eyes=eyes), head_dy=[0, 1, 0, 1, 0][i], wag=[0, 1, 0, -1, 0][i]))
    return frames


def anim_game():
    return [dog(Face(mouth="open", ears="up" if i % 2 else "down"), head_dy=[0, 1, 0, 1, 0][i],
                wag=[1, -1, 1, -1, 0][i]) for i in range(5)]


def anim_sad():
    return [dog(Face(eyes="sad", mouth="frown", brows="sad", ears="sad", blush=False, tear=[None, 0, 1, 2, 3][i]),
                head_dy=3 + (1 if i in (2, 3) else 0), tail_down=True) for i in range(5)]


def anim_lay():
    return [lying_dog(Face(eyes="closed" if i == 2 else "open"), wag=[0, 1, 0, -1][i], breathe=i % 2)
            for i in range(4)]


def anim_push():
    frames = []
    for i in range(4):
        cv = Canvas()
        dog_tail(cv, [0, 1, 0, -1][i])
        dog_body(cv)
        dog_head(cv, 0, [0, 1, 1, 1][i], Face(eyes="happy" if i == 2 else "open", mouth="open"))
        shift = [0, 1, 2, 1][i]
        box(cv, 12 + shift, 37, 38 + shift, 47)
        for x0 in (18, 29):
            draw(cv, rect(x0 + shift, 35, x0 + 3 + shift, 38), "b", light="l", dark="d")
            plot(cv, rect(x0 + 1 + shift, 37, x0 + 2 + shift, 37), "c")
        frames.append(cv)
    return frames


def backpack(cv, x, y):
    draw(cv, rect(x, y, x + 9, y + 9) | ellipse(x + 4.5, y + 1, 5, 2.5), "a", light="a", dark="A")
    draw(cv, rect(x + 2, y + 5, x + 7, y + 8), "A", outline="k")
    cv.set(x + 4, y + 6, "z")
    cv.set(x + 5, y + 6, "z")


def anim_bag_on():
    frames = []
    for i in range(5):
        hop = [0, 0, 0, -2, 0][i]
        cv = Canvas()
        if i >= 2:
            backpack(cv, 30, 27 + hop)
        dog_tail(cv, [0, 1, -1, 1, 0][i])
        dog_body(cv)
        if i >= 2:
            plot(cv, [(19, 36 + hop + k) for k in range(4)] + [(31, 36 + hop + k) for k in range(4)], "A")
        dog_head(cv, 0, 0, Face(eyes="happy" if i >= 3 else "open", mouth="open" if i >= 2 else "smile"))
        if i < 2:
            backpack(cv, 36 - i * 3, 37 - i * 6)
        cv = cv.shifted(0, hop)
        frames.append(cv)
    return frames


def bowl(cv, cx, y, full=True):
    draw(cv, rect(cx - 9, y, cx + 9, y + 4) | ellipse(cx, y + 4, 9, 2), "r", light="r", dark="R")
    if full:
        draw(cv, ellipse(cx, y, 7, 2), "f", outline="k")
    else:
        plot(cv, rect(cx - 7, y, cx + 7, y), "R")


def anim_eat():
    frames = []
    for i in range(4):
        cv = Canvas()
        dog_tail(cv, [1, -1, 1, -1][i])
        dog_body(cv)
        dog_head(cv, 0, 6 + (i % 2), Face(eyes="happy", mouth="chew"))
        bowl(cv, 25, 42, full=True)
        if i % 2:
            plot(cv, [(17, 40), (33, 39)], "f")
        frames.append(cv)
    return frames


def anim_hungry():
    frames = []
    for i in range(3):
        cv = Canvas()
        dog_tail(cv, 0, down=True)
        dog_body(cv)
        dog_head(cv, [-1, 0, 1][i], 2, Face(eyes="big", mouth="o", ears="sad", brows="sad"))
        bowl(cv, 25 + [1, 0, -1][i], 43, full=False)
        frames.append(cv)
    return frames


def anim_tear():
    """The crying dog of the hunger dialog: eyes squeezed shut, a stream of tears down each cheek and a drop
    falling from each, in turn."""
    frames = []
    for i in range(8):
        cv = Canvas()
        dog_tail(cv, 0, down=True)
        dog_body(cv)
        dy = 3 + (1 if i % 4 in (1, 2) else 0)
        dog_head(cv, 0, dy, Face(eyes="closed", mouth="open", ears="sad", brows="sad", blush=True))
        cx, ey = 25, 27 + dy - 2
        for ex in (cx - 7, cx + 7):
            plot(cv, [(ex, ey + 4), (ex, ey + 5), (ex, ey + 6 + i % 2)], "q")
            # a drop leaves the chin and falls to the floor; the two sides take turns
            fall = (i * 2 + (0 if ex < cx else 8)) % 16
            fx = ex + (-2 if ex < cx else 2)
            fy = ey + 7 + fall
            if fy < 47:
                plot(cv, [(fx, fy), (fx, fy + 1)], "q")
                cv.set(fx, fy, "w")
        # the puddle grows and shrinks under the dog
        plot(cv, rect(18 - i % 3, 46, 32 + i % 3, 46), "q")
        frames.append(cv)
    return frames


def anim_outbox():
    frames = []

    def boxed(dx=0, dy=0, flaps=False):
        cv = Canvas()
        box(cv, 12 + dx, 31 + dy, 38 + dx, 46, open_flaps=flaps)
        return cv

    shakes = [(0, 0), (0, 0), (1, 0), (-1, 0), (0, 0), (0, -1), (1, 0), (-1, -1)]
    for dx, dy in shakes:  # frames 1-8: the box sits, then shakes
        frames.append(boxed(dx, dy))
    for i in range(2):  # 9-10: the flaps fly open
        cv = boxed(flaps=True)
        if i == 1:
            sparkle(cv, 8, 22)
            sparkle(cv, 42, 20)
        frames.append(cv)
    for rise in (14, 11, 8, 5, 3, 1, 0):  # 11-17: the dog rises out of the box
        cv = Canvas()
        dog_head(cv, 0, rise, Face(eyes="open" if rise < 11 else "closed", mouth="smile" if rise > 3 else "open"))
        cover = Canvas()
        box(cover, 12, 31, 38, 46, open_flaps=True)
        for k, v in cover.px.items():
            cv.px[k] = v
        if rise <= 1:
            for x0 in (18, 29):
                draw(cv, rect(x0, 29, x0 + 3, 32), "b", light="l", dark="d")
        frames.append(cv)
    for up in (8, 10):  # 18-19: the jump
        cv = Canvas()
        box(cv, 12, 31, 38, 46, open_flaps=True)
        d = dog(Face(eyes="happy", mouth="open", ears="up"), wag=1).shifted(0, -up)
        for k, v in d.px.items():
            cv.px[k] = v
        frames.append(cv)
    cv = dog(Face(eyes="happy", mouth="open", ears="up"), wag=-1).shifted(0, -6)  # 20: the box vanishes
    for px_, py_, r in ((12, 42, 5), (25, 44, 6), (38, 42, 5), (18, 38, 4), (33, 38, 4)):
        puff(cv, px_, py_, r)
    frames.append(cv)
    cv = dog(Face(eyes="happy", mouth="open"), head_dy=1)  # 21: lands
    puff(cv, 9, 44, 3)
    puff(cv, 41, 44, 3)
    frames.append(cv)
    cv = dog(Face(mouth="open"), wag=1)  # 22: ta-da
    sparkle(cv, 9, 20)
    sparkle(cv, 41, 18)
    sparkle(cv, 44, 30)
    frames.append(cv)
    frames.append(dog(OPEN))  # 23: the idle pose
    return frames


# ------------------------------------------------------------------------------------------- outfits
# Each is drawn for the head at rest (idle frame 1); the lay pictures are the same item moved with the head.

LAY_DY = 7
MARKER = "# Written by tools/petart/make_pet_art.py from here on."


def hat(n):
    cv = Canvas()
    if n == 1:  # red beanie with a pom-pom
        draw(cv, ellipse(25, 19, 10, 5.5) & {p for p in rect(0, 0, 49, 20)}, "r", light="t", dark="R")
        draw(cv, rect(14, 19, 35, 21), "w", dark="M")
        draw(cv, ellipse(25, 12.5, 2.6, 2.6), "w", dark="M")
    elif n == 2:  # party cone
        draw(cv, tri([(18, 20), (32, 20), (25, 5)]), "a", light="a", dark="A")
        plot(cv, [(22, 16), (23, 16), (27, 12), (26, 17), (28, 17), (24, 11)], "z")
        plot(cv, [(21, 18), (29, 14), (25, 14)], "w")
        draw(cv, ellipse(25, 5, 2.2, 2.2), "z", dark="f")
    elif n == 3:  # blue cap with a visor
        draw(cv, ellipse(25, 19.5, 9.5, 5.5) & {p for p in rect(0, 0, 49, 20)}, "a", light="a", dark="A")
        draw(cv, rect(26, 19, 38, 21), "A")
        cv.set(25, 14, "w")
    elif n == 4:  # top hat
        draw(cv, rect(18, 7, 32, 19), "n", light="s", dark="x")
        plot(cv, rect(19, 16, 31, 17), "r")
        draw(cv, rect(14, 19, 36, 21), "n", dark="x")
    elif n == 5:  # flower crown
        draw(cv, rect(14, 18, 36, 19), "j", outline="k")
        for i, x in enumerate((15, 20, 25, 30, 35)):
            c = "ptza"[i % 4]
            draw(cv, ellipse(x, 17, 2.4, 2.4), c)
            cv.set(x, 17, "z" if c != "z" else "w")
    return cv


def glass(n):
    cv = Canvas()
    y = 25
    if n == 1:  # round glasses
        for x in (18, 31):
            draw(cv, ellipse(x + 0.5, y + 1.5, 3.8, 3.8), "W", outline="x")
            cv.set(x - 1, y, "w")
        plot(cv, rect(22, y, 27, y), "x")
        return cv
    if n == 2:  # heart glasses
        for x in (16, 29):
            heart = ellipse(x + 1.5, y, 2, 2) | ellipse(x + 4.5, y, 2, 2) | tri([(x - 0.5, y + 0.5), (x + 6.5, y + 0.5), (x + 3, y + 5)])
            draw(cv, heart, "t", light="p", dark="R")
        plot(cv, rect(23, y, 28, y), "R")
        return cv
    if n == 3:  # star shades
        for x in (18, 31):
            star = tri([(x - 3.5, y - 1), (x + 4.5, y - 1), (x + 0.5, y + 5)]) | tri([(x - 3.5, y + 3), (x + 4.5, y + 3), (x + 0.5, y - 3)])
            draw(cv, star, "z", dark="f")
        plot(cv, rect(23, y + 1, 27, y + 1), "f")
        return cv
    if n == 4:  # cool shades
        draw(cv, rect(14, y - 1, 23, y + 3) | rect(27, y - 1, 36, y + 3), "x", light="s", dark="x")
        plot(cv, rect(23, y, 27, y), "x")
        plot(cv, [(16, y), (17, y), (29, y), (30, y)], "w")
        return cv
    if n == 5:  # swim goggles
        plot(cv, rect(11, y + 1, 39, y + 1), "A")
        for x in (18, 31):
            draw(cv, ellipse(x + 0.5, y + 1.5, 4, 3.4), "Q", outline="A")
            cv.set(x - 1, y, "w")
        return cv
    return cv


BEARDS = {
    1: "santa", 2: "moustache", 3: "bow_red", 4: "scarf", 5: "goatee",
    6: "collar_red", 7: "bandana", 8: "bow_pink", 9: "bell", 10: "medal",
}


def beard(n):
    cv = Canvas()
    kind = BEARDS[n]
    if kind == "santa":
        draw(cv, ellipse(25, 35, 10, 5.5) | ellipse(25, 38, 6, 4), "w", outline="M", dark="M")
        plot(cv, [(23, 32), (26, 32)], "M")
    elif kind == "moustache":
        for side in (-1, 1):
            draw(cv, ellipse(25 + side * 3.5, 31.5, 3.5, 1.6), "n")
            cv.set(25 + side * 7, 30, "n")
    elif kind in ("bow_red", "bow_pink"):
        c, cd = ("r", "R") if kind == "bow_red" else ("p", "t")
        draw(cv, tri([(25, 37.5), (18, 34), (18, 41)]), c, dark=cd)
        draw(cv, tri([(25, 37.5), (32, 34), (32, 41)]), c, dark=cd)
        draw(cv, rect(24, 36, 26, 39), c, outline="k")
    elif kind == "scarf":
        draw(cv, rect(15, 35, 35, 38), "a", light="a", dark="A")
        draw(cv, rect(29, 37, 32, 43), "a", dark="A")
        plot(cv, [(16, 36), (20, 36), (24, 36), (28, 36), (32, 36)], "w")
    elif kind == "goatee":
        draw(cv, tri([(22, 34), (28, 34), (25, 40)]), "n", dark="x")
    elif kind in ("collar_red", "bell", "medal"):
        c, cd = {"collar_red": ("r", "R"), "bell": ("a", "A"), "medal": ("j", "s")}[kind]
        draw(cv, rect(16, 36, 34, 39), c, outline=cd)
        if kind == "collar_red":
            draw(cv, ellipse(25, 40.5, 2, 2), "z", dark="f")
        elif kind == "bell":
            draw(cv, ellipse(25, 41, 2.6, 2.6), "z", light="w", dark="f")
            cv.set(25, 41, "k")
        else:
            draw(cv, ellipse(25, 41.5, 3.2, 3.2), "z", light="w", dark="f")
            cv.set(25, 41, "f")
    elif kind == "bandana":
        draw(cv, tri([(15, 35), (35, 35), (25, 42)]), "j", dark="s")
        plot(cv, [(20, 36), (25, 38), (29, 36)], "w")
    return cv


OUTFITS = {"hat": (hat, range(1, 6)), "glass": (glass, range(1, 6)), "beard": (beard, range(1, 11))}


# ------------------------------------------------------------------------------------------- writing


def write_px(name, cv, comment, trim=None):
    rows = cv.rows()
    if trim:
        x0, y0, x1, y1 = trim
        rows = [r[x0:x1 + 1] for r in rows[y0:y1 + 1]]
    used = sorted({ch for r in rows for ch in r if ch != "."})
    lines = ["# " + comment, "# Written by tools/petart/make_pet_art.py."]
    lines += ["%s %s" % (k, PALETTE[k]) for k in used]
    lines.append("---")
    lines += rows
    with open(os.path.join(OUT, name), "w") as f:
        f.write("\n".join(lines) + "\n")


def main():
    sheet = []
    anims = [
        ("pet/idle1/%d.png", "dog_idle", anim_idle, "The dog at rest"),
        ("pet/game/%d.png", "dog_game", anim_game, "The dog watching a puzzle"),
        ("pet/sad/%d.png", "dog_sad", anim_sad, "The dog sad"),
        ("pet/lay/%d.png", "dog_lay", anim_lay, "The dog lying down"),
        ("pet/box/push_%d.png", "dog_push", anim_push, "The dog pushing a box"),
        ("pet/bag_on/%d.png", "dog_bag", anim_bag_on, "The dog putting on its backpack"),
        ("pet/eat/%d.png", "dog_eat", anim_eat, "The dog eating"),
        ("pet/hungry/%d.png", "dog_hungry", anim_hungry, "The dog hungry"),
        ("pet/outbox/%d.png", "dog_outbox", anim_outbox, "The dog coming out of its box"),
        ("cat/idle/%d.png", "cat_idle", lambda: [cat(i) for i in range(4)], "The cat minding the house"),
        ("cat/push/%d.png", "cat_push", lambda: [cat(i, pushing=True) for i in range(4)], "The cat pushing a box"),
    ]
    for pattern, base, make, comment in anims:
        for i, cv in enumerate(make()):
            src = "%s_%d.px" % (base, i + 1)
            write_px(src, cv, "%s, frame %d." % (comment, i + 1))
            sheet.append("frame %s %s" % (pattern % (i + 1), src))
    for i, cv in enumerate(anim_tear()):
        src = "dog_tear_%d.px" % i
        write_px(src, cv, "The dog crying for food or water, frame %d." % i)
        sheet.append("frame hungry/tear%d.png %s" % (i, src))
    for kind, (make, numbers) in OUTFITS.items():
        for n in numbers:
            cv = make(n)
            write_px("%s_%d_idle.px" % (kind, n), cv, "Outfit %s %d on the dog at rest." % (kind, n))
            write_px("%s_%d_lay.px" % (kind, n), cv.shifted(0, LAY_DY), "Outfit %s %d on the lying dog." % (kind, n))
            sheet.append("frame %s/idle_%d.png %s_%d_idle.px" % (kind, n, kind, n))
            sheet.append("frame %s/push_%d.png %s_%d_idle.px" % (kind, n, kind, n))
            sheet.append("frame %s/lay_%d.png %s_%d_lay.px" % (kind, n, kind, n))
            x0, y0, x1, y1 = cv.bounds()
            write_px("%s_%d_store.px" % (kind, n), cv, "Shop icon of outfit %s %d." % (kind, n),
                     trim=(x0 - 1, y0 - 1, x1 + 1, y1 + 1))
            sheet.append("frame store/%s_%d.png %s_%d_store.px" % (kind, n, kind, n))
    manifest = os.path.join(OUT, "sheet.txt")
    with open(manifest) as f:
        text = f.read()
    head = text.split(MARKER)[0].rstrip("\n")
    with open(manifest, "w") as f:
        f.write(head + "\n\n" + MARKER + "\n" + "\n".join(sheet) + "\n")


if __name__ == "__main__":
    main()
