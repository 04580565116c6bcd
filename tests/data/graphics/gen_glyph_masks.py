#!/usr/bin/python3
"""Writes dejavu_glyphs.txt: PIL's FreeType rendering of single characters (hinted, 8-bit
anti-aliased, at 72 dpi so that a size is pixels), cropped to the covered pixels: one line
"<file> <size> <code> <width> <height> <hex bytes row by row>" (width 0 for a blank).
Run: /usr/bin/python3 tests/data/graphics/gen_glyph_masks.py"""
import os

from PIL import ImageFont

FOLDER = "/usr/share/fonts/truetype/dejavu"
HERE = os.path.dirname(os.path.abspath(__file__))

lines = []
for name, size in (("DejaVuSans.ttf", 12), ("DejaVuSerif-Italic.ttf", 17), ("DejaVuSansMono-Bold.ttf", 9)):
    font = ImageFont.truetype(os.path.join(FOLDER, name), size, layout_engine=ImageFont.Layout.BASIC)
    for ch in "AgW&@é€ ":
        im = font.getmask(ch, mode="L")
        w, h = im.size
        data = bytes(im)
        rows = [data[y * w:(y + 1) * w] for y in range(h)]
        ys = [y for y in range(h) if any(rows[y])]
        xs = [x for x in range(w) if any(rows[y][x] for y in range(h))]
        if not ys:
            lines.append(f"{name} {size} {ord(ch)} 0 0 -")
            continue
        crop = b"".join(rows[y][xs[0]:xs[-1] + 1] for y in range(ys[0], ys[-1] + 1))
        lines.append(f"{name} {size} {ord(ch)} {xs[-1] - xs[0] + 1} {ys[-1] - ys[0] + 1} {crop.hex()}")
with open(os.path.join(HERE, "dejavu_glyphs.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
