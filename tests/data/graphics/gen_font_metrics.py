#!/usr/bin/python3
"""Writes dejavu_metrics.txt: PIL's FreeType metrics of DejaVu faces at pixel sizes, one line
"<file> <size> <ascent> <descent> <advance of 'M'> <advance of ' '>" (PIL sizes a face at 72 dpi,
so a size of n points is n pixels). Run: /usr/bin/python3 tests/data/graphics/gen_font_metrics.py"""
import os

from PIL import ImageFont

FOLDER = "/usr/share/fonts/truetype/dejavu"
HERE = os.path.dirname(os.path.abspath(__file__))

lines = []
for name in ("DejaVuSans.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSansMono.ttf"):
    for size in (8, 9, 10, 11, 12, 13, 16, 20, 27):
        font = ImageFont.truetype(os.path.join(FOLDER, name), size, layout_engine=ImageFont.Layout.BASIC)
        ascent, descent = font.getmetrics()
        lines.append(f"{name} {size} {ascent} {descent} {int(font.getlength('M'))} {int(font.getlength(' '))}")
with open(os.path.join(HERE, "dejavu_metrics.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
