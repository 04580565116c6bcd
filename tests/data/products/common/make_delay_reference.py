#!/usr/bin/python3
"""Reference values for the delay lines, computed with numpy.

Writes delay_reference.txt:
  "stretch m n" lines, then the m input samples, then the n samples np.interp gives at (m-1)/(n-1) x j;
  "sinc f" lines, then 37 window samples, then the value of the window at position 18 + f under the
  Kaiser-windowed sinc evaluated directly (not from a table), scaled so that the sampled kernel sums
  to 128 over its 4927 points at 1/128 sample."""
import numpy as np

rng = np.random.default_rng(20261227)
SPACING, END, BETA = 1.2026888, 19.25, 10.1


def kernel(d):
    d = np.asarray(d, dtype=np.float64)
    r = np.clip(1.0 - (d / END) ** 2, 0.0, None)
    return np.sinc(d / SPACING) * np.i0(BETA * np.sqrt(r)) / np.i0(BETA) * (np.abs(d) < END)


grid = np.arange(-2463, 2464) / 128.0
scale = 128.0 / kernel(grid).sum()

with open("delay_reference.txt", "w") as out:
    for m, n in [(2, 7), (5, 13), (17, 4), (64, 101), (101, 64), (40, 2), (3, 3 * 37)]:
        x = rng.uniform(-1, 1, m).astype(np.float32)
        y = np.interp((m - 1) / (n - 1) * np.arange(n), np.arange(m), x.astype(np.float64))
        out.write(f"stretch {m} {n}\n")
        out.write(" ".join(repr(float(v)) for v in x) + "\n")
        out.write(" ".join(repr(float(v)) for v in y) + "\n")
    for f in [0.0, 1 / 256, 0.25, 0.3, 0.5, 0.7071, 0.999]:
        w = rng.uniform(-1, 1, 37).astype(np.float32)
        value = float(np.dot(w.astype(np.float64), kernel(18 + f - np.arange(37)) * scale))
        out.write(f"sinc {f!r}\n")
        out.write(" ".join(repr(float(v)) for v in w) + "\n")
        out.write(repr(value) + "\n")
