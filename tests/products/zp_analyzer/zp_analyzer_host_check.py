#!/usr/bin/python3
"""ZpAnalyzer through the project's host, both interfaces.

  zp_analyzer_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

The audio passes bit for bit (null test) at 22.05, 44.1, 48 and 96 kHz, in blocks from 1 to 4096
samples, with the parameters at their defaults and moved; the host lists the product's two
parameters and nothing of the full shell; the states round-trip byte for byte.
"""
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host, wav  # noqa: E402

# Host parameter order: the section is not a host parameter.
AVERAGE, SMOOTH = 0, 1


def main(argv):
    host = Host(argv)
    rng = np.random.default_rng(28)
    frames = 24000
    t = np.arange(frames) / 48000.0
    source = np.stack([0.7 * np.sin(2 * np.pi * 997.0 * t) + 0.1 * rng.standard_normal(frames),
                       rng.random(frames) * 1.8 - 0.9]).astype(np.float32)
    # Denormals, extremes and silence pass unchanged too.
    source[0, 100:110] = np.float32(1e-40)
    source[1, 200:210] = np.float32(3.0e38)
    source[:, 300:400] = 0.0
    path = host.write("source.wav", source)
    failures = []
    for iface in ("vst2", "vst3"):
        target = host.bundle if iface == "vst3" else host.plugin
        base = (["wine", host.host] if host.wine else [host.host]) + [host.z(target), "--" + iface]
        info = subprocess.run(base + ["--info"], capture_output=True, text=True, timeout=120).stdout
        for unwanted in ("MultiParameter", "Upsampling"):
            if unwanted in info:
                failures.append("%s: the host sees %s" % (iface, unwanted))
        # VST 2 lists the keys, VST 3 the names.
        if not all(name in info or '"%s"' % key in info for name, key in (("Average length", "average"),
                                                                           ("Smoothness", "smooth"))):
            failures.append("%s: the parameters are missing from --info" % iface)
        for rate, block, sets in ((48000, 256, ()), (44100, 1, ((AVERAGE, 0.5),)), (22050, 37, ((SMOOTH, 1.0),)),
                                  (96000, 4096, ((AVERAGE, 1.0), (SMOOTH, 0.0)))):
            name = "ZpAnalyzer-%s-%d-%d" % (iface, rate, block)
            command = base + ["--in", host.z(path), "--out", host.z(host.path(name + ".wav")), "--format", "float",
                              "--rate", str(rate), "--block", str(block),
                              "--save-state", host.z(host.path(name + ".state"))]
            for index, value in sets:
                command += ["--set", "%d=%.17g@0" % (index, value)]
            result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
            if result.returncode != 0:
                sys.stdout.write(result.stdout.decode(errors="replace"))
                failures.append("%s: the host failed at %d Hz" % (iface, rate))
                continue
            got = np.array(wav.read_wav(host.path(name + ".wav")), dtype=np.float32)
            same = got.shape == source.shape and np.array_equal(got.view(np.uint32), source.view(np.uint32))
            print("%s %d Hz, blocks of %d: %s" % (iface, rate, block, "bit-identical" if same else "DIFFERENT"))
            if not same:
                failures.append("%s %d Hz blocks of %d: the output differs from the input" % (iface, rate, block))
        # The state of the moved parameters, loaded and saved again.
        first = "ZpAnalyzer-%s-44100-1" % iface
        again = host.run(iface, path, first + "-reloaded.wav", first + "-reloaded.state", load=first + ".state")
        if not host.same_file(first + ".state", first + "-reloaded.state"):
            failures.append("%s: the state saved after loading differs" % iface)
        if not np.array_equal(again.astype(np.float32).view(np.uint32), source.view(np.uint32)):
            failures.append("%s: the reloaded plug-in changes the audio" % iface)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpAnalyzer: both interfaces pass the audio bit for bit; states round-trip byte for byte")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
