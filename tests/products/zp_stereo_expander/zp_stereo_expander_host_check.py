#!/usr/bin/python3
"""ZpStereoExpander through the project's host, both interfaces.

  zp_stereo_expander_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

The unfiltered expansion at a few depths against sox's "remix" with the matrix
(1 + d, -d; -d, 1 + d) (skipped without sox), L + R preserved, the states round-trip byte for byte
and both interfaces agree.
"""
import os
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host, wav  # noqa: E402

BLOCK = 256


def main(argv):
    host = Host(argv)
    rng = np.random.default_rng(12)
    noise = (rng.random((2, 12000)) * 0.8 - 0.4).astype(np.float32)
    source = host.write("noise.wav", noise)
    failures = []
    audio = {}
    for iface in ("vst2", "vst3"):
        for d in (0.3, -0.5, 0.6):
            name = "ZpStereoExpander-%s-%g" % (iface, d)
            got = host.run(iface, source, name + ".wav", name + ".state", sets=[(0, (d + 1) / 2)])
            audio[(iface, d)] = got
            drift = np.max(np.abs(got.sum(axis=0) - noise.astype(np.float64).sum(axis=0)))
            if drift > 1e-6:
                failures.append("%s depth %g: L + R changed by %.3g" % (iface, d, drift))
            again = host.run(iface, source, name + "-reloaded.wav", name + "-reloaded.state", load=name + ".state")
            if not host.same_file(name + ".state", name + "-reloaded.state"):
                failures.append("%s depth %g: the state saved after loading differs" % (iface, d))
            if not np.array_equal(again[:, BLOCK:], got[:, BLOCK:]):
                failures.append("%s depth %g: the reloaded state sounds different" % (iface, d))
            if shutil.which("sox"):
                out = host.path("sox-%g.wav" % d)
                subprocess.run(["sox", "-V1", source, "-e", "floating-point", "-b", "32", out, "remix",
                                "1v%.17g,2v%.17g" % (1 + d, -d), "1v%.17g,2v%.17g" % (-d, 1 + d)], check=True)
                reference = np.array(wav.read_wav(out), dtype=np.float64)
                error = np.max(np.abs(got - reference))
                print("%s depth %g: largest difference from sox remix %.3g" % (iface, d, error))
                if error > 1e-6:
                    failures.append("%s depth %g: differs from sox remix by %.3g" % (iface, d, error))
    for d in (0.3, -0.5, 0.6):
        # VST 2 carries the normalised value in single precision.
        if np.max(np.abs(audio[("vst2", d)] - audio[("vst3", d)])) > 1e-6:
            failures.append("depth %g: the two interfaces sound different" % d)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpStereoExpander: both interfaces match sox remix and keep L + R; states round-trip")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
