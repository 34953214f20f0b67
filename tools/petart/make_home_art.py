#!/usr/bin/env python3
"""Writes the SVG sources of the dog's home: the house items ("bg/%s_%d.png", loose images in
assets/images) and their shop icons ("store/%s_%d.png" in the res/pet2 sheet, the same drawing scaled to
fit the shop tile). Run it after changing an item: python3 tools/petart/make_home_art.py"""
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets")
IMAGES = os.path.join(ROOT, "images")
PET2 = os.path.join(ROOT, "sheets", "pet2")
MARKER = "# Written by tools/petart/make_home_art.py from here on."
ICON = 110
# The meadow's hills reach no lower than y = 60: the rows below EDGE are opaque, so the home draws them as
# one opaque picture ("bg/ground_N.png") and only the see-through strip above as a blended one
# ("bg/ground_N_edge.png"), both cut from the same drawing.
EDGE = 64
# The house's wall holds a rectangle of wholly opaque pixels (left, top, right, bottom in the drawing):
# the home draws it as an opaque picture ("bg/house_N_body.png") and the rest as four see-through ones
# around it ("_top" and "_bottom" the whole width, "_left" and "_right" between them), all cut from the
# same drawing; the whole drawing stays for whatever shows the item in one piece. The home shows the
# world scaled, so a pixel beside a cut samples the pixel across it: every cut runs where the colour does
# not change across it, at least two pixels clear of any edge that is not at right angles to it (below
# the roof, above the shadow and the trim's rounded corners, inside the wall's sides). The pool's
# nested ellipses leave no such rectangle worth cutting.
BODIES = {"house": (43, 160, 277, 285)}
# The see-through pictures the home shows whole (and the house's roof and foot) have their largest opaque
# rectangle measured by the resource build ("bg/NAME.png.rect"): the home draws it without blending, so
# the world under it is left out. Floors are tiles too small for it to pay.
OPAQUE_RECT = " opaque-rect=1"


def sky(n):
    top, bottom, cloud, extra = [("#7CC4FF", "#D9F1FF", "#FFFFFF", ""),
                                 ("#FF9E7A", "#FFE6B8", "#FFF4F0",
                                  '<circle cx="780" cy="760" r="90" fill="#FFD36E"/>')][n - 1]
    clouds = "".join('<g fill="%s"><ellipse cx="%d" cy="%d" rx="%d" ry="%d"/><ellipse cx="%d" cy="%d" rx="%d" ry="%d"/>'
                     '<ellipse cx="%d" cy="%d" rx="%d" ry="%d"/></g>' % (cloud, x, y, 70 * s, 34 * s, x - 60 * s, y + 12 * s,
                                                                         50 * s, 26 * s, x + 64 * s, y + 14 * s, 48 * s, 24 * s)
                     for x, y, s in ((240, 360, 1), (720, 250, 1.3), (520, 620, 0.8), (130, 820, 0.7)))
    body = ('<defs><linearGradient id="g" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="%s"/>'
            '<stop offset="1" stop-color="%s"/></linearGradient></defs><rect width="1000" height="1100" fill="url(#g)"/>%s%s'
            % (top, bottom, extra, clouds))
    return 1000, 1100, body


def ground(n):
    grass, dark, detail = [("#8BD46A", "#6BB84E", "grass"), ("#F4DC9C", "#E3C27A", "sand"),
                           ("#F2F7FF", "#D3E1F5", "snow"), ("#9EDB7A", "#7CC25E", "flowers")][n - 1]
    hills = '<path d="M0 60 Q250 0 500 40 T1000 30 V900 H0 Z" fill="%s"/>' % dark
    top = '<path d="M0 90 Q260 30 520 80 T1000 70 V900 H0 Z" fill="%s"/>' % grass
    bits = ""
    if detail == "grass":
        bits = "".join('<path d="M%d %d l8 -22 l8 22 z" fill="%s"/>' % (x, y, dark)
                       for x, y in ((80, 300), (260, 420), (700, 340), (880, 480), (420, 560), (140, 600)))
    elif detail == "sand":
        bits = "".join('<ellipse cx="%d" cy="%d" rx="14" ry="7" fill="#FFFFFF" fill-opacity="0.6"/>' % (x, y)
                       for x, y in ((120, 320), (640, 400), (860, 560), (300, 600)))
        bits += '<path d="M860 300 l20 -12 l20 12 l-8 20 h-24 z" fill="#FF8FB2"/>'
    elif detail == "snow":
        bits = "".join('<circle cx="%d" cy="%d" r="9" fill="#FFFFFF"/>' % (x, y)
                       for x, y in ((90, 280), (330, 380), (610, 300), (860, 420), (500, 560), (170, 520)))
    else:
        for i, (x, y) in enumerate(((90, 300), (250, 400), (690, 330), (880, 470), (430, 580), (150, 590), (600, 520))):
            c = ["#FF8FB2", "#FFD23F", "#FFFFFF", "#B08CFF"][i % 4]
            bits += ('<g transform="translate(%d %d)"><circle r="9" cx="-9" fill="%s"/><circle r="9" cx="9" fill="%s"/>'
                     '<circle r="9" cy="-9" fill="%s"/><circle r="9" cy="9" fill="%s"/><circle r="7" fill="#FFB300"/></g>'
                     % (x, y, c, c, c, c))
    return 1000, 900, hills + top + bits


def house(n):
    roof, wall, trim = [("#E8505B", "#F6C58A", "#B8323E"), ("#4F9BE8", "#FFF1D6", "#336FB0"),
                        ("#9AA3B5", "#D8DDE8", "#6E778A")][n - 1]
    body = ('<ellipse cx="160" cy="300" rx="140" ry="14" fill="#1B2A4A" fill-opacity="0.12"/>'
            '<rect x="40" y="130" width="240" height="170" rx="10" fill="%s"/>'
            '<rect x="40" y="280" width="240" height="20" fill="%s" fill-opacity="0.35"/>'
            '<path d="M110 300 V220 A50 50 0 0 1 210 220 V300 Z" fill="#5A3A2A"/>'
            '<path d="M16 150 L160 30 L304 150 Z" fill="%s" stroke="%s" stroke-width="10" stroke-linejoin="round"/>'
            '<rect x="124" y="150" width="72" height="26" rx="8" fill="#FFFFFF"/>' % (wall, trim, roof, trim))
    if n == 3:
        body += "".join('<rect x="%d" y="12" width="28" height="36" fill="%s"/>' % (x, roof) for x in (60, 232))
    return 320, 320, body


def rug(n):
    c1, c2 = [("#FF8FB2", "#FFFFFF"), ("#6FB6FF", "#FFE08A"), ("#9EDB7A", "#FFFFFF"), ("#B08CFF", "#FFD6F0")][n - 1]
    return 220, 90, ('<ellipse cx="110" cy="45" rx="106" ry="40" fill="%s"/>'
                     '<ellipse cx="110" cy="45" rx="80" ry="27" fill="none" stroke="%s" stroke-width="8" stroke-dasharray="14 10"/>'
                     % (c1, c2))


def pool(n):
    return 340, 170, ('<ellipse cx="170" cy="100" rx="166" ry="66" fill="#FF8FB2"/>'
                      '<ellipse cx="170" cy="92" rx="166" ry="62" fill="#FFB3CB"/>'
                      '<ellipse cx="170" cy="94" rx="140" ry="46" fill="#6FD0FF"/>'
                      '<ellipse cx="130" cy="84" rx="44" ry="10" fill="#FFFFFF" fill-opacity="0.6"/>'
                      '<circle cx="230" cy="92" r="16" fill="#FFD23F"/><circle cx="242" cy="84" r="8" fill="#FFD23F"/>')


def floor(n):
    a, b = [("#E7B77F", "#D49B5E"), ("#FFFFFF", "#DCE6F5"), ("#B7E0F5", "#93CBE8"), ("#F7D4DE", "#EDB5C6"),
            ("#D8C8F0", "#C2ADE6")][n - 1]
    w, h = 354, 489
    if n == 1:
        body = "".join('<rect x="0" y="%d" width="354" height="61" fill="%s"/><rect x="%d" y="%d" width="4" height="61" fill="%s"/>'
                       % (y, a if i % 2 else b, (i * 97) % 354, y, b) for i, y in enumerate(range(0, 489, 61)))
    else:
        s = 59
        body = "".join('<rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x * s, y * s, s, s, a if (x + y) % 2 else b)
                       for x in range(7) for y in range(9))
    return w, h, body


def center(n):
    flags = "".join('<path d="M%d %d l28 0 l-14 40 z" fill="%s"/>' % (40 + i * 52, 40 + int(((i - 6) ** 2) * 0.9),
                                                                   ["#FF6F9A", "#FFD23F", "#6FB6FF", "#9EDB7A"][i % 4])
                    for i in range(13))
    return 720, 120, '<path d="M20 20 Q360 110 700 20" fill="none" stroke="#FFFFFF" stroke-width="5"/>' + flags


def left(n):
    if n == 1:  # flower pot
        body = ('<path d="M40 130 H120 L108 196 H52 Z" fill="#E0744C"/><rect x="34" y="122" width="92" height="18" rx="6" fill="#F08A60"/>'
                '<path d="M80 122 V60" stroke="#6BB84E" stroke-width="8"/><ellipse cx="62" cy="92" rx="18" ry="9" fill="#6BB84E"/>'
                '<circle cx="80" cy="46" r="24" fill="#FF8FB2"/><circle cx="80" cy="46" r="10" fill="#FFD23F"/>')
    elif n == 2:  # round bush
        body = ('<circle cx="80" cy="120" r="70" fill="#6BB84E"/><circle cx="50" cy="100" r="40" fill="#8BD46A"/>'
                '<circle cx="60" cy="150" r="8" fill="#E8505B"/><circle cx="110" cy="110" r="8" fill="#E8505B"/>'
                '<circle cx="96" cy="160" r="8" fill="#E8505B"/>')
    elif n == 3:  # lamp post
        body = ('<rect x="72" y="50" width="16" height="146" rx="6" fill="#4A5870"/><rect x="54" y="186" width="52" height="12" rx="5" fill="#4A5870"/>'
                '<circle cx="80" cy="40" r="30" fill="#FFE58A"/><circle cx="80" cy="40" r="18" fill="#FFF7D1"/>')
    elif n == 4:  # mailbox
        body = ('<rect x="74" y="100" width="12" height="96" fill="#8A5A3C"/><path d="M30 60 H110 V110 H30 Z" fill="#4F9BE8"/>'
                '<path d="M30 60 A40 30 0 0 1 110 60" fill="#4F9BE8"/><rect x="112" y="50" width="8" height="40" fill="#E8505B"/>'
                '<rect x="50" y="82" width="40" height="6" rx="3" fill="#FFFFFF"/>')
    else:  # sunflower
        petals = "".join('<ellipse cx="80" cy="22" rx="10" ry="20" fill="#FFD23F" transform="rotate(%d 80 52)"/>' % a
                         for a in range(0, 360, 36))
        body = ('<path d="M80 80 V196" stroke="#6BB84E" stroke-width="8"/><ellipse cx="100" cy="140" rx="20" ry="9" fill="#6BB84E"/>'
                + petals + '<circle cx="80" cy="52" r="18" fill="#8A5A3C"/>')
    return 160, 200, body


def right(n):
    if n == 1:  # beach ball
        body = ('<circle cx="70" cy="80" r="60" fill="#FFFFFF"/><path d="M70 20 A60 60 0 0 1 130 80 L70 80 Z" fill="#E8505B"/>'
                '<path d="M70 80 L10 80 A60 60 0 0 0 70 140 Z" fill="#4F9BE8"/><circle cx="70" cy="80" r="10" fill="#FFD23F"/>')
    elif n == 2:  # bone toy
        body = ('<rect x="30" y="70" width="80" height="22" rx="11" fill="#FFF4E0"/>'
                + "".join('<circle cx="%d" cy="%d" r="14" fill="#FFF4E0"/>' % (x, y) for x in (28, 112) for y in (68, 94)))
    elif n == 3:  # hydrant
        body = ('<rect x="40" y="40" width="60" height="100" rx="14" fill="#E8505B"/><rect x="30" y="130" width="80" height="14" rx="5" fill="#B8323E"/>'
                '<rect x="24" y="70" width="92" height="20" rx="8" fill="#B8323E"/><circle cx="70" cy="36" r="16" fill="#B8323E"/>')
    elif n == 4:  # teddy
        body = ('<circle cx="70" cy="100" r="40" fill="#C98A4B"/><circle cx="70" cy="50" r="30" fill="#C98A4B"/>'
                '<circle cx="46" cy="26" r="12" fill="#C98A4B"/><circle cx="94" cy="26" r="12" fill="#C98A4B"/>'
                '<ellipse cx="70" cy="60" rx="12" ry="9" fill="#F0C890"/><circle cx="60" cy="46" r="4" fill="#3A2620"/>'
                '<circle cx="80" cy="46" r="4" fill="#3A2620"/><circle cx="70" cy="57" r="4" fill="#3A2620"/>')
    else:  # water bowl with a fish toy
        body = ('<path d="M14 90 H126 Q120 140 70 140 Q20 140 14 90 Z" fill="#4F9BE8"/><ellipse cx="70" cy="90" rx="56" ry="12" fill="#6FD0FF"/>'
                '<path d="M50 60 Q70 40 90 60 Q70 80 50 60 Z M90 60 L104 50 V70 Z" fill="#FF9F2E"/>')
    return 140, 150, body


ITEMS = [("sky", sky, 2), ("ground", ground, 4), ("rug", rug, 4), ("house", house, 3), ("pool", pool, 1),
         ("floor", floor, 5), ("center", center, 1), ("left", left, 5), ("right", right, 5)]


def svg(w, h, body, comment, cut=False):
    # A drawing that is cut takes the part it shows as parameters: `left`, `top`, `cols` and `rows` of the
    # drawing.
    box = "{{left}} {{top}} {{cols}} {{rows}}" if cut else "0 0 %d %d" % (w, h)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="{{w}}" height="{{h}}" viewBox="%s">\n'
            '  <!-- %s Written by tools/petart/make_home_art.py. -->\n  %s\n</svg>\n' % (box, comment, body))


def rewrite(manifest, lines):
    with open(manifest) as f:
        text = f.read()
    head = text.split(MARKER)[0].rstrip("\n")
    with open(manifest, "w") as f:
        f.write(head + "\n\n" + MARKER + "\n" + "\n".join(lines) + "\n")


def main():
    images, frames = [], []
    for kind, make, count in ITEMS:
        for n in range(1, count + 1):
            w, h, body = make(n)
            name = "home_%s_%d.svg" % (kind, n)
            cut = kind == "ground" or kind in BODIES
            text = svg(w, h, body, "House item %s %d." % (kind, n), cut)
            for folder in (IMAGES, PET2):
                with open(os.path.join(folder, name), "w") as f:
                    f.write(text)
            part = "image bg/%s_%d%s.png " + name + " w=%d h=%d left=%d top=%d cols=%d rows=%d"
            whole = " left=0 top=0 cols=%d rows=%d" % (w, h) if cut else ""
            if kind == "ground":
                images.append(part % (kind, n, "", w, h - EDGE, 0, EDGE, w, h - EDGE))
                images.append(part % (kind, n, "_edge", w, EDGE, 0, 0, w, EDGE))
            elif cut:
                l, t, r, b = BODIES[kind]
                images.append(part % (kind, n, "", w, h, 0, 0, w, h))
                for suffix, x, y, x2, y2 in (("_body", l, t, r, b), ("_top", 0, 0, w, t), ("_bottom", 0, b, w, h),
                                             ("_left", 0, t, l, b), ("_right", r, t, w, b)):
                    line = part % (kind, n, suffix, x2 - x, y2 - y, x, y, x2 - x, y2 - y)
                    images.append(line + (OPAQUE_RECT if suffix in ("_top", "_bottom") else ""))
            else:
                images.append("image bg/%s_%d.png %s w=%d h=%d%s" % (kind, n, name, w, h,
                                                                    "" if kind == "floor" else OPAQUE_RECT))
            s = min(ICON / w, ICON / h)
            frames.append("frame store/%s_%d.png %s w=%d h=%d%s" % (kind, n, name, max(1, round(w * s)), max(1, round(h * s)), whole))
    rewrite(os.path.join(IMAGES, "images.txt"), images)
    rewrite(os.path.join(PET2, "sheet.txt"), frames)


if __name__ == "__main__":
    main()
