"""Runs a product's plug-in file through the project's host for the products' host checks.

Host(argv) takes OUTDIR [--wine] HOST PLUGIN [BUNDLE] from a check's command line; run() processes
a wav with parameter settings (normalised values set at frame 0) and saves the state, optionally
after loading one, and returns the output as a numpy array (channels x frames).
"""
import os
import subprocess
import sys

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "zp_equalizer"))
import zp_equalizer_host_check as wav  # noqa: E402


class Host:
    def __init__(self, argv):
        self.out = argv[1]
        self.wine = argv[2] == "--wine"
        rest = argv[3:] if self.wine else argv[2:]
        self.host, self.plugin = rest[0], rest[1]
        self.bundle = rest[2] if len(rest) > 2 else self.plugin
        os.makedirs(self.out, exist_ok=True)

    def path(self, name):
        return os.path.join(self.out, name)

    def z(self, p):
        return "Z:" + os.path.abspath(p) if self.wine else p

    def write(self, name, channels):
        wav.write_wav(self.path(name), [list(map(float, c)) for c in channels])
        return self.path(name)

    def run(self, iface, source, output, save, sets=(), load=None, block=256, rate=None):
        target = self.bundle if iface == "vst3" else self.plugin
        command = (["wine", self.host] if self.wine else [self.host]) + [
            self.z(target), "--" + iface, "--in", self.z(source), "--out", self.z(self.path(output)),
            "--format", "float", "--block", str(block), "--save-state", self.z(self.path(save))]
        if load:
            command += ["--load-state", self.z(self.path(load))]
        for index, value in sets:
            command += ["--set", "%d=%.17g@0" % (index, value)]
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if result.returncode != 0:
            sys.stdout.write(result.stdout.decode(errors="replace"))
            raise SystemExit("host failed: " + " ".join(command))
        return np.array(wav.read_wav(self.path(output)), dtype=np.float64)

    def same_file(self, a, b):
        with open(self.path(a), "rb") as x, open(self.path(b), "rb") as y:
            return x.read() == y.read()
