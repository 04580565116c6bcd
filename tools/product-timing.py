#!/usr/bin/env python3
# Each product's processing time per sample, the native Release plug-in beside the 32-bit Windows
# one under Wine, both through the project's host (zp_host --time: the plug-in's own processing,
# median over rounds) on the same input: stereo pink noise at -12 dBFS RMS, 48 kHz, 256-sample
# blocks, default settings, the median over several processes (7 by default) with their range
# (under Wine each process places the code in memory anew, and some placements run slower). Prints
# a Markdown table for the benchmark section of the README.
# Not part of the test runs: it takes a few minutes and its figures depend on the machine.
#
# Usage: product-timing.py [--native DIR] [--win32 DIR] [--rounds N] [--seconds S] [--block N]
#                          [--cpu N] [--only NAME] [--processes N]
#   DIR defaults: build/native-release and build/win32 under the source tree; --cpu pins both
#   hosts to one processor, as the benchmarks run (taskset; under Wine through ZP_WINE_CPU, which
#   keeps Wine's own processes off it).
import argparse
import glob
import os
import re
import struct
import subprocess
import sys
import tempfile

import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RATE = 48000


def write_pink_noise(path, seconds):
    # White noise shaped by 1/sqrt(f) in the frequency domain, each channel its own, -12 dBFS RMS.
    random = np.random.default_rng(12)
    n = int(RATE * seconds)
    channels = []
    for _ in range(2):
        spectrum = np.fft.rfft(random.standard_normal(n))
        k = np.arange(len(spectrum), dtype=np.float64)
        k[0] = 1.0
        x = np.fft.irfft(spectrum / np.sqrt(k), n)
        channels.append(x / np.sqrt(np.mean(x * x)) * 10 ** (-12 / 20))
    data = np.stack(channels).T.astype("<f4").tobytes()
    header = (b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE" + b"fmt " +
              struct.pack("<IHHIIHH", 16, 3, 2, RATE, RATE * 8, 8, 32) + b"data" + struct.pack("<I", len(data)))
    with open(path, "wb") as f:
        f.write(header + data)


def products(folder, suffix):
    found = {}
    for path in glob.glob(os.path.join(folder, "products", "zp_*", "Zp*" + suffix)):
        found[os.path.splitext(os.path.basename(path))[0]] = path
    return found


def run_time(command, cpu, wine=False):
    # Under Wine the script pins the program and keeps Wine's own processes off its processor.
    env = dict(os.environ)
    if cpu is not None and wine:
        env["ZP_WINE_CPU"] = str(cpu)
    elif cpu is not None:
        command = ["taskset", "-c", str(cpu)] + command
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=900, env=env)
    text = result.stdout.decode(errors="replace")
    match = re.search(r"processing time: ([0-9.eE+-]+) ns per sample", text)
    if result.returncode != 0 or match is None:
        sys.stderr.write(text)
        return None
    return float(match.group(1))


def median_of(processes, run):
    # The median of the processes that gave a figure, with the lowest and the highest; None when
    # none did.
    figures = sorted(v for v in (run() for _ in range(max(processes, 1))) if v is not None)
    return (figures[len(figures) // 2], figures[0], figures[-1]) if figures else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "native-release"))
    parser.add_argument("--win32", default=os.path.join(ROOT, "build", "win32"))
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--seconds", type=float, default=4.0)
    parser.add_argument("--block", type=int, default=256)
    parser.add_argument("--cpu", type=int, default=None)
    parser.add_argument("--only", default=None)
    parser.add_argument("--processes", type=int, default=7)
    args = parser.parse_args()

    native_host = os.path.join(args.native, "host", "zp_host")
    win32_host = os.path.join(args.win32, "host", "zp_host.exe")
    for host in (native_host, win32_host):
        if not os.path.exists(host):
            raise SystemExit("missing " + host + " (build the host and the products in both trees)")
    native, win32 = products(args.native, ".so"), products(args.win32, ".dll")
    names = sorted(set(native) | set(win32))
    if args.only:
        names = [n for n in names if args.only in n]
    wine = [os.path.join(ROOT, "tools", "wine-run.sh")]
    subprocess.run(["bash", os.path.join(ROOT, "tools", "wine-setup.sh")], check=True)

    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "pink.wav")
        write_pink_noise(source, args.seconds)
        common = ["--vst2", "--block", str(args.block), "--time", str(args.rounds)]
        rows = []
        for name in names:
            n = w = None
            if name in native:
                n = median_of(args.processes,
                              lambda: run_time([native_host, native[name], "--in", source] + common, args.cpu))
            if name in win32:
                w = median_of(args.processes, lambda: run_time(
                    wine + [win32_host, "Z:" + win32[name], "--in", "Z:" + source] + common, args.cpu, True))
            rows.append((name, n, w))
            sys.stderr.write("%s: %s / %s\n" % (name, n, w))

    def cell(v):
        return "%.1f (%.1f-%.1f)" % v if v is not None else "n/a"

    print("| product | native ns/sample (range) | Wine (win32) ns/sample (range) | Wine / native |")
    print("|---|---:|---:|---:|")
    for name, n, w in rows:
        ratio = "%.2f" % (w[0] / n[0]) if n and w else "n/a"
        print("| %s | %s | %s | %s |" % (name, cell(n), cell(w), ratio))


if __name__ == "__main__":
    main()
