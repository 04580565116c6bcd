#!/usr/bin/python3
"""ZpFreqShifter through the project's host against an analytic-signal reference.

  zp_freq_shifter_scipy_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

A sine at f shifted by s: the reference is Re(hilbert(x) e^(j 2 pi s t)) from scipy, which holds
only f + s. With the prefilter off (its own gain is not part of the shift) the plug-in's output
must hold f + s at the reference's amplitude within 1 % and its image at f - s, which the fixed
all-pass pairs of the Clean character leave (-22 to -48 dB over these cases), at least 20 dB below; Width -1 shifts the right
channel the other way. Both interfaces.
"""
import os
import sys

import numpy as np
from scipy.signal import hilbert

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host  # noqa: E402

RATE = 48000
WARM = 8192
SHIFT, WIDTH, PREFILTERING = 1, 2, 6


def amplitude(x, hertz):
    t = np.arange(len(x)) / RATE
    return 2.0 * abs(np.sum(x * np.exp(-2j * np.pi * hertz * t))) / len(x)


def main(argv):
    host = Host(argv)
    failures = []
    for hertz, shift in ((1000.0, 250.0), (3000.0, -1250.0), (440.0, 60.0), (2000.0, -300.0)):
        t = np.arange(WARM + RATE) / RATE
        x = 0.5 * np.sin(2 * np.pi * hertz * t)
        source = host.write("sine-%d.wav" % hertz, np.array([x, x], dtype=np.float32))
        reference = np.real(hilbert(x) * np.exp(2j * np.pi * shift * t))[WARM:]
        v = np.cbrt(shift / 10000.0)
        for iface in ("vst2", "vst3"):
            got = host.run(iface, source, "shift-%s-%d.wav" % (iface, hertz), "shift.state",
                           sets=[(SHIFT, (v + 1.0) / 2.0), (WIDTH, 0.25), (PREFILTERING, 0.0)])  # Width -1
            left, right = got[0, WARM:], got[1, WARM:]
            wanted = amplitude(reference, hertz + shift)
            upper = amplitude(left, hertz + shift)
            image = amplitude(left, hertz - shift)
            mirrored = amplitude(right, hertz - shift)
            print("%s %g Hz by %+g Hz: %.4f at f+s (reference %.4f), image %.1f dB, right channel %.4f at f-s"
                  % (iface, hertz, shift, upper, wanted, 20 * np.log10(max(image, 1e-12) / wanted), mirrored))
            if abs(upper / wanted - 1.0) > 0.01:
                failures.append("%s: %g Hz by %+g Hz gives %.4f at f+s, the reference %.4f"
                                % (iface, hertz, shift, upper, wanted))
            if image > wanted * 0.1:
                failures.append("%s: the image of %g Hz by %+g Hz is only %.1f dB down"
                                % (iface, hertz, shift, 20 * np.log10(image / wanted)))
            if abs(mirrored / wanted - 1.0) > 0.01:
                failures.append("%s: Width -1 gives %.4f at f-s on the right" % (iface, mirrored))
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpFreqShifter: shifted sines match the analytic-signal reference through both interfaces")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
