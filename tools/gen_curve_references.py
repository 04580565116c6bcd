#!/usr/bin/python3
"""Reference values for the signal-shape catalogue and the Gaussian smoothing, computed with numpy.

Writes tests/data/dsp/signal_shapes.txt ("shape index value" per line, a sample of each of the 16
tables) and tests/data/dsp/smoothing.txt ("width index value": the cyclic smoothing of a fixed
input). Run from the repository root: python3 tools/gen_curve_references.py
"""
import numpy as np

N = 8192


def quarter_wave(q):
    i = np.arange(0, 2049)
    v = q(i).astype(np.float32)
    t = np.zeros(N, dtype=np.float32)
    t[0:2049] = v
    t[4096 - np.arange(1, 2049)] = v[1:]
    t[4096 + np.arange(0, 2049)] = -v
    t[N - np.arange(1, 2049)] = -v[1:]
    t[0] = t[4096] = v[0]
    return t


def shapes():
    s = lambda i: np.sin(i * 2.0 * np.pi / N)
    tables = [None] * 16
    tables[0] = quarter_wave(lambda i: (i / 2048.0) ** 4)
    tables[1] = quarter_wave(lambda i: i / 2048.0)
    tables[2] = quarter_wave(lambda i: s(i) ** 8)
    tables[3] = quarter_wave(lambda i: s(i) ** 4)
    tables[4] = quarter_wave(lambda i: s(i) ** 2)
    tables[5] = quarter_wave(lambda i: s(i))
    tables[9] = quarter_wave(lambda i: np.sqrt(s(i)))
    tables[10] = quarter_wave(lambda i: s(i) ** 0.2)
    n = np.arange(N)
    p = 2.0 * np.pi * n / N
    h = (0.3 * np.sin(2 * p) + 0.5 * np.sin(p) + 0.1 * np.sin(4 * p)).astype(np.float32)
    tables[6] = h
    tables[7] = (h.astype(np.float64) + 0.05 * np.sin(8 * p) + 0.02 * np.sin(16 * p)).astype(np.float32)
    d = (0.2 * np.sin(1.1 * p) + 0.3 * np.sin(p) + 0.2 * np.sin(1.2 * p) + 0.2 * np.sin(1.3 * p)
         + 0.1 * np.sin(1.4 * p)).astype(np.float32)
    k = np.arange(1024)
    fade = (k / 1023.0).astype(np.float32)
    d[k] *= fade
    d[N - 1 - k] *= fade
    tables[8] = d
    r = np.where(n < 4096, 1.0, -1.0).astype(np.float32)
    e = (np.arange(16) / 15.0).astype(np.float32)
    r[np.arange(16)] = e
    r[4095 - np.arange(16)] = e
    r[4096 + np.arange(16)] = -e
    r[8191 - np.arange(16)] = -e
    tables[11] = r
    tables[12] = (1.0 - n / 8192.0).astype(np.float32)
    tables[13] = (1.0 - n / 4096.0).astype(np.float32)
    state = 0
    noise = np.zeros(N, dtype=np.float32)
    for j in range(N):
        state = (state * 214013 + 2531011) % (1 << 32)
        noise[j] = np.float32(((state >> 16) & 0x7FFF) * (1.0 / 32767.0))
    tables[14] = noise
    c = np.uint64(0)
    mess = np.zeros(N, dtype=np.float32)
    for j in range(N):
        mess[j] = np.float32(((int(c) ^ 0xCCDD1122) % 1000000) * 1e-6)
        c = np.uint64((int(c) + 0x4246859A) % (1 << 32))
    tables[15] = mess
    return tables


def sample_indices():
    edges = list(range(0, 20)) + list(range(1020, 1030)) + list(range(2040, 2060)) + \
        list(range(4086, 4106)) + list(range(6140, 6150)) + list(range(8172, 8192))
    return sorted(set(list(range(0, N, 97)) + edges))


def smoothing_input(tables):
    return (tables[5].astype(np.float64) + 0.5 * tables[14].astype(np.float64)).astype(np.float32)


def smooth(x, w):
    n = int(np.ceil(w))
    k = np.arange(-n, n + 1)
    kernel = np.exp(-(2.0 * k / w) ** 2)
    kernel /= kernel.sum()
    x = x.astype(np.float64)
    out = np.zeros_like(x)
    for j, kv in zip(k, kernel):
        out += kv * np.roll(x, -j)
    return out


def main():
    tables = shapes()
    with open("tests/data/dsp/signal_shapes.txt", "w") as f:
        f.write("# shape index value (numpy, tools/gen_curve_references.py)\n")
        for s, t in enumerate(tables):
            for i in sample_indices():
                f.write("%d %d %.9g\n" % (s, i, t[i]))
    x = smoothing_input(tables)
    with open("tests/data/dsp/smoothing.txt", "w") as f:
        f.write("# width index value: cyclic Gaussian smoothing of sine + 0.5 noise (numpy)\n")
        for w in (12.8, 25.6, 128.0):
            y = smooth(x, w)
            for i in range(0, N, 61):
                f.write("%.9g %d %.12g\n" % (w, i, y[i]))


if __name__ == "__main__":
    main()
