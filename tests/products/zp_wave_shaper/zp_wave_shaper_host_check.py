#!/usr/bin/python3
"""ZpWaveShaper through the project's host, both interfaces, with its default curve.

  zp_wave_shaper_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

In every mode, with Dry/wet 60 %, Input gain -6 dB and Output gain +3 dB, the default (identity)
curve gives go gi x for noise below full scale (after the first block, which ramps to the settings);
the state saved after loading the first state is byte-identical; both interfaces agree.
"""
import os
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host  # noqa: E402

BLOCK = 256


def main(argv):
    host = Host(argv)
    rng = np.random.default_rng(5)
    noise = (rng.random((2, 8192)) * 1.6 - 0.8).astype(np.float32)
    source = host.write("noise.wav", noise)
    expected = noise.astype(np.float64) * 10 ** (-6 / 20) * 10 ** (3 / 20)
    failures = []
    audio = {}
    for iface in ("vst2", "vst3"):
        for mode in range(4):
            name = "ZpWaveShaper-%s-mode%d" % (iface, mode)
            sets = [(0, 0.6), (1, 18 / 48), (2, 27 / 48), (3, mode / 3)]
            got = host.run(iface, source, name + ".wav", name + ".state", sets=sets)
            error = np.max(np.abs(got[:, BLOCK:] - expected[:, BLOCK:]))
            print("%s mode %d: largest difference from go gi x %.3g" % (iface, mode, error))
            if error > 3e-6:
                failures.append("%s mode %d differs from go gi x by %.3g" % (iface, mode, error))
            audio[(iface, mode)] = got
            again = host.run(iface, source, name + "-reloaded.wav", name + "-reloaded.state", load=name + ".state")
            if not host.same_file(name + ".state", name + "-reloaded.state"):
                failures.append("%s mode %d: the state saved after loading differs" % (iface, mode))
            if not np.array_equal(again[:, BLOCK:], got[:, BLOCK:]):
                failures.append("%s mode %d: the reloaded state sounds different" % (iface, mode))
    for mode in range(4):
        if not np.array_equal(audio[("vst2", mode)], audio[("vst3", mode)]):
            failures.append("mode %d: the two interfaces sound different" % mode)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpWaveShaper: both interfaces give go gi x with the default curve; states round-trip")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
