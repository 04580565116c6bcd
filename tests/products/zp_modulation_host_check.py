#!/usr/bin/python3
"""A modulation product through the project's host, through both interfaces, at its defaults.

  zp_modulation_host_check.py OUTDIR PRODUCT [--wine] HOST PLUGIN [BUNDLE]

Writes OUTDIR/input.wav (stereo noise, 48 kHz, float), then per interface the processed audio and
its state; loads that state into a fresh instance, processes again and saves again. Checks: the
second state is byte-identical to the first, the audio is the same both times (within -120 dB) and through both
interfaces, and for the ring modulator, the tremolo and the auto-pan it matches their formulas at
the defaults computed here (difference below -90 dB of the signal). Exit status 0 when every check
holds. With --wine the host is run through wine and file names get the Z: drive.
"""
import math
import os
import random
import struct
import subprocess
import sys

RATE = 48000
FRAMES = RATE // 2


def write_wav(path, channels):
    n = len(channels[0])
    data = bytearray()
    for i in range(n):
        for c in channels:
            data += struct.pack("<f", c[i])
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, len(channels), RATE, RATE * 4 * len(channels),
                                      4 * len(channels), 32))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_wav(path):
    with open(path, "rb") as f:
        blob = f.read()
    at, fmt, data = 12, None, None
    while at + 8 <= len(blob):
        tag, size = blob[at:at + 4], struct.unpack("<I", blob[at + 4:at + 8])[0]
        body = blob[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            data = body
        at += 8 + size + (size & 1)
    channels = fmt[1]
    values = struct.unpack("<%df" % (len(data) // 4), data)
    return [list(values[c::channels]) for c in range(channels)]


def ring_modulator(x):
    # Oscillator 1 at 1 kHz, depth 1, the right channel a tenth of a period later.
    return [[(v + 1e-15) * math.sin(2 * math.pi * (1000.0 * i / RATE + 0.1 * c)) for i, v in enumerate(ch)]
            for c, ch in enumerate(x)]


def tremolo(x):
    # Depth 0.4 at 4 Hz, no phase difference, invert off: gain 1 - (1 - r) d.
    out = []
    for ch in x:
        out.append([v * (1.0 - (1.0 - (math.sin(2 * math.pi * 4.0 * i / RATE) + 1.0) / 2.0) * 0.4)
                    for i, v in enumerate(ch)])
    return out


def autopan(x):
    # Depth 0.4 at 4 Hz, pan law 6 dB (h = 1).
    left, right = [], []
    for i, (a, b) in enumerate(zip(x[0], x[1])):
        a, b = a + 1e-15, b + 1e-15
        e = math.sin(2 * math.pi * 4.0 * i / RATE) * 0.4
        if e >= 0:
            left.append(a * (1 - e))
            right.append(b + a * e)
        else:
            left.append(a - b * e)
            right.append(b * (1 + e))
    return [left, right]


REFERENCES = {"ZpRingModulator": ring_modulator, "ZpTremolo": tremolo, "ZpAutopan": autopan}


def difference_db(channels, against):
    signal = sum(v * v for c in against for v in c)
    error = sum((u - v) ** 2 for c, d in zip(channels, against) for u, v in zip(c, d))
    return 10.0 * math.log10(max(error, 1e-300) / max(signal, 1e-300))


def main(argv):
    out, product = argv[1:3]
    wine = argv[3] == "--wine"
    rest = argv[4:] if wine else argv[3:]
    host, plugin = rest[0], rest[1]
    bundle = rest[2] if len(rest) > 2 else plugin
    z = (lambda p: "Z:" + os.path.abspath(p)) if wine else (lambda p: p)
    prefix = ["wine", host] if wine else [host]
    os.makedirs(out, exist_ok=True)
    rng = random.Random(33)
    noise = [[0.25 * (rng.random() * 2.0 - 1.0) for _ in range(FRAMES)] for _ in range(2)]
    source = os.path.join(out, "input.wav")
    write_wav(source, noise)
    failures = []

    def run(iface, target, output, save, load=None):
        command = prefix + [z(target), "--" + iface, "--in", z(source), "--out", z(output), "--format", "float",
                            "--block", "256", "--save-state", z(save)]
        if load:
            command += ["--load-state", z(load)]
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if result.returncode != 0:
            sys.stdout.write(result.stdout.decode(errors="replace"))
            raise SystemExit("host failed: " + " ".join(command))

    audio = {}
    for iface in ("vst2", "vst3"):
        target = bundle if iface == "vst3" else plugin
        first_wav = os.path.join(out, "%s-%s.wav" % (product, iface))
        first_state = os.path.join(out, "%s-%s.state" % (product, iface))
        again_wav = os.path.join(out, "%s-%s-reloaded.wav" % (product, iface))
        again_state = os.path.join(out, "%s-%s-reloaded.state" % (product, iface))
        run(iface, target, first_wav, first_state)
        run(iface, target, again_wav, again_state, load=first_state)
        with open(first_state, "rb") as a, open(again_state, "rb") as b:
            if a.read() != b.read():
                failures.append("%s: the state saved after loading differs" % iface)
        first, again = read_wav(first_wav), read_wav(again_wav)
        # The state keeps six decimals: a reloaded rate may differ by that much.
        db = difference_db(again, first)
        print("%s: reloaded state against the first run %.1f dB" % (iface, db))
        if db > -120.0:
            failures.append("%s: the reloaded state sounds different (%.1f dB)" % (iface, db))
        if any(not math.isfinite(v) for c in first for v in c):
            failures.append("%s: output not finite" % iface)
        audio[iface] = first
        if product in REFERENCES:
            db = difference_db(first, REFERENCES[product](noise))
            print("%s: difference from the formula %.1f dB" % (iface, db))
            if db > -90.0:
                failures.append("%s differs from the formula (%.1f dB)" % (iface, db))
    if audio["vst3"] != audio["vst2"]:
        failures.append("the two interfaces sound different (%.1f dB)" % difference_db(audio["vst3"], audio["vst2"]))
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("%s: both interfaces agree; states round-trip byte for byte" % product)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
