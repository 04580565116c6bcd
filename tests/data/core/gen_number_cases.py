#!/usr/bin/env python3
"""Writes number_cases.txt: reference conversions between doubles and text from Python's correctly
rounded formatting and parsing, for ZpString::FromDouble and ZpString::ToDouble.

Lines:
  F <double as 16 hex digits of its bits> <decimals> <"%.*f" text>
  P <decimal text> <double as 16 hex digits of its bits>
"""
import os
import random
import struct


def bits(x):
    return struct.unpack("<Q", struct.pack("<d", x))[0]


rng = random.Random(20261221)
values = [0.0, -0.0, 0.5, 1.5, 2.5, 0.125, 0.375, -0.125, 1e-20, 123456789.0, 1e21, 1e300, 5e-324,
          2.2250738585072014e-308, 1.7976931348623157e308, 0.1, 0.7, 1 / 3, -2 / 3, 9.995, 1.005, 99.5]
for _ in range(300):
    exponent = rng.uniform(-12, 22)
    v = (10 ** exponent) * rng.choice([1, -1])
    values.append(v)
for _ in range(100):
    values.append(struct.unpack("<d", struct.pack("<Q", rng.getrandbits(63)))[0])

lines = []
for v in values:
    for decimals in (0, 1, 2, 4, 6, 17, 30):
        if abs(v) > 1e200 and decimals > 6:
            continue
        lines.append("F %016X %d %s\n" % (bits(v), decimals, "%.*f" % (decimals, v)))

texts = ["0", "-0", "1", "3.5", "-2.25e2", "1e-5", "123456789012345678901234567890", "0.000001234",
         "4.9406564584124654e-324", "2.2250738585072011e-308", "1.7976931348623157e308", "0.1", "9007199254740993",
         "1.00000000000000011102230246251565404236316680908203125", "7e-10", "5E+3", "000123.4500"]
for _ in range(200):
    v = struct.unpack("<d", struct.pack("<Q", rng.getrandbits(63)))[0]
    texts.append(repr(v))
    texts.append("%.20e" % v)
for _ in range(100):
    texts.append("%.*f" % (rng.randint(0, 12), rng.uniform(-1e6, 1e6)))
for t in texts:
    lines.append("P %s %016X\n" % (t, bits(float(t))))

here = os.path.dirname(os.path.abspath(__file__))
with open(os.path.join(here, "number_cases.txt"), "w", encoding="ascii", newline="\n") as out:
    out.writelines(lines)
print(len(lines), "cases")
