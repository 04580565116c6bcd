#!/usr/bin/python3
"""ZpLoudnessMeter beside references that do not come from its code.

  zp_loudness_check.py OUTDIR PROBE

- The K-weighting: at 48 kHz against the coefficients published in ITU-R BS.1770; at 44.1 and
  96 kHz against the analog prototypes of both stages taken through scipy's bilinear transform
  (prewarped at the stage frequency; the same derivation reproduces the published 48 kHz values).
- The EBU Tech 3341 synthetic signals, made with sox (stereo 1 kHz sines, 44.1 and 48 kHz).
- The ungated integrated value against the energy mean of the segments.
- Momentary and short-term loudness of programme material against a numpy implementation of
  BS.1770 (scipy's lfilter with the derived coefficients, sliding mean squares).

Exit status 77 (skipped) without sox or scipy.
"""
import math
import os
import shutil
import subprocess
import sys

try:
    import numpy as np
    from scipy import signal
except ImportError:  # pragma: no cover
    print("numpy or scipy is not installed")
    sys.exit(77)

# ITU-R BS.1770-4, Tables 1 and 2 (48 kHz): b0 b1 b2, a1 a2.
PUBLISHED = {
    "stage1": [1.53512485958697, -2.69169618940638, 1.19839281085285, -1.69065929318241, 0.73248077421585],
    "stage2": [1.0, -2.0, 1.0, -1.99004745483398, 0.99007225036621],
}
TOLERANCE_LU = 0.1


def derived(rate):
    """Both stages from their analog prototypes (shelf: poles of a 1682 Hz Q 0.7072 resonance,
    +4 dB above it; high pass: 38.1 Hz Q 0.5), bilinear with prewarping at the stage frequency."""
    stages = {}
    f0, gain, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    w0 = 2.0 * rate * math.tan(math.pi * f0 / rate)
    vh = 10.0 ** (gain / 20.0)
    vb = vh ** 0.4996667741545416
    b, a = signal.bilinear([vh, vb * w0 / q, w0 * w0], [1.0, w0 / q, w0 * w0], fs=rate)
    stages["stage1"] = (b / a[0], a / a[0])
    f0, q = 38.13547087602444, 0.5003270373238773
    w0 = 2.0 * rate * math.tan(math.pi * f0 / rate)
    b, a = signal.bilinear([1.0, 0.0, 0.0], [1.0, w0 / q, w0 * w0], fs=rate)
    # The published high pass keeps b = 1, -2, 1: its gain is left to the -0.691 dB offset.
    stages["stage2"] = (b / b[0], a / a[0])
    return stages


def response_db(b, a, rate, freqs):
    _, h = signal.freqz(b, a, worN=freqs, fs=rate)
    return 20.0 * np.log10(np.abs(h))


def probe_coefficients(probe, rate):
    out = subprocess.run([probe, "coefficients", "%g" % rate], check=True, capture_output=True, text=True).stdout
    stages = {}
    for line in out.splitlines():
        name, *values = line.split()
        v = [float(x) for x in values]
        stages[name] = (np.array(v[:3]), np.array([1.0, v[3], v[4]]))
    return stages


def check_weighting(probe, failures):
    freqs = np.geomspace(20.0, 20000.0, 400)
    # The derivation first: it must give the published values at 48 kHz.
    reference48 = derived(48000.0)
    for name, values in PUBLISHED.items():
        b, a = reference48[name]
        got = list(b) + list(a[1:])
        if max(abs(x - y) for x, y in zip(got, values)) > 1e-9:
            failures.append("derivation does not give the published %s: %s" % (name, got))
    for rate in (44100.0, 48000.0, 96000.0):
        ours = probe_coefficients(probe, rate)
        reference = reference48 if rate == 48000.0 else derived(rate)
        total_ours = np.zeros_like(freqs)
        total_ref = np.zeros_like(freqs)
        for name in ("stage1", "stage2"):
            b, a = ours[name]
            rb, ra = (np.array(PUBLISHED[name][:3]), np.array([1.0] + PUBLISHED[name][3:])) \
                if rate == 48000.0 else reference[name]
            # Poles: the denominators directly.
            if max(abs(a[1] - ra[1]), abs(a[2] - ra[2])) > 1e-3:
                failures.append("%g Hz %s denominator %s, reference %s" % (rate, name, a, ra))
            total_ours += response_db(b, a, rate, freqs)
            total_ref += response_db(rb, ra, rate, freqs)
        worst = float(np.max(np.abs(total_ours - total_ref)))
        print("K-weighting at %g Hz: %.4f dB from the reference (20 Hz .. 20 kHz)" % (rate, worst))
        if not worst < 0.05:
            failures.append("K-weighting at %g Hz differs by %.4f dB" % (rate, worst))


def sox_sine(out, name, rate, seconds, dbfs):
    path = os.path.join(out, "%s-%d.f32" % (name, rate))
    subprocess.run(["sox", "-n", "-r", str(rate), "-c", "2", "-t", "raw", "-e", "floating-point", "-b", "32", path,
                    "synth", "%.6f" % seconds, "sine", "1000", "gain", "%.2f" % dbfs],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    return np.fromfile(path, dtype="<f4").reshape(-1, 2)


def measure(probe, out, name, rate, frames, block):
    path = os.path.join(out, name + ".in.f32")
    frames.astype("<f4").tofile(path)
    text = subprocess.run([probe, "measure", "%d" % rate, str(frames.shape[1]), str(block), path], check=True,
                          capture_output=True, text=True, timeout=120).stdout
    rows = np.array([[float(x) for x in line.split()] for line in text.splitlines()])
    return rows  # end frame, M, S, I


def check_ebu(probe, out, failures):
    for rate in (44100, 48000):
        block = rate // 20
        cases = []
        # Case 1 and 2: 20 s at -23 and -33 dBFS read 0.0 and -10.0 LU in every mode.
        for name, level, expected in (("case1", -23.0, 0.0), ("case2", -33.0, -10.0)):
            rows = measure(probe, out, "%s-%d" % (name, rate), rate, sox_sine(out, name, rate, 20.0, level), block)
            last = rows[-1]
            cases.append((name, [("M", last[1]), ("S", last[2]), ("I", last[3])], expected))
        # Case 9: 1.34 s at -20 dBFS and 1.66 s at -30 dBFS, five times: short-term 0.0 LU after 3 s.
        high, low = sox_sine(out, "high9", rate, 1.34, -20.0), sox_sine(out, "low9", rate, 1.66, -30.0)
        rows = measure(probe, out, "case9-%d" % rate, rate, np.concatenate([high, low] * 5), block)
        settled = rows[rows[:, 0] >= 3 * rate]
        cases.append(("case9 S after 3 s", [("S min", settled[:, 2].min()), ("S max", settled[:, 2].max())], 0.0))
        # Case 12: 0.18 s at -20 dBFS and 0.22 s at -30 dBFS, 25 times: momentary 0.0 LU after 1 s.
        high, low = sox_sine(out, "high12", rate, 0.18, -20.0), sox_sine(out, "low12", rate, 0.22, -30.0)
        rows = measure(probe, out, "case12-%d" % rate, rate, np.concatenate([high, low] * 25), rate // 100)
        settled = rows[rows[:, 0] >= rate]
        cases.append(("case12 M after 1 s", [("M min", settled[:, 1].min()), ("M max", settled[:, 1].max())], 0.0))
        for name, readings, expected in cases:
            text = ", ".join("%s %+.3f" % r for r in readings)
            print("%d Hz %s: %s LU (expected %+.1f)" % (rate, name, text, expected))
            for label, value in readings:
                if not abs(value - expected) <= TOLERANCE_LU:
                    failures.append("%d Hz %s %s: %.3f LU, expected %.1f" % (rate, name, label, value, expected))


def check_integrated(probe, out, failures):
    rate = 48000
    segments = [(5.0, -20.0), (10.0, -30.0), (5.0, -40.0), (3.0, -14.0)]
    frames = np.concatenate([sox_sine(out, "seg%d" % i, rate, t, level) for i, (t, level) in enumerate(segments)])
    rows = measure(probe, out, "integrated", rate, frames, 1000)
    # A stereo 1 kHz sine at L dBFS reads L LUFS, that is L + 23 LU; no gating.
    total = sum(t for t, _ in segments)
    expected = 10.0 * math.log10(sum(t * 10.0 ** (level / 10.0) for t, level in segments) / total) + 23.0
    print("ungated integrated: %+.3f LU, energy mean of the segments %+.3f LU" % (rows[-1][3], expected))
    if not abs(rows[-1][3] - expected) <= TOLERANCE_LU:
        failures.append("integrated %.3f LU, expected %.3f" % (rows[-1][3], expected))


def numpy_loudness(frames, rate, ends):
    """BS.1770 momentary and short-term loudness (LU against -23 LUFS) at the given end frames."""
    stages = derived(float(rate))
    y = frames.astype(np.float64)
    for name in ("stage1", "stage2"):
        b, a = stages[name]
        y = signal.lfilter(b, a, y, axis=0)
    squares = np.concatenate([np.zeros((1, y.shape[1])), np.cumsum(y * y, axis=0)])
    result = []
    for end in ends:
        row = []
        for seconds in (0.4, 3.0):
            n = int(seconds * rate)
            power = np.sum((squares[end] - squares[end - n]) / n)
            row.append(-0.691 + 10.0 * math.log10(max(power, 1e-20)) + 23.0)
        result.append(row)
    return np.array(result)


def check_programme(probe, out, failures):
    for rate in (44100, 48000, 96000):
        path = os.path.join(out, "programme-%d.f32" % rate)
        # Pink noise under a slow tremolo, a swept tone and a low hum: level and spectrum move.
        subprocess.run(["sox", "-n", "-r", str(rate), "-c", "2", "-t", "raw", "-e", "floating-point", "-b", "32", path,
                        "synth", "12", "pinknoise", "synth", "12", "sine", "mix", "40-12000",
                        "synth", "12", "sine", "amod", "0.3", "50", "gain", "-18", "tremolo", "0.7", "60"],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        frames = np.fromfile(path, dtype="<f4").reshape(-1, 2)
        # Unequal channels: the right one 6 dB down and delayed.
        frames = np.stack([frames[:, 0], 0.5 * np.roll(frames[:, 1], 777)], axis=1)
        rows = measure(probe, out, "programme-%d" % rate, rate, frames, 1000)
        ends = rows[:, 0].astype(int)
        keep = ends >= 3 * rate
        reference = numpy_loudness(frames, rate, ends[keep])
        worst_m = float(np.max(np.abs(rows[keep, 1] - reference[:, 0])))
        worst_s = float(np.max(np.abs(rows[keep, 2] - reference[:, 1])))
        print("programme at %d Hz: momentary within %.4f LU, short-term within %.4f LU of numpy (%d readings, "
              "%.1f .. %.1f LU)" % (rate, worst_m, worst_s, int(keep.sum()), reference[:, 0].min(),
                                    reference[:, 0].max()))
        if not (worst_m <= TOLERANCE_LU and worst_s <= TOLERANCE_LU):
            failures.append("programme at %d Hz: %.4f / %.4f LU from numpy" % (rate, worst_m, worst_s))


def main(argv):
    if shutil.which("sox") is None:
        print("sox is not installed")
        return 77
    out, probe = argv[1], argv[2]
    os.makedirs(out, exist_ok=True)
    failures = []
    check_weighting(probe, failures)
    check_ebu(probe, out, failures)
    check_integrated(probe, out, failures)
    check_programme(probe, out, failures)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
