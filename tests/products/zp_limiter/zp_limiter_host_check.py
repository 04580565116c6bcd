#!/usr/bin/python3
"""ZpLimiter through the project's host, both interfaces: a -2..2 ramp through each curve.

  zp_limiter_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

Each of the seven modes (Threshold 0.8, Even harmonics 0 after the first block, Dry/wet 1) against the closed form of
its curve computed here with numpy; the state saved after loading the first state is byte-identical
and the two interfaces give the same audio. Exit status 0 when every check holds.
"""
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "zp_equalizer"))
import zp_equalizer_host_check as io  # noqa: E402

FRAMES = 4096
BLOCK = 256


def curve(mode, e, k):
    s, o = 1.0 / (1.0 - k), 1.0 - k
    if mode == 0:
        return o * (2 / np.pi) * np.sin(s * (np.pi / 2) * e)
    if mode == 1:
        a = s * 1.1941918983186133 * e
        return o * 0.837386354243376 * (a - 0.15 * a ** 2 - 0.15 * a ** 3)
    if mode == 2:
        return 0.5 * o * (1 - (s * e - 1) ** 2)
    if mode == 3:
        return e / ((s * e) ** 2 + 1)
    if mode == 4:
        return o / np.pi * np.tanh(s * np.pi * e)
    if mode == 5:
        a = 3 * s * e
        return o / 3 * a * (a * a + 27) / (9 * a * a + 27)
    return o / (2 * np.pi) * np.arctan(2 * np.pi * s * e)


def transfer(mode, a, k):
    m = np.abs(a)
    n = 1.0 / (curve(mode, 1.0 - k, k) + k)
    y = np.where(m < k, m * n, np.where(m < 1.0, (curve(mode, np.maximum(m - k, 0), k) + k) * n, 1.0))
    return np.sign(a) * y


def main(argv):
    out = argv[1]
    wine = argv[2] == "--wine"
    rest = argv[3:] if wine else argv[2:]
    host, plugin = rest[0], rest[1]
    bundle = rest[2] if len(rest) > 2 else plugin
    os.makedirs(out, exist_ok=True)
    z = (lambda p: "Z:" + os.path.abspath(p)) if wine else (lambda p: p)
    prefix = ["wine", host] if wine else [host]
    ramp = np.linspace(-2.0, 2.0, FRAMES).astype(np.float32)
    source = os.path.join(out, "ramp.wav")
    io.write_wav(source, [list(ramp), list(-ramp)])
    failures = []

    def run(target, iface, output, save, sets=(), load=None):
        command = prefix + [z(target), "--" + iface, "--in", z(source), "--out", z(output), "--format", "float",
                            "--block", "256", "--save-state", z(save)]
        if load:
            command += ["--load-state", z(load)]
        for index, value in sets:
            command += ["--set", "%d=%.17g@0" % (index, value)]
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if result.returncode != 0:
            sys.stdout.write(result.stdout.decode(errors="replace"))
            raise SystemExit("host failed: " + " ".join(command))
        return np.array(io.read_wav(output), dtype=np.float64)

    k = np.float64(0.8) ** 2
    audio = {}
    for iface in ("vst2", "vst3"):
        target = bundle if iface == "vst3" else plugin
        for mode in range(7):
            name = os.path.join(out, "ZpLimiter-%s-mode%d" % (iface, mode))
            got = run(target, iface, name + ".wav", name + ".state", sets=[(4, 0.0), (5, mode / 7.0)])
            # The first block ramps Even harmonics from its default to 0.
            expected = transfer(mode, ramp.astype(np.float64), k)[BLOCK:]
            error = max(np.max(np.abs(got[0][BLOCK:] - expected)), np.max(np.abs(got[1][BLOCK:] + expected)))
            print("%s mode %d: largest difference from the closed form %.3g" % (iface, mode, error))
            if error > 2e-6:
                failures.append("%s mode %d differs from the closed form by %.3g" % (iface, mode, error))
            audio[(iface, mode)] = got
        again = run(target, iface, name + "-reloaded.wav", name + "-reloaded.state", load=name + ".state")
        with open(name + ".state", "rb") as a, open(name + "-reloaded.state", "rb") as b:
            if a.read() != b.read():
                failures.append("%s: the state saved after loading differs" % iface)
        if not np.array_equal(again[:, BLOCK:], audio[(iface, 6)][:, BLOCK:]):
            failures.append("%s: the reloaded state sounds different" % iface)
    for mode in range(7):
        if not np.array_equal(audio[("vst2", mode)], audio[("vst3", mode)]):
            failures.append("mode %d: the two interfaces sound different" % mode)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpLimiter: both interfaces match the closed forms; states round-trip byte for byte")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
