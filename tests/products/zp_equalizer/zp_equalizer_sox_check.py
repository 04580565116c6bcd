#!/usr/bin/python3
"""ZpEqualizer's band types beside sox's filters of the same design on the same noise.

  zp_equalizer_sox_check.py OUTDIR HOST PLUGIN

One band at a time through the project's host (VST 3 entry) and the matching sox effect (peaking
equalizer, bass and treble shelves, two-pole low and high pass, band pass, band reject); the
difference of the two outputs must stay below -100 dB of the signal. Exit status 77 (skipped)
when sox is not installed.
"""
import math
import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import zp_equalizer_host_check as check  # noqa: E402

# (type, Hz, dB, Q, sox effect)
CASES = [
    (0, 1000.0, 6.0, 0.7, ["equalizer", "1000", "0.7q", "6"]),
    (0, 150.0, -9.0, 2.0, ["equalizer", "150", "2q", "-9"]),
    (1, 120.0, 6.0, 0.707, ["bass", "6", "120", "0.707q"]),
    (2, 6000.0, -4.5, 0.9, ["treble", "-4.5", "6000", "0.9q"]),
    (3, 3000.0, 0.0, 0.707, ["lowpass", "-2", "3000", "0.707q"]),
    (4, 200.0, 0.0, 1.2, ["highpass", "-2", "200", "1.2q"]),
    (7, 1500.0, 0.0, 3.0, ["bandpass", "1500", "3q"]),
    (8, 2500.0, 0.0, 4.0, ["bandreject", "2500", "4q"]),
]


def main(argv):
    if shutil.which("sox") is None:
        print("sox is not installed")
        return 77
    out, host, plugin = argv[1], argv[2], argv[3]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(4)
    noise = [[0.2 * (rng.random() * 2.0 - 1.0) for _ in range(check.FRAMES)] for _ in range(2)]
    source = os.path.join(out, "noise.wav")
    check.write_wav(source, noise)
    failures = []
    for number, (t, hz, db, q, effect) in enumerate(CASES):
        ours = os.path.join(out, "band-%d.wav" % number)
        theirs = os.path.join(out, "sox-%d.wav" % number)
        sets = [(3 + 21, 0.0),  # the default band off
                (3, 1.0), (4, check.normalised_frequency(hz)), (5, (db + 24.0) / 48.0),
                (6, ((20.0 - q) / 19.95) ** 4), (7, t / 8.0)]
        command = [host, plugin, "--vst3", "--in", source, "--out", ours, "--format", "float", "--block", "512"]
        for index, value in sets:
            command += ["--set", "%d=%.17g@0" % (index, value)]
        subprocess.run(command, check=True, stdout=subprocess.DEVNULL, timeout=60)
        subprocess.run(["sox", "-D", source, "-e", "floating-point", "-b", "32", theirs] + effect, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        a, b = check.read_wav(ours), check.read_wav(theirs)
        difference = check.difference_db(a, b)
        print("%-40s %.1f dB" % (" ".join(effect), difference))
        if not difference < -100.0:
            failures.append(" ".join(effect))
    for f in failures:
        print("FAILED: " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
