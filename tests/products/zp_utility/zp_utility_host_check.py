#!/usr/bin/python3
"""ZpUtility through the project's host, both interfaces.

  zp_utility_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

Swap against sox's "swap" on the same noise (skipped without sox), the panorama matrix in closed form with numpy, the states round-trip byte
for byte, and both interfaces agree. The DC blocker and the delay are no host parameters: a saved
state with them switched on is loaded instead, and the output compared with scipy's lfilter
cascade in single precision and with sox's "delay".
"""
import os
import re
import shutil
import subprocess
import sys
import zlib

import numpy as np
from scipy.signal import lfilter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host, wav  # noqa: E402

RATE = 48000
BLOCK = 256
# Record order of the host: the sections are not host parameters.
SWAP, PANORAMA = 5, 2


def sox(source, output, *effect):
    subprocess.run(["sox", "-V1", source, "-e", "floating-point", "-b", "32", output] + list(effect), check=True)
    return np.array(wav.read_wav(output), dtype=np.float64)


def with_attributes(state, path, **attributes):
    """The saved state (zlib-packed XML) with some attributes of its root replaced."""
    with open(state, "rb") as f:
        text = zlib.decompress(f.read()).decode("utf-8")
    for name, value in attributes.items():
        text, n = re.subn(r'%s="[^"]*"' % name, '%s="%s"' % (name, value), text, count=1)
        if n != 1:
            raise SystemExit("no attribute %s in the saved state" % name)
    with open(path, "wb") as f:
        f.write(zlib.compress(text.encode("utf-8")))


def dc_reference(x, quality, sections):
    """y = c y1 + x - x1 per section in single precision: lfilter([1, -1], [1, -c]) in float32."""
    c = np.float32(0.995 + 0.004 * quality)
    y = x.astype(np.float32)
    for _ in range(sections):
        y = lfilter(np.array([1.0, -1.0], dtype=np.float32), np.array([1.0, -c], dtype=np.float32), y).astype(np.float32)
    return y.astype(np.float64)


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
        # The DC blocker, three sections at quality 0.25, on noise with an offset.
        offset = host.write("offset.wav", noise + np.float32(0.3))
        with_attributes(host.path(name + ".state"), host.path("dc-%s.state" % iface), parameterpanorama="0",
                        parameterDCBlocker="1", parameterDCBlockerQuality="0.25",
                        parameterDCBlockerAttenuationEnum="-18dB / octave")
        got = host.run(iface, offset, "ZpUtility-%s-dc.wav" % iface, "dc-saved.state", load="dc-%s.state" % iface)
        for ch in range(2):
            ref = dc_reference(noise[ch] + np.float32(0.3), 0.25, 3)
            error = np.max(np.abs(got[ch] - ref))
            print("%s DC blocker channel %d: largest difference from lfilter %.3g" % (iface, ch, error))
            if error > 2e-5:
                failures.append("%s: the DC blocker differs from lfilter by %.3g" % (iface, error))
        audio[iface + "dc"] = got
        # The delay: 3 ms at 48 kHz (144 samples) plus 37 samples.
        with_attributes(host.path(name + ".state"), host.path("delay-%s.state" % iface), parameterpanorama="0",
                        parameterDelayEnabled="1", parameterDelayMilliseconds="0.003000000000",
                        parameterDelaySamples="37")
        audio[iface + "delay"] = host.run(iface, source, "ZpUtility-%s-delay.wav" % iface, "delay-saved.state",
                                          load="delay-%s.state" % iface)
    for kind in ("dc", "delay"):
        if not np.array_equal(audio["vst2" + kind], audio["vst3" + kind]):
            failures.append("the two interfaces sound different with the %s" % kind)
    if not np.array_equal(audio["vst2"], audio["vst3"]) or not np.array_equal(audio["vst2swap"], audio["vst3swap"]):
        failures.append("the two interfaces sound different")
    if shutil.which("sox"):
        reference = sox(source, host.path("sox-swap.wav"), "swap")
        # sox carries samples in 32-bit integers: equal within their resolution.
        error = np.max(np.abs(audio["vst2swap"] - reference))
        if error > 1e-7:
            failures.append("swap differs from sox swap by %.3g" % error)
        print("swap matches sox swap")
        reference = sox(source, host.path("sox-delay.wav"), "delay", "181s", "181s")
        n = noise.shape[1]
        error = np.max(np.abs(audio["vst2delay"] - reference[:, :n]))
        if error > 1e-7:
            failures.append("the delay differs from sox delay by %.3g" % error)
        print("delay of 181 samples matches sox delay (largest difference %.3g)" % error)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpUtility: both interfaces match the references; states round-trip byte for byte")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
