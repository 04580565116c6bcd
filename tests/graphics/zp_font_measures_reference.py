#!/usr/bin/env python3
"""Line measures of ZpFont against FreeType's own metrics (freetype-py) for the same font file.

Computes the expected text widths, fit counts and indices at x from the glyph advances FreeType
reports, writes them as a table and lets the test program check each line of it."""
import os
import subprocess
import sys
import tempfile

try:
    import freetype
except ImportError:  # an interpreter other than the system's: Debian's python3-freetype lives here
    sys.path.append("/usr/lib/python3/dist-packages")
    import freetype

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
TEXTS = ["Hello world", "The quick brown fox jumps", "a\tb  c", "ab\ncd ef", "x\x01y", "WWW iii WWW",
         "\u00e9t\u00e9 \u00e0 Z\u00fcrich", ""]


def advances(face, text, spacing):
    out = []
    for c in text:
        if ord(c) < 32 and c != "\t":
            out.append(0)
            continue
        face.load_char(c, freetype.FT_LOAD_RENDER)
        out.append(face.glyph.advance.x // 64 + spacing)
    return out


def fit_count(text, adv, width):
    x = 0
    candidate = None
    i = 0
    while i < len(text):
        c = text[i]
        if ord(c) <= 32:
            candidate = (i + 1, x)
            if c == "\n":
                i += 1
                return candidate if i < len(text) else (i, x)
            if ord(c) < 32 and c != "\t":
                i += 1
                continue
        if x + adv[i] > width:
            return candidate if candidate is not None else (i, x)
        x += adv[i]
        i += 1
    return i, x


def index_at_x(text, adv, x):
    walked = 0
    for i, c in enumerate(text):
        if c == "\n" or walked + adv[i] > x:
            return i, walked
        walked += adv[i]
    return len(text), walked


def main(program):
    face = freetype.Face(FONT)
    rows = []
    for size in (9, 13, 20):
        face.set_char_size(size * 64, size * 64, 72, 72)
        for spacing in (0, 1):
            for text in TEXTS:
                adv = advances(face, text, spacing)
                codes = ",".join(str(ord(c)) for c in text) or "-"
                rows.append(f"width {size} {spacing} {codes} 0 {sum(adv)} 0")
                for limit in (0, 5, 17, 40, 90, 1000):
                    n, used = fit_count(text, adv, limit)
                    rows.append(f"fit {size} {spacing} {codes} {limit} {n} {used}")
                    n, used = index_at_x(text, adv, limit)
                    rows.append(f"index {size} {spacing} {codes} {limit} {n} {used}")
    with tempfile.TemporaryDirectory() as folder:
        table = os.path.join(folder, "measures.txt")
        with open(table, "w") as f:
            f.write("\n".join(rows) + "\n")
        env = dict(os.environ, ZP_FONT_MEASURES=table, ZP_FONT_MEASURES_FONT=FONT)
        return subprocess.run([program, "--gtest_filter=ZpFontMeasures.*"], env=env).returncode


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
