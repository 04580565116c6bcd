#!/usr/bin/env python3
"""Expected recolouring toward a main colour, computed with colorsys (HSV with hue on 0..1, scaled
to 0..255 only to compare): writes recolor.txt, one case per line:
colour main amount colorizewithsaturation -> expected (hex RRGGBBAA)."""
import colorsys
import random

random.seed(17)
colours = ["808080FF", "FFFFFFFF", "000000FF", "1B1D21FF", "353A42FF", "E6E8EBFF", "3FA9F5FF", "C04000FF"]
mains = ["FF0000FF", "3FA9F5FF", "5CC25CFF", "F2B53A80", "272A30FF"]
colours += ["%06X%02X" % (random.randrange(1 << 24), random.randrange(256)) for _ in range(12)]


def rgb(text):
    v = int(text, 16)
    return (v >> 24 & 255, v >> 16 & 255, v >> 8 & 255, v & 255)


with open(__file__.replace("gen_recolor.py", "recolor.txt"), "w") as out:
    for main in mains:
        for colour in colours:
            for amount in (255, 128):
                for saturation in (1, 0):
                    r, g, b, a = rgb(colour)
                    mr, mg, mb, ma = rgb(main)
                    weight = ((ma + 1) * amount) >> 8
                    h, s, v = colorsys.rgb_to_hsv(r / 255, g / 255, b / 255)
                    mh, ms, _ = colorsys.rgb_to_hsv(mr / 255, mg / 255, mb / 255)
                    nr, ng, nb = colorsys.hsv_to_rgb(mh, ms if saturation else s, v)
                    mixed = [int((round(n * 255) * weight + o * (255 - weight)) // 256)
                             for n, o in ((nr, r), (ng, g), (nb, b))]
                    out.write("%s %s %d %d %02X%02X%02X%02X\n" % (colour, main, amount, saturation,
                                                                   mixed[0], mixed[1], mixed[2], a))
