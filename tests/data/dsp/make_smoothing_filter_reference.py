#!/usr/bin/python3
"""Reference outputs of the smoothing filter, computed with numpy: the curve padded with its edge
values, then correlated with the kernel (direct path) or convolved with it (FFT path).

Writes smoothing_filter.txt: per case a line "taps count fft", the kernel, the input, the output."""
import sys

import numpy as np


def lcg(seed, count):
    values = []
    for _ in range(count):
        seed = (seed * 1103515245 + 12345) % 2 ** 31
        values.append(seed / 2 ** 31)
    return values


def gaussian(taps):
    k = np.exp(-((np.arange(-taps, taps + 1) / max(taps / 2.0, 0.5)) ** 2))
    return (k / k.sum()).astype(np.float32)


def skewed(taps):
    k = np.arange(1, 2 * taps + 2, dtype=np.float64)
    return (k / k.sum()).astype(np.float32)


CASES = [  # taps, count, fft, kernel
    (1, 1024, 1, gaussian), (5, 1024, 1, gaussian), (30, 1024, 1, gaussian), (31, 1024, 1, gaussian),
    (64, 1024, 1, gaussian), (31, 1024, 0, gaussian), (200, 100, 1, gaussian), (0, 16, 1, gaussian),
    (3, 40, 0, skewed), (40, 300, 1, skewed), (7, 1, 0, skewed), (40, 1, 1, skewed),
]


def main(path):
    with open(path, "w") as out:
        for n, (taps, count, fft, make) in enumerate(CASES):
            kernel = make(taps)
            x = np.array(lcg(n + 1, count), dtype=np.float32) * 2 - 1
            p = np.pad(x.astype(np.float64), (taps, taps), mode="edge")
            k = kernel.astype(np.float64)
            y = np.convolve(p, k, "valid") if fft and taps > 30 else np.correlate(p, k, "valid")
            out.write(f"{taps} {count} {fft}\n")
            for row in (kernel, x, y):
                out.write(" ".join("%.9g" % v for v in row) + "\n")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "smoothing_filter.txt")
