#!/usr/bin/env python3
"""Draws every animation of the pet sheet as rows of frames (and the dog wearing each outfit) into one PNG,
to look at the art in motion order: python3 tools/petart/preview.py OUT.png [SCALE]"""
import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(__file__))
import make_pet_art as art  # noqa: E402


def hex_rgb(c):
    return int(c[1:3], 16), int(c[3:5], 16), int(c[5:7], 16)


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 3:(y + 1) * w * 3]) for y in range(h))

    def chunk(t, d):
        c = struct.pack(">I", len(d)) + t + d
        return c + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    out = sys.argv[1]
    scale = int(sys.argv[2]) if len(sys.argv) > 2 else 4
    rows = [art.anim_idle(), art.anim_game(), art.anim_sad(), art.anim_lay(), art.anim_push(), art.anim_bag_on(),
            art.anim_eat(), art.anim_hungry(), [art.cat(i) for i in range(4)], [art.cat(i, True) for i in range(4)]]
    ob = art.anim_outbox()
    rows += [ob[:12], ob[12:]]
    # the dog at rest wearing each outfit, frame 1 and 2 (bobbing), and lying
    idle = art.anim_idle()
    lay = art.anim_lay()
    worn = []
    for kind, (make, numbers) in art.OUTFITS.items():
        for n in numbers:
            item = make(n)
            for base, it in ((idle[0], item), (idle[1], item.shifted(0, 1)), (lay[0], item.shifted(0, art.LAY_DY))):
                cv = art.Canvas()
                cv.px = dict(base.px)
                cv.px.update(it.px)
                worn.append(cv)
    for i in range(0, len(worn), 12):
        rows.append(worn[i:i + 12])
    cols = max(len(r) for r in rows)
    fw, fh = art.W * scale + 4, art.H * scale + 4
    w, h = cols * fw, len(rows) * fh
    pix = bytearray([0xD5, 0xE1, 0xF3] * (w * h))
    for ri, r in enumerate(rows):
        for ci, cv in enumerate(r):
            for (x, y), c in cv.px.items():
                rgb = hex_rgb(art.PALETTE[c])
                for sy in range(scale):
                    for sx in range(scale):
                        X, Y = ci * fw + 2 + x * scale + sx, ri * fh + 2 + y * scale + sy
                        pix[(Y * w + X) * 3:(Y * w + X) * 3 + 3] = bytes(rgb)
    png(out, w, h, pix)


if __name__ == "__main__":
    main()
