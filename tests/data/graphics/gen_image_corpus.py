#!/usr/bin/python3
"""Builds the PNG and TGA decoding corpus with independent tools (PIL, ImageMagick, netpbm) and
stores beside each file the pixels PIL decodes from it, as raw RGBA bytes (<name>.rgba), plus
manifest.txt: one line "<file> <width> <height>" per image.

Run from anywhere: /usr/bin/python3 tests/data/graphics/gen_image_corpus.py
Needs python3-pil, python3-numpy, imagemagick (/usr/bin/convert) and netpbm."""
import os
import struct
import subprocess
import sys
import zlib

import numpy as np
from PIL import Image

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "images")
CONVERT = "/usr/bin/convert"  # the real ImageMagick
W, H = 13, 7  # odd sizes: rows of every bit depth end inside a byte

rng = np.random.default_rng(20261221)


def rgba_pattern(w=W, h=H):
    a = rng.integers(0, 256, size=(h, w, 4), dtype=np.uint8)
    a[0, 0] = (255, 0, 0, 255)
    a[0, 1] = (0, 0, 0, 0)
    a[1, 0] = (255, 255, 255, 128)
    return a


def path(name):
    return os.path.join(OUT, name)


def run(*args, stdin=None, stdout=None):
    subprocess.run(args, check=True, stdin=stdin, stdout=stdout)


manifest = []


def expect(name, pixels=None):
    """Records the file with PIL's decoding (or the given RGBA array for what PIL reads differently)."""
    if pixels is None:
        im = Image.open(path(name))
        im.load()
        if im.mode in ("I;16", "I;16B", "I") and im.getbands() == ("I",):
            # 16-bit grey: PIL keeps the 16-bit samples; the 8-bit reading is their high byte.
            v = (np.array(im, dtype=np.uint32) >> 8).astype(np.uint8)
            pixels = np.dstack([v, v, v, np.full_like(v, 255)])
        else:
            pixels = np.array(im.convert("RGBA"), dtype=np.uint8)
    h, w = pixels.shape[:2]
    with open(path(name + ".rgba"), "wb") as f:
        f.write(pixels.astype(np.uint8).tobytes())
    manifest.append(f"{name} {w} {h}")


def magick_rgba(name, w, h):
    out = subprocess.run([CONVERT, path(name), "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    return np.frombuffer(out, dtype=np.uint8).reshape(h, w, 4)


def write_png(name, bits, color_type, samples, trns=None):
    """A non-interlaced PNG of the given samples (rows of ints, packed MSB first below 8 bits)."""
    h, w = samples.shape[:2]
    raw = b""
    for y in range(h):
        row = samples[y].reshape(-1)
        if bits < 8:
            packed, acc, n = bytearray(), 0, 0
            for v in row:
                acc = (acc << bits) | int(v)
                n += bits
                if n == 8:
                    packed.append(acc)
                    acc, n = 0, 0
            if n:
                packed.append(acc << (8 - n))
            raw += b"\0" + bytes(packed)
        elif bits == 16:
            raw += b"\0" + row.astype(">u2").tobytes()
        else:
            raw += b"\0" + row.astype(np.uint8).tobytes()

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, bits, color_type, 0, 0, 0))
    if trns is not None:
        png += chunk(b"tRNS", trns)
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path(name), "wb") as f:
        f.write(png)


def main():
    os.makedirs(OUT, exist_ok=True)
    for f in os.listdir(OUT):
        os.remove(path(f))

    rgba = rgba_pattern()
    rgb = rgba[:, :, :3].copy()
    grey = rgba[:, :, 0].copy()
    Image.fromarray(rgba, "RGBA").save(path("src_rgba.png"))  # ImageMagick and netpbm input
    Image.fromarray(rgb, "RGB").save(path("src_rgb.ppm"))
    Image.fromarray(grey, "L").save(path("src_grey.pgm"))

    # ---- PNG from PIL
    Image.fromarray(rgba, "RGBA").save(path("pil_rgba8.png")); expect("pil_rgba8.png")
    Image.fromarray(rgb, "RGB").save(path("pil_rgb8.png")); expect("pil_rgb8.png")
    Image.fromarray(rgb, "RGB").save(path("pil_rgb8_trns.png"), transparency=tuple(int(c) for c in rgb[2, 3]))
    expect("pil_rgb8_trns.png")
    Image.fromarray(grey, "L").save(path("pil_grey8.png")); expect("pil_grey8.png")
    Image.fromarray(grey, "L").save(path("pil_grey8_trns.png"), transparency=int(grey[3, 4]))
    expect("pil_grey8_trns.png")
    Image.fromarray(grey > 127).save(path("pil_grey1.png")); expect("pil_grey1.png")
    Image.fromarray(np.dstack([grey, rgba[:, :, 3]]), "LA").save(path("pil_greyalpha8.png"))
    expect("pil_greyalpha8.png")
    g16 = (grey.astype(np.uint16) * 257 + rng.integers(0, 256, size=grey.shape)).astype(np.uint16)
    Image.fromarray(g16, "I;16").save(path("pil_grey16.png")); expect("pil_grey16.png")
    for bits in (1, 2, 4, 8):
        n = 1 << bits
        idx = rng.integers(0, n, size=(H, W), dtype=np.uint8)
        pal = rng.integers(0, 256, size=n * 3, dtype=np.uint8).tolist()
        im = Image.fromarray(idx, "P")
        im.putpalette(pal)
        im.save(path(f"pil_pal{bits}.png"), bits=bits); expect(f"pil_pal{bits}.png")
        alphas = bytes(rng.integers(0, 256, size=max(1, n // 2), dtype=np.uint8).tolist())
        im.save(path(f"pil_pal{bits}_trns.png"), bits=bits, transparency=alphas)
        expect(f"pil_pal{bits}_trns.png")

    # ---- PNG written here chunk by chunk: transparency chunks on low-bit and 16-bit images
    for bits in (1, 2, 4):
        samples = rng.integers(0, 1 << bits, size=(H, W), dtype=np.uint8)
        samples[1, 2] = (1 << bits) - 2 if bits > 1 else 1
        write_png(f"hand_grey{bits}_trns.png", bits, 0, samples, struct.pack(">H", int(samples[1, 2])))
        # PIL keeps the transparent level of 2- and 4-bit grey unscaled while it scales the samples
        # to 8 bits, so these take ImageMagick's decoding.
        expect(f"hand_grey{bits}_trns.png", magick_rgba(f"hand_grey{bits}_trns.png", W, H))
    g16 = rng.integers(0, 65536, size=(H, W), dtype=np.uint16)
    write_png("hand_grey16_trns.png", 16, 0, g16, struct.pack(">H", int(g16[0, 0])))
    v = (g16 >> 8).astype(np.uint8)
    alpha = np.where(g16 == g16[0, 0], 0, 255).astype(np.uint8)
    expect("hand_grey16_trns.png", np.dstack([v, v, v, alpha]))
    rgb16 = rng.integers(0, 65536, size=(H, W, 3), dtype=np.uint16)
    rgb16[4, 4] = rgb16[0, 1]
    write_png("hand_rgb16_trns.png", 16, 2, rgb16, struct.pack(">HHH", *[int(c) for c in rgb16[0, 1]]))
    v = (rgb16 >> 8).astype(np.uint8)
    alpha = np.where(np.all(rgb16 == rgb16[0, 1], axis=2), 0, 255).astype(np.uint8)
    expect("hand_rgb16_trns.png", np.dstack([v, alpha]))

    # ---- PNG from ImageMagick: low-bit grey, 16-bit samples, interlacing
    for bits in (2, 4):
        run(CONVERT, path("src_grey.pgm"), "-define", f"png:bit-depth={bits}", "-define", "png:color-type=0",
            path(f"im_grey{bits}.png")); expect(f"im_grey{bits}.png")
    run(CONVERT, path("src_rgba.png"), "-depth", "16", "-define", "png:color-type=6", path("im_rgba16.png"))
    expect("im_rgba16.png")
    run(CONVERT, path("src_rgb.ppm"), "-depth", "16", "-define", "png:color-type=2", path("im_rgb16.png"))
    expect("im_rgb16.png")
    run(CONVERT, path("src_rgba.png"), "-colorspace", "Gray", "-depth", "16", "-define", "png:color-type=4",
        path("im_greyalpha16.png")); expect("im_greyalpha16.png")
    run(CONVERT, path("src_rgba.png"), "-interlace", "PNG", "-define", "png:color-type=6", path("im_rgba8_interlaced.png"))
    expect("im_rgba8_interlaced.png")
    big = rgba_pattern(37, 29)
    Image.fromarray(big, "RGBA").save(path("src_big.png"))
    run(CONVERT, path("src_big.png"), "-interlace", "PNG", "-define", "png:color-type=6", path("im_rgba8_interlaced_big.png"))
    expect("im_rgba8_interlaced_big.png")

    # ---- PNG from netpbm
    with open(path("nb_rgb8.png"), "wb") as out, open(path("src_rgb.ppm"), "rb") as src:
        run("pnmtopng", stdin=src, stdout=out)
    expect("nb_rgb8.png")
    with open(path("nb_grey8_interlaced.png"), "wb") as out, open(path("src_grey.pgm"), "rb") as src:
        run("pnmtopng", "-interlace", stdin=src, stdout=out)
    expect("nb_grey8_interlaced.png")
    with open(path("nb_pal4_interlaced.png"), "wb") as out:
        q = subprocess.run(["pnmquant", "12", path("src_rgb.ppm")], check=True, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL).stdout
        subprocess.run(["pnmtopng", "-interlace"], input=q, check=True, stdout=out, stderr=subprocess.DEVNULL)
    expect("nb_pal4_interlaced.png")

    # ---- TGA from PIL: every mode, plain and RLE, both row orders
    for mode, arr in (("RGBA", rgba), ("RGB", rgb), ("L", grey)):
        im = Image.fromarray(arr, mode)
        for rle in (False, True):
            for orient in (-1, 1):
                name = f"pil_{mode.lower()}{'_rle' if rle else ''}_{'bottomup' if orient < 0 else 'topdown'}.tga"
                kw = {"orientation": orient}
                if rle:
                    kw["compression"] = "tga_rle"
                im.save(path(name), **kw)
                expect(name)
    idx = rng.integers(0, 200, size=(H, W), dtype=np.uint8)
    im = Image.fromarray(idx, "P")
    im.putpalette(rng.integers(0, 256, size=600, dtype=np.uint8).tolist())
    im.save(path("pil_pal.tga")); expect("pil_pal.tga")
    im.save(path("pil_pal_rle.tga"), compression="tga_rle"); expect("pil_pal_rle.tga")
    # A flat image makes long repeat packets that run across rows.
    flat = np.zeros((H, W * 11, 4), dtype=np.uint8)
    flat[:, :] = (10, 20, 30, 255)
    flat[3, 5] = (200, 100, 50, 128)
    Image.fromarray(flat, "RGBA").save(path("pil_rgba_rle_runs.tga"), compression="tga_rle"); expect("pil_rgba_rle_runs.tga")

    # ---- TGA from ImageMagick and netpbm
    run(CONVERT, path("src_rgba.png"), path("im_rgba.tga")); expect("im_rgba.tga")
    run(CONVERT, path("src_rgba.png"), "-compress", "RLE", path("im_rgba_rle.tga")); expect("im_rgba_rle.tga")
    with open(path("nb_rgb.tga"), "wb") as out, open(path("src_rgb.ppm"), "rb") as src:
        run("ppmtotga", "-rgb", "-norle", stdin=src, stdout=out)
    expect("nb_rgb.tga")
    with open(path("nb_rgb_rle.tga"), "wb") as out, open(path("src_rgb.ppm"), "rb") as src:
        run("ppmtotga", "-rgb", stdin=src, stdout=out)
    expect("nb_rgb_rle.tga")
    q = subprocess.run(["pnmquant", "40", path("src_rgb.ppm")], check=True, stdout=subprocess.PIPE,
                       stderr=subprocess.DEVNULL).stdout
    for rle in (False, True):
        name = f"nb_cmap{'_rle' if rle else ''}.tga"
        with open(path(name), "wb") as out:
            subprocess.run(["ppmtotga", "-cmap"] + ([] if rle else ["-norle"]), input=q, check=True, stdout=out,
                           stderr=subprocess.DEVNULL)
        expect(name)
    with open(path("nb_mono.tga"), "wb") as out, open(path("src_grey.pgm"), "rb") as src:
        run("ppmtotga", "-mono", "-norle", stdin=src, stdout=out)
    expect("nb_mono.tga")

    # ---- TGA of 16 bits per pixel and one with a long image ID, written here byte by byte. PIL
    # widens 5-bit channels differently and drops the attribute bit, so the expected pixels follow
    # the format's own table: channel << 3, alpha 128 with bit 15, else 0.
    words = rng.integers(0, 65536, size=(H, W), dtype=np.uint32)
    words[0, 0], words[0, 1] = 0x7FFF, 0xFFFF
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, W, H, 16, 0x20)
    with open(path("hand_16bit_topdown.tga"), "wb") as f:
        f.write(header + words.astype("<u2").tobytes())
    exp = np.dstack([(words & 31) << 3, ((words >> 5) & 31) << 3, ((words >> 10) & 31) << 3,
                     np.where(words & 0x8000, 128, 0)]).astype(np.uint8)
    expect("hand_16bit_topdown.tga", exp[:, :, [2, 1, 0, 3]])
    ident = bytes(range(200))
    header = struct.pack("<BBBHHBHHHHBB", len(ident), 0, 2, 0, 0, 0, 0, 0, W, H, 32, 0x08)
    bgra = rgba[:, :, [2, 1, 0, 3]]
    with open(path("hand_id200_bottomup.tga"), "wb") as f:
        f.write(header + ident + bgra[::-1].tobytes())
    expect("hand_id200_bottomup.tga")

    for f in ("src_rgba.png", "src_rgb.ppm", "src_grey.pgm", "src_big.png"):
        os.remove(path(f))
    with open(path("manifest.txt"), "w") as f:
        f.write("\n".join(manifest) + "\n")
    print(f"{len(manifest)} images")


if __name__ == "__main__":
    sys.exit(main())
