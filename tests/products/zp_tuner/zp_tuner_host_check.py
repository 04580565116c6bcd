#!/usr/bin/python3
"""ZpTuner through the project's host, both interfaces: the audio passes bit for bit.

  zp_tuner_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

A sine (made by sox when it is installed, else here) and noise through both interfaces: the output
equals the input sample for sample; the state saved after loading the first state is
byte-identical.
"""
import os
import shutil
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from zp_product_host import Host, wav  # noqa: E402


def main(argv):
    host = Host(argv)
    failures = []
    source = host.path("sine.wav")
    if shutil.which("sox"):
        subprocess.run(["sox", "-V1", "-n", "-r", "44100", "-c", "1", "-e", "floating-point", "-b", "32", source,
                        "synth", "1", "sine", "446", "gain", "-6"], check=True)
        sine = np.array(wav.read_wav(source), dtype=np.float32)[0]
        rng = np.random.default_rng(1)
        host.write("sine.wav", [sine, rng.random(sine.shape[0]).astype(np.float32) - 0.5])
    else:
        t = np.arange(44100) / 44100.0
        host.write("sine.wav", [0.5 * np.sin(2 * np.pi * 446 * t), np.cos(t)])
    expected = np.array(wav.read_wav(source), dtype=np.float64)
    for iface in ("vst2", "vst3"):
        name = "ZpTuner-%s" % iface
        got = host.run(iface, source, name + ".wav", name + ".state", block=333)
        if not np.array_equal(got, expected):
            failures.append("%s: the audio changed (largest difference %.3g)" % (iface, np.max(np.abs(got - expected))))
        host.run(iface, source, name + "-reloaded.wav", name + "-reloaded.state", load=name + ".state")
        if not host.same_file(name + ".state", name + "-reloaded.state"):
            failures.append("%s: the state saved after loading differs" % iface)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpTuner: the audio passes bit for bit through both interfaces; states round-trip")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
