#!/usr/bin/python3
"""ZpPhaser with its sweep frozen, through the project's host, against scipy.

  zp_phaser_scipy_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

Minimum and maximum frequency equal, feedback 0, Depth 1: the response to an impulse (after the
block that joins the parameter change) has the spectrum of
scipy.signal.freqz of M first-order all-passes (z^-1 - a) / (1 - a z^-1), a = (1 - w) / (1 + w),
w = 2 f / fs, for several M; at Depth 0.5 the response has its notches where the cascade's phase
is pi. Both interfaces.
"""
import os
import sys

import numpy as np
from scipy.signal import freqz

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host  # noqa: E402

RATE = 48000
N = 16384
# The settings change at frame 0; the impulse comes after the blended first block.
AT = 2048
DEPTH, MIN_FREQ, MAX_FREQ, FEEDBACK, MODE = 0, 1, 2, 4, 5
MAX_STAGES = 10


def log_frequency(hertz):
    """The normalised value of a 100 Hz .. 10 kHz record on its log10 scale."""
    return (np.log10(hertz) - 2.0) / 2.0


def cascade(break_hertz, stages, n):
    w = 2.0 * break_hertz / RATE
    a = (1.0 - w) / (1.0 + w)
    b, den = np.array([1.0]), np.array([1.0])
    for _ in range(stages):
        b = np.polymul(b, [-a, 1.0])
        den = np.polymul(den, [1.0, -a])
    return freqz(b, den, worN=n, whole=True)[1]


def main(argv):
    host = Host(argv)
    impulse = np.zeros((2, AT + N), dtype=np.float32)
    impulse[:, AT] = 1.0
    source = host.write("impulse.wav", impulse)
    failures = []
    for iface in ("vst2", "vst3"):
        for break_hertz, stages in ((1000.0, 1), (400.0, 6), (3000.0, 10)):
            settings = [(MIN_FREQ, log_frequency(break_hertz)), (MAX_FREQ, log_frequency(break_hertz)),
                        (FEEDBACK, 0.0), (MODE, (stages - 1) / (MAX_STAGES - 1))]
            got = host.run(iface, source, "phaser-%s-%d.wav" % (iface, stages), "phaser.state",
                           sets=settings + [(DEPTH, 1.0)])
            expected = cascade(break_hertz, stages, N)
            for ch in range(2):
                measured = np.fft.fft(got[ch, AT:])
                error = np.max(np.abs(measured - expected))
                print("%s M=%d at %g Hz, channel %d: largest difference from freqz %.3g"
                      % (iface, stages, break_hertz, ch, error))
                if error > 1e-4:
                    failures.append("%s: M=%d differs from freqz by %.3g" % (iface, stages, error))
            # Depth 0.5: (1 + H) / 2 vanishes where the cascade's phase is pi.
            half = host.run(iface, source, "phaser-%s-%d-half.wav" % (iface, stages), "phaser.state",
                            sets=settings + [(DEPTH, 0.5)])
            measured = np.abs(np.fft.fft(half[0, AT:]))[: N // 2]
            mixed = np.abs(0.5 * (1.0 + expected))[: N // 2]
            error = np.max(np.abs(measured - mixed))
            notch = int(np.argmin(mixed[1:])) + 1
            print("%s M=%d depth 0.5: notch at %.1f Hz, level there %.3g" % (iface, stages, notch * RATE / N,
                                                                               measured[notch]))
            if error > 1e-4 or measured[notch] > 0.01:
                failures.append("%s: M=%d at depth 0.5 differs from (1 + H) / 2 by %.3g" % (iface, stages, error))
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpPhaser: the frozen cascade matches scipy's freqz through both interfaces")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
