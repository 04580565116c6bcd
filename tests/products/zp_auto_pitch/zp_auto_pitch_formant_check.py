#!/usr/bin/python3
"""The pitch shifter's magnitudes against numpy: the spectral envelope, the peaks and their regions
and the shifted magnitudes (plain, formants kept and formants moved), recomputed from the frame's
spectrum with the formulas.

  zp_auto_pitch_formant_check.py FRAMES_TOOL OUTDIR
"""
import os
import subprocess
import sys

import numpy as np


def envelope(magnitudes):
    """Three smoothing passes (x = 0.7, 0.5, 0.3), each backward then forward, in single precision."""
    v = magnitudes.astype(np.float32).copy()
    tiny = np.float32(1e-15)
    for x in (np.float32(0.7), np.float32(0.5), np.float32(0.3)):
        c = np.float32(0)
        for k in range(len(v) - 1, -1, -1):
            c = v[k] = (np.float32(1) - x) * v[k] + x * c + tiny
        c = np.float32(0)
        for k in range(len(v)):
            c = v[k] = x * v[k] + x * c + tiny
    return v


def expected_magnitudes(spectrum, bins, ratio, keep, shift):
    """Best magnitude per destination bin: each peak's region moved by the peak's rounded shift."""
    pairs = spectrum[:2 * bins].astype(np.float64).reshape(bins, 2)
    m = np.sqrt(pairs[:, 0] ** 2 + pairs[:, 1] ** 2).astype(np.float32)
    peaks = [k for k in range(2, bins - 2)
             if m[k] > m[k - 2] and m[k] > m[k - 1] and m[k] > m[k + 1] and m[k] > m[k + 2]]
    bounds = [1] + [p + 1 + int(np.argmin(m[p + 1:q])) for p, q in zip(peaks, peaks[1:])] + [bins]
    formants = not (keep == 0 and shift == 0)
    r = 2.0 ** (-shift / 12.0) if formants else 1.0
    e = envelope(m)
    best = np.zeros(bins)
    for i, p in enumerate(peaks):
        s, end = bounds[i], bounds[i + 1]
        d = int(np.floor(ratio * p + 0.5))
        s2, e2 = s + d - p, end + d - p
        if e2 > bins:
            break
        if e2 < 1:
            continue
        if s2 < 1:
            s += 1 - s2
        for k in range(s, end):
            j = k + d - p
            value = float(m[k])
            if formants:
                u = min(int(r * (keep * j + (1 - keep) * k)), bins - 1)
                value *= min(4.0, float(e[u]) / float(e[k]))
            best[j] = max(best[j], value)
    return best, e, len(peaks)


def main(argv):
    tool, out = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "frames.txt")
    subprocess.run([tool, path], check=True)
    lines = open(path).read().split("\n")
    failures = []
    cases = 0
    for at in range(0, len(lines) - 3, 4):
        head = lines[at].split()
        keep, shift, cents, ratio = map(float, head[1:5])
        bins, corrected = int(head[5]), int(head[6])
        spectrum = np.array(lines[at + 1].split()[1:], dtype=np.float32)
        result = np.array(lines[at + 2].split()[1:], dtype=np.float32)
        used = np.array(lines[at + 3].split()[1:], dtype=np.float32)
        what = "keep %g, shift %g, %+g cents" % (keep, shift, cents)
        cases += 1
        if not corrected:
            failures.append("%s: no pitch was detected" % what)
            continue
        best, e, peaks = expected_magnitudes(spectrum, bins, ratio, keep, shift)
        pairs = result[:2 * bins].astype(np.float64).reshape(bins, 2)
        got = np.hypot(pairs[1:, 0], pairs[1:, 1])
        scale = np.max(best)
        error = np.max(np.abs(got - best[1:])) / scale
        if error > 1e-5:
            k = int(np.argmax(np.abs(got - best[1:]))) + 1
            failures.append("%s: shifted magnitudes differ by %.3g (bin %d: %g, expected %g)"
                            % (what, error, k, got[k - 1], best[k]))
        if keep != 0 or shift != 0:
            if np.max(np.abs(used - e) / e) > 1e-5:
                failures.append("%s: the envelope differs from numpy's by %.3g" % (what, np.max(np.abs(used - e) / e)))
        if result[0] != spectrum[0]:
            failures.append("%s: the zero-frequency term changed" % what)
        print("%s: %d peaks, shifted magnitudes within %.2g of numpy's" % (what, peaks, error))
    if cases != 6:
        failures.append("%d cases written, 6 expected" % cases)
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
