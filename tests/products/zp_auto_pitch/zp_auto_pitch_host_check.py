#!/usr/bin/python3
"""ZpAutoPitch through the project's host, both interfaces.

  zp_auto_pitch_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

A steady 450 Hz sine with the chromatic scale, Depth 1 and Speed 1 comes out at 440 Hz (numpy's
FFT of the output with parabolic interpolation, and aubio's pitch tool from Debian's aubio-tools
when installed); with no pitch class, Detune +100 cents gives 466.16 Hz; with no pitch class,
dry 0, wet 1 and no formant processing a tone with noise comes out as itself 1024 samples later
(cross-correlation). Both interfaces give the same samples; the state saved after loading the
first state is byte-identical.
"""
import os
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host  # noqa: E402

RATE = 48000  # the rate of the files the host helpers write
DEPTH, SPEED, DETUNE, DRYWET, WIDTH, KEEP, FORMANT = range(7)
SCALE = 7  # twelve pitch classes from C


def frequency(x, low, high):
    """The strongest component between low and high Hz: Hann-windowed FFT, parabolic interpolation
    on the log magnitudes."""
    n = len(x)
    spectrum = np.abs(np.fft.rfft(x * np.hanning(n)))
    bins = np.fft.rfftfreq(n, 1.0 / RATE)
    band = np.where((bins >= low) & (bins <= high))[0]
    k = band[np.argmax(spectrum[band])]
    a, b, c = np.log(spectrum[k - 1:k + 2] + 1e-30)
    return (k + 0.5 * (a - c) / (a - 2 * b + c)) * RATE / n


def aubio_pitch(path):
    """Median of aubio's pitch track (yin) over the second half of the file, or None."""
    if not shutil.which("aubiopitch"):
        return None
    result = subprocess.run(["aubiopitch", "-i", path, "-u", "Hz", "-p", "yin", "-B", "4096", "-H", "512"],
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)
    rows = [line.split() for line in result.stdout.decode().splitlines()]
    track = np.array([(float(t), float(f)) for t, f in rows if float(f) > 0])
    return float(np.median(track[track[:, 0] > track[-1, 0] / 2, 1]))


def main(argv):
    host = Host(argv)
    failures = []
    t = np.arange(2 * RATE) / RATE
    sine450 = 0.5 * np.sin(2 * np.pi * 450 * t)
    sine440 = 0.5 * np.sin(2 * np.pi * 440 * t)
    rng = np.random.default_rng(7)
    rich = sum(0.3 / k * np.sin(2 * np.pi * 220 * k * t) for k in range(1, 5)) + 0.05 * rng.uniform(-1, 1, t.size)
    source450 = host.write("sine450.wav", [sine450, sine450])
    source440 = host.write("sine440.wav", [sine440, sine440])
    sourceRich = host.write("rich.wav", [rich, rich])
    no_scale = [(SCALE + k, 0.0) for k in range(12)]
    outputs = {}
    for iface in ("vst2", "vst3"):
        name = "ZpAutoPitch-%s" % iface
        corrected = host.run(iface, source450, name + "-corrected.wav", name + ".state",
                             sets=[(DEPTH, 1.0), (SPEED, 1.0)], block=333)
        outputs[iface] = corrected
        tail = corrected[0][RATE:]
        f = frequency(tail, 300, 600)
        if abs(f - 440.0) > 0.3:
            failures.append("%s: 450 Hz corrected to %.3f Hz (FFT), not 440" % (iface, f))
        a = aubio_pitch(host.path(name + "-corrected.wav"))
        if a is not None and abs(a - 440.0) > 1.0:
            failures.append("%s: 450 Hz corrected to %.3f Hz (aubio), not 440" % (iface, a))
        print("%s: 450 Hz corrected to %.3f Hz (FFT), %s Hz (aubio)" % (iface, f, "-" if a is None else "%.3f" % a))

        detuned = host.run(iface, source440, name + "-detuned.wav", name + "-detuned.state",
                           sets=no_scale + [(DETUNE, 1.0)])
        f = frequency(detuned[0][RATE:], 300, 600)
        if abs(f - 440.0 * 2 ** (1 / 12)) > 0.3:
            failures.append("%s: 440 Hz detuned by +100 cents gave %.3f Hz, not 466.16" % (iface, f))

        delayed = host.run(iface, sourceRich, name + "-delayed.wav", name + "-delayed.state",
                           sets=no_scale + [(DRYWET, 1.0), (KEEP, 0.0)], block=100)
        y = delayed[0]
        segment = slice(4096, 4096 + 4096)
        lags = np.arange(0, 2049)
        correlation = [np.dot(rich[segment.start - lag:segment.stop - lag], y[segment]) for lag in lags]
        lag = int(lags[int(np.argmax(correlation))])
        if lag != 1024:
            failures.append("%s: the wet signal at ratio 1 comes %d samples late, not 1024" % (iface, lag))
        if np.max(np.abs(y[:1024])) != 0.0:
            failures.append("%s: the first 1024 samples are not silent" % iface)
        error = np.sum((y[4096:] - rich[4096 - 1024:-1024]) ** 2) / np.sum(rich[4096 - 1024:-1024] ** 2)
        if error > 1e-4:
            failures.append("%s: the wet signal at ratio 1 differs from the input (relative error energy %.3g)"
                            % (iface, error))

        host.run(iface, source450, name + "-reloaded.wav", name + "-reloaded.state", load=name + ".state")
        if not host.same_file(name + ".state", name + "-reloaded.state"):
            failures.append("%s: the state saved after loading differs" % iface)
    if not np.array_equal(outputs["vst2"], outputs["vst3"]):
        failures.append("the two interfaces give different samples")
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpAutoPitch: corrected, detuned and delayed as expected through both interfaces; states round-trip")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
