#!/usr/bin/env python3
"""Writes the pixel-grid sources of the first-run story into assets/sheets/pet: the cardboard box cut into
three pieces (each normal and selected), the box's grey outline, and the pressing hand of the NEXT button.

The box is the dog's own box (the colours of its coming-out animation), opened with both flaps up. It is
drawn once on a 28 x 24 grid whose centre is the outline's centre; each piece is cut out of it with its
bounding box, so a piece's frame centre lies where the screen puts it relative to the outline (the pieces
are drawn at scale 15):

    piece 1 (index 0): the upper right with the right flap, centre (7, 6.5) pixels from the outline's
    piece 2 (index 1): the lower right with a notch into the left part, centre (4, -4)
    piece 3 (index 2): the left part with the left flap and a tab into piece 2, centre (-5.5, 1)

    python3 tools/petart/make_tutorial_art.py && cmake --build build --target contact_sheet
"""
import os

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "sheets", "pet")

W, H = 28, 24  # the grid: x from -14 to 13, y from -12 to 11 (y up)

BOX = {
    "k": "#4A2E22",  # outline
    "o": "#D9A066",  # cardboard
    "O": "#B07A44",  # cardboard shade
    "u": "#F0C890",  # cardboard light
    "y": "#F6E7C8",  # tape
    "e": "#9C5A33",  # flap inside
    "E": "#C08550",  # flap inside light
    "b": "#8A5530",  # the paw stamp
}


def lighten(hex_colour, f):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    r, g, b = (round(c + (255 - c) * f) for c in (r, g, b))
    return "#%02X%02X%02X" % (r, g, b)


def cells():
    """Every cell of the box: (x, y) -> (piece, colour key)."""
    out = {}
    # The flaps lean outwards as they rise from the body's top edge.
    for y in range(3, 11):  # left flap, rows 3..10
        s = (y - 3) * 3 // 7
        for x in range(-10 - s, -2 - s + 1):
            out[(x, y)] = (2, "e")
    for y in range(3, 12):  # right flap, rows 3..11
        s = (y - 3) // 2
        for x in range(1 + s, 9 + s + 1):
            out[(x, y)] = (0, "e")
    # The body: x -10..9, y -9..2.
    for y in range(-9, 3):
        for x in range(-10, 10):
            if y >= 1:
                piece = 0 if x >= 0 else 2
            else:
                piece = 1 if x >= 0 else 2
            if x in (-2, -1) and y <= -6:
                piece = 1  # the lower right's notch
            if x in (0, 1) and -4 <= y <= -2:
                piece = 2  # the left part's tab
            colour = "o"
            if x == -9:
                colour = "u"
            if x == 8 or y == -8:
                colour = "O"
            if x in (-1, 0) and y >= -2:
                colour = "y"  # the tape over the middle
            out[(x, y)] = (piece, colour)
    # A paw stamp on the lower right.
    for x, y in [(4, -5), (5, -5), (4, -6), (5, -6), (3, -3), (5, -3), (6, -4), (2, -4)]:
        out[(x, y)] = (1, "b")
    # The flaps' light edges just under their tops.
    for (x, y), (piece, colour) in list(out.items()):
        if colour == "e" and (x, y + 1) in out and (x, y + 2) not in out:
            out[(x, y)] = (piece, "E")
    # The outline: every cell with a side to the outside.
    outlined = {}
    for (x, y), (piece, colour) in out.items():
        edge = any((x + dx, y + dy) not in out for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        if (x, y) in out and out[(x, y)][1] not in ("e", "E") and y == 2:
            edge = True  # the body's top edge
        outlined[(x, y)] = (piece, "k" if edge else colour)
    return outlined


def bbox(points):
    xs = [x for x, _ in points]
    ys = [y for _, y in points]
    return min(xs), max(xs), min(ys), max(ys)


def write(name, comment, palette, grid):
    """grid: (x, y) -> key over the rectangle x0..x1, y0..y1 (y up)."""
    x0, x1, y0, y1 = grid["__box__"]
    used = sorted({v for k, v in grid.items() if k != "__box__"})
    with open(os.path.join(OUT, name), "w") as f:
        f.write("# %s\n# Written by tools/petart/make_tutorial_art.py.\n" % comment)
        for key in used:
            f.write("%s %s\n" % (key, palette[key]))
        f.write("---\n")
        for y in range(y1, y0 - 1, -1):
            f.write("".join(grid.get((x, y), ".") for x in range(x0, x1 + 1)) + "\n")


def main():
    box = cells()
    names = {0: "upper right", 1: "lower right", 2: "left part"}
    for piece in range(3):
        mine = {p: c for p, (i, c) in box.items() if i == piece}
        x0, x1, y0, y1 = bbox(mine.keys())
        centre = ((x0 + x1 + 1) / 2, (y0 + y1 + 1) / 2)
        print("piece %d: %d x %d, centre %s" % (piece, x1 - x0 + 1, y1 - y0 + 1, centre))
        grid = dict(mine)
        grid["__box__"] = (x0, x1, y0, y1)
        write("box%d_nor.px" % (piece + 1), "The tutorial box, %s." % names[piece], BOX, grid)
        # Selected: lifted into the light.
        light = {k: lighten(v, 0.35) for k, v in BOX.items()}
        light["k"] = "#7A4A2E"
        write("box%d_click.px" % (piece + 1), "The tutorial box, %s, selected." % names[piece], light, grid)

    # The grey outline: the silhouette with the seams between the pieces, on the whole grid.
    grey = {"g": "#D5DDEC", "s": "#A9B6CF"}
    grid = {}
    for (x, y), (piece, colour) in box.items():
        seam = colour == "k" or any(
            (x + dx, y + dy) in box and box[(x + dx, y + dy)][0] < piece
            for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        grid[(x, y)] = "s" if seam else "g"
    grid["__box__"] = (-W // 2, W // 2 - 1, -H // 2, H // 2 - 1)
    write("box_gray.px", "Where the tutorial box's pieces go.", grey, grid)

    # The hand over the NEXT button: a white glove pointing down, pressing in four frames.
    hand = [
        "....kkk.......",
        "...kwwwk......",
        "...kwwwk......",
        "...kwwwkkk....",
        "...kwwwkwwkkk.",
        "..kkwwwkwwkwwk",
        ".kwkwwwkwwkwwk",
        ".kwwwwwwwwwwwk",
        ".kwwwwwwwwwwwk",
        ".kwwwwwwwwwwsk",
        "..kwwwwwwwwwsk",
        "..kswwwwwwwssk",
        "...kssssssssk.",
        "....kkkkkkkk..",
    ]
    hand = list(reversed(hand))  # the glove points down
    palette = {"k": "#3B4D72", "w": "#FFFFFF", "s": "#D9E3F3"}
    for frame, drop in enumerate((0, 1, 2, 1)):
        grid = {}
        for row, line in enumerate(hand):
            for col, ch in enumerate(line):
                if ch != ".":
                    grid[(col, 16 - row - drop)] = ch
        grid["__box__"] = (0, 13, 0, 16)
        write("hand_%d.px" % (frame + 1), "The pressing hand, frame %d." % (frame + 1), palette, grid)


if __name__ == "__main__":
    main()
