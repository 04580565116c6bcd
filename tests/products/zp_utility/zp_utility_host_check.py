#!/usr/bin/python3
"""ZpUtility through the project's host, both interfaces.

  zp_utility_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

Swap against sox's "swap" on the same noise (skipped without sox), the panorama matrix in closed form with numpy, the states round-trip byte
for byte, and both interfaces agree.
"""
import os
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host, wav  # noqa: E402

RATE = 48000
BLOCK = 256
# Record order of the host: the sections are not host parameters.
SWAP, PANORAMA = 5, 2


def sox(source, output, *effect):
    subprocess.run(["sox", "-V1", source, "-e", "floating-point", "-b", "32", output] + list(effect), check=True)
    return np.array(wav.read_wav(output), dtype=np.float64)


def main(argv):
    host = Host(argv)
    rng = np.random.default_rng(9)
    noise = (rng.random((2, 16384)) * 1.2 - 0.6).astype(np.float32)
    source = host.write("noise.wav", noise)
    failures = []
    audio = {}
    for iface in ("vst2", "vst3"):
        name = "ZpUtility-%s-pan" % iface
        got = host.run(iface, source, name + ".wav", name + ".state", sets=[(PANORAMA, 0.25)])  # -0.5
        p = -0.5
        left = noise[0] + -p * noise[1].astype(np.float64)
        right = (1 + p) * noise[1].astype(np.float64)
        error = max(np.max(np.abs(got[0, BLOCK:] - left[BLOCK:])), np.max(np.abs(got[1, BLOCK:] - right[BLOCK:])))
        print("%s panorama -50%%: largest difference from the matrix %.3g" % (iface, error))
        if error > 1e-6:
            failures.append("%s: the panorama matrix differs by %.3g" % (iface, error))
        again = host.run(iface, source, name + "-reloaded.wav", name + "-reloaded.state", load=name + ".state")
        if not host.same_file(name + ".state", name + "-reloaded.state"):
            failures.append("%s: the state saved after loading differs" % iface)
        if not np.array_equal(again[:, BLOCK:], got[:, BLOCK:]):
            failures.append("%s: the reloaded state sounds different" % iface)
        audio[iface] = got
        swapped = host.run(iface, source, "ZpUtility-%s-swap.wav" % iface, "swap.state", sets=[(SWAP, 1.0)])
        audio[iface + "swap"] = swapped
    if not np.array_equal(audio["vst2"], audio["vst3"]) or not np.array_equal(audio["vst2swap"], audio["vst3swap"]):
        failures.append("the two interfaces sound different")
    if shutil.which("sox"):
        reference = sox(source, host.path("sox-swap.wav"), "swap")
        # sox carries samples in 32-bit integers: equal within their resolution.
        error = np.max(np.abs(audio["vst2swap"] - reference))
        if error > 1e-7:
            failures.append("swap differs from sox swap by %.3g" % error)
        print("swap matches sox swap")
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpUtility: both interfaces match the references; states round-trip byte for byte")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
