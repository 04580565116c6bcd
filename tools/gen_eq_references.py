#!/usr/bin/python3
"""Reference values for the equalizer, computed with numpy from the cookbook formulas.

Writes into tests/data/products/zp_equalizer/:
  sections.txt    "type rate x gain q dryWet c0 c1 c2 c3 c4": the first section of one band
                  (c0 = b0/a0, c1 = b2/a0, c2 = -a2/a0, c3 = b1/a0, c4 = -a1/a0, without the 1e-15
                  that the designer adds)
  response.txt    "case rate dryWet listened" followed by band lines and "hz dB" lines: the
                  magnitude of the whole cascade of a band set
  saturation.txt  "c y out": the static curve; "harmonic c amplitude k dB": levels of harmonic k of a
                  sine through it (a numeric Fourier series of 256 points per period)
Run from the repository root: /usr/bin/python3 tools/gen_eq_references.py
"""
import math
import os

try:
    import numpy as np
except ImportError:  # the section designs alone (the host check) need no numpy
    np = None

OUT = os.path.join("tests", "data", "products", "zp_equalizer")
MIN_X = math.log10(20.0)
MAX_X = math.log10(20000.0)
MAX_RATIO = 0.49  # designs stay below this fraction of the rate


def q_of(v):
    return 20.0 - 19.95 * v ** 0.25


def design(t, gain, f, fs, q):
    """b0 b1 b2 a0 a1 a2 of one section (cookbook; types 5 and 6 one-pole)."""
    w = 2.0 * math.pi * f / fs
    if t == 5:
        e = math.exp(-w)
        return (1.0 - e, 0.0, 0.0, 1.0, -e, 0.0)
    if t == 6:
        e = math.exp(-w)
        g = (1.0 + e) / 2.0
        return (g, -g, 0.0, 1.0, -e, 0.0)
    a = 10.0 ** (gain / 40.0)
    sn, cs = math.sin(w), math.cos(w)
    alpha = sn / (2.0 * q)
    beta = 2.0 * math.sqrt(a) * alpha
    if t == 0:
        return (1 + alpha * a, -2 * cs, 1 - alpha * a, 1 + alpha / a, -2 * cs, 1 - alpha / a)
    if t == 1:
        return (a * ((a + 1) - (a - 1) * cs + beta), 2 * a * ((a - 1) - (a + 1) * cs),
                a * ((a + 1) - (a - 1) * cs - beta), (a + 1) + (a - 1) * cs + beta,
                -2 * ((a - 1) + (a + 1) * cs), (a + 1) + (a - 1) * cs - beta)
    if t == 2:
        return (a * ((a + 1) + (a - 1) * cs + beta), -2 * a * ((a - 1) + (a + 1) * cs),
                a * ((a + 1) + (a - 1) * cs - beta), (a + 1) - (a - 1) * cs + beta,
                2 * ((a - 1) - (a + 1) * cs), (a + 1) - (a - 1) * cs - beta)
    if t == 3:
        return ((1 - cs) / 2, 1 - cs, (1 - cs) / 2, 1 + alpha, -2 * cs, 1 - alpha)
    if t == 4:
        return ((1 + cs) / 2, -(1 + cs), (1 + cs) / 2, 1 + alpha, -2 * cs, 1 - alpha)
    if t == 7:
        return (alpha, 0.0, -alpha, 1 + alpha, -2 * cs, 1 - alpha)
    return (1.0, -2 * cs, 1.0, 1 + alpha, -2 * cs, 1 - alpha)  # 8 notch


def normalised(s):
    b0, b1, b2, a0, a1, a2 = s
    return (b0 / a0, b2 / a0, -a2 / a0, b1 / a0, -a1 / a0)


class Band:
    def __init__(self, x, y, q=0.8746168546108518, t=0, order=0, depth=0.0, count=10, semis=12.0,
                 flags=None, enabled=True):
        self.x, self.y, self.q, self.t, self.order = x, y, q, t, order
        self.depth, self.count, self.semis = depth, count, semis
        self.flags = flags if flags is not None else [1] * 10
        self.enabled = enabled

    def line(self):
        return "band %d %.17g %.17g %.17g %d %d %.17g %d %.17g %s" % (
            1 if self.enabled else 0, self.x, self.y, self.q, self.t, self.order, self.depth, self.count,
            self.semis, "".join(str(f) for f in self.flags))


def sections_of(band, fs, dw, listening):
    """(b, a) pairs of one band as the processor builds them."""
    q = q_of(band.q)
    f = min(10.0 ** band.x, fs * MAX_RATIO)
    g = dw * band.y
    t = band.t
    harmonic = t <= 2
    n = min(band.count, 10) + 1 if harmonic else band.order + 1
    out = []
    if listening:
        if harmonic or t == 8:
            level = abs(20.0 * math.log10(1.0 + 10.0 ** (g / 20.0)))
            b0, b1, b2, a0, a1, a2 = design(t, level, f, fs, q)
            out.append(((b0 - a0, b1 - a1, b2 - a2), (a0, a1, a2)))
            return out
        return [(design(t, abs(g), f, fs, q)[:3], design(t, abs(g), f, fs, q)[3:]) for _ in range(n)]
    if not harmonic:
        s = design(t, g, f, fs, q)
        return [(s[:3], s[3:]) for _ in range(n)]
    fi, gi = f, g
    for i in range(n):
        if i == 0 or band.flags[i - 1]:
            s = design(t, gi, fi, fs, q)
            out.append((s[:3], s[3:]))
        gi *= band.depth
        if abs(gi) < 0.001:
            break
        fi = fi * 2.0 if band.semis == 12.0 else fi * 2.0 ** (band.semis / 12.0)
        if fi >= fs / 2.0:
            break
    return out


def response_db(sections, fs, hz):
    z = np.exp(-1j * 2.0 * np.pi * np.asarray(hz) / fs)
    h = np.ones(len(hz), dtype=complex)
    for b, a in sections:
        h *= (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)
    return 20.0 * np.log10(np.abs(h))


def write_sections():
    lines = []
    for fs in (44100.0, 48000.0, 96000.0):
        for t in range(9):
            for hz in (30.0, 440.0, 2500.0, 15000.0):
                x = math.log10(hz)
                for qv in (0.0, 0.35, 0.8746168546108518, 1.0):
                    for gain in ((-24.0, -7.5, 12.0, 24.0) if t <= 2 else (6.0,)):
                        for dw in ((1.0, 0.5) if t <= 2 else (1.0,)):
                            band = Band(x, gain, qv, t)
                            b, a = sections_of(band, fs, dw, False)[0]
                            c = normalised(tuple(b) + tuple(a))
                            lines.append("%d %.17g %.17g %.17g %.17g %.17g %s" % (
                                t, fs, x, gain, qv, dw, " ".join("%.17g" % v for v in c)))
    with open(os.path.join(OUT, "sections.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def write_responses():
    lx = lambda hz: math.log10(hz)
    cases = [
        ("six_peaks", 44100.0, 1.0, -1, [
            Band(lx(60), 9.0, 0.2), Band(lx(180), -12.0, 0.6), Band(lx(700), 4.5),
            Band(lx(2200), -3.0, 0.95), Band(lx(6500), 24.0, 0.4), Band(lx(14000), -24.0, 0.05)]),
        ("mixed", 48000.0, 1.0, -1, [
            Band(lx(90), 6.0, 0.5, 1), Band(lx(11000), -8.0, 0.7, 2),
            Band(lx(300), 10.0, 0.1, 0, 0, 0.5, 10, 7.0, [1, 0, 1, 1, 1, 1, 1, 1, 1, 1]),
            Band(lx(16000), 0.0, 0.8, 3, 2), Band(lx(40), 0.0, 0.8, 6, 1), Band(lx(5000), 0.0, 0.3, 8)]),
        ("mixed_half_wet", 96000.0, 0.5, -1, [
            Band(lx(90), 6.0, 0.5, 1), Band(lx(11000), -8.0, 0.7, 2),
            Band(lx(300), 10.0, 0.1, 0, 0, 0.5, 10, 7.0, [1, 0, 1, 1, 1, 1, 1, 1, 1, 1]),
            Band(lx(16000), 0.0, 0.8, 3, 2), Band(lx(40), 0.0, 0.8, 6, 1), Band(lx(5000), 0.0, 0.3, 8)]),
        ("above_nyquist", 22050.0, 1.0, -1, [
            Band(lx(20000), 12.0, 0.6, 0), Band(lx(18000), 0.0, 0.8, 7, 1), Band(lx(19000), 0.0, 0.8, 5),
            Band(lx(1000), -6.0), Band(lx(50), 3.0, 0.5, 1, 0, 1.0, 10, 12.0), Band(lx(20000), 0.0, 0.8, 4)]),
        ("harmonics_2k", 44100.0, 1.0, -1, [
            Band(lx(2000), 12.0, 0.2, 0, 0, 1.0, 10, 12.0)] +
            [Band(lx(100), 0.0, enabled=False) for _ in range(5)]),
        ("listen_band2", 44100.0, 1.0, 1, [
            Band(lx(100), 6.0), Band(lx(1000), 6.0, 0.5), Band(lx(5000), -12.0),
            Band(lx(200), 0.0), Band(lx(300), 0.0), Band(lx(400), 0.0)]),
    ]
    hz = np.geomspace(20.0, 20000.0, 61)
    lines = []
    for name, fs, dw, listened, bands in cases:
        lines.append("case %s %.17g %.17g %d" % (name, fs, dw, listened))
        sections = []
        for i, band in enumerate(bands):
            lines.append(band.line())
            if not band.enabled or dw <= 1e-20:
                continue
            if listened >= 0 and i != listened:
                continue
            sections += sections_of(band, fs, dw, listened >= 0)
        for f, d in zip(hz, response_db(sections, fs, hz)):
            if f < fs / 2.0:
                lines.append("point %.17g %.17g" % (f, d))
        lines.append("sections %d" % len(sections))
    with open(os.path.join(OUT, "response.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


def saturate(y, c):
    held = np.clip(y, -1.0, 1.0)
    s = np.where(np.abs(y) < 1.0, np.sin(np.pi * y / 2.0), np.sign(y))
    return (s + (s - held) ** 2) * c + y * (1.0 - c)


def write_saturation():
    lines = []
    for c in (0.25, 0.5, 1.0):
        for y in np.linspace(-3.0, 3.0, 49):
            lines.append("curve %.17g %.17g %.17g" % (c, y, saturate(y, c)))
    n = 256
    for c in (0.5, 1.0):
        for amplitude in (0.25, 0.9):
            x = amplitude * np.sin(2.0 * np.pi * np.arange(n) / n)
            spectrum = np.abs(np.fft.rfft(saturate(x, c))) * 2.0 / n
            for k in range(1, 6):
                lines.append("harmonic %.17g %.17g %d %.17g" % (c, amplitude, k, 20.0 * np.log10(spectrum[k])))
    with open(os.path.join(OUT, "saturation.txt"), "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    write_sections()
    write_responses()
    write_saturation()
