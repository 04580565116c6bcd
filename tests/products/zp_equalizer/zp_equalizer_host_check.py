#!/usr/bin/python3
"""ZpEqualizer through the project's host, through both interfaces, with a few bands set.

  zp_equalizer_host_check.py OUTDIR [--wine] HOST PLUGIN [BUNDLE]

Writes OUTDIR/input.wav (stereo noise, 48 kHz, float), then per interface the processed audio
ZpEqualizer-<iface>.wav and its state; loads that state into a fresh instance, processes again and
saves again. Checks: the second state is byte-identical to the first, the audio is the same both
times and through both interfaces, and it matches the cascade of the cookbook sections computed
here in double precision (difference below -100 dB of the signal). With --wine the host is run
through wine and file names get the Z: drive. Exit status 0 when every check holds.
"""
import math
import os
import random
import struct
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import gen_eq_references as ref  # noqa: E402

RATE = 48000
FRAMES = RATE  # one second

MIN_X, MAX_X = ref.MIN_X, ref.MAX_X


def normalised_frequency(hz):
    return (math.log10(hz) - MIN_X) / (MAX_X - MIN_X)


# (band, type, Hz, dB, order): three bands set, the others as the defaults leave them.
BANDS = [(0, 1, 120.0, 6.0, 0), (3, 0, 1000.0, -9.0, 0), (5, 3, 6000.0, 0.0, 0)]
DEFAULT_Q = 0.8746168546108518


def settings():
    sets = []
    for band, t, hz, db, _ in BANDS:
        first = 3 + band * 7
        sets += [(first, 1.0), (first + 1, normalised_frequency(hz)), (first + 2, (db + 24.0) / 48.0),
                 (first + 4, t / 8.0)]
    return sets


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
    assert blob[:4] == b"RIFF" and blob[8:12] == b"WAVE", path
    at, fmt, data = 12, None, None
    while at + 8 <= len(blob):
        tag, size = blob[at:at + 4], struct.unpack("<I", blob[at + 4:at + 8])[0]
        body = blob[at + 8:at + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            data = body
        at += 8 + size + (size & 1)
    code, channels, _, _, _, bits = fmt
    assert code in (3, 0xFFFE) and bits == 32, (path, fmt)
    values = struct.unpack("<%df" % (len(data) // 4), data)
    return [list(values[c::channels]) for c in range(channels)]


def reference(channel):
    """The three bands' sections (the defaults leave the other bands off) run in double."""
    sections = []
    for _, t, hz, db, order in BANDS:
        band = ref.Band(math.log10(hz), db, DEFAULT_Q, t, order)
        sections += ref.sections_of(band, float(RATE), 1.0, False)
    y = list(channel)
    for b, a in sections:
        b0, b1, b2 = (v / a[0] for v in b)
        a1, a2 = a[1] / a[0], a[2] / a[0]
        x1 = x2 = y1 = y2 = 0.0
        out = []
        for x in y:
            v = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
            x2, x1, y2, y1 = x1, x, y1, v
            out.append(v)
        y = out
    return y


def difference_db(channels, against):
    signal = sum(v * v for c in against for v in c)
    error = sum((u - v) ** 2 for c, d in zip(channels, against) for u, v in zip(c, d))
    return 10.0 * math.log10(max(error, 1e-300) / signal)


def main(argv):
    out = argv[1]
    wine = argv[2] == "--wine"
    rest = argv[3:] if wine else argv[2:]
    host, plugin = rest[0], rest[1]
    bundle = rest[2] if len(rest) > 2 else plugin
    os.makedirs(out, exist_ok=True)
    z = (lambda p: "Z:" + os.path.abspath(p)) if wine else (lambda p: p)
    prefix = ["wine", host] if wine else [host]

    rng = random.Random(27)
    noise = [[0.25 * (rng.random() * 2.0 - 1.0) for _ in range(FRAMES)] for _ in range(2)]
    source = os.path.join(out, "input.wav")
    write_wav(source, noise)

    failures = []

    def run(iface, target, output, save, load=None, sets=()):
        command = prefix + [z(target), "--" + iface, "--in", z(source), "--out", z(output), "--format", "float",
                            "--block", "256", "--save-state", z(save)]
        if load:
            command += ["--load-state", z(load)]
        for index, value in sets:
            command += ["--set", "%d=%.17g@0" % (index, value)]
        command.append("--info")
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        text = result.stdout.decode(errors="replace")
        if result.returncode != 0:
            sys.stdout.write(text)
            raise SystemExit("host failed: " + " ".join(command))
        # The tail: (sections + 1) x 1024 samples.
        tails = [int(line.split()[1]) for line in text.splitlines() if line.startswith("tail:")]
        if not tails or tails[0] <= 0 or tails[0] % 1024 != 0:
            failures.append("%s: tail reported as %s" % (iface, tails))

    expected = [reference(c) for c in noise]
    audio = {}
    for iface in ("vst2", "vst3"):
        target = bundle if iface == "vst3" else plugin
        first_wav = os.path.join(out, "ZpEqualizer-%s.wav" % iface)
        first_state = os.path.join(out, "ZpEqualizer-%s.state" % iface)
        again_wav = os.path.join(out, "ZpEqualizer-%s-reloaded.wav" % iface)
        again_state = os.path.join(out, "ZpEqualizer-%s-reloaded.state" % iface)
        run(iface, target, first_wav, first_state, sets=settings())
        run(iface, target, again_wav, again_state, load=first_state)
        with open(first_state, "rb") as a, open(again_state, "rb") as b:
            if a.read() != b.read():
                failures.append("%s: the state saved after loading differs" % iface)
        first, again = read_wav(first_wav), read_wav(again_wav)
        # The state keeps Q values with six decimals: the reloaded bands may differ by that much.
        db = difference_db(again, first)
        print("%s: reloaded state against the first run %.1f dB" % (iface, db))
        if db > -120.0:
            failures.append("%s: the reloaded state sounds different (%.1f dB)" % (iface, db))
        audio[iface] = first
        for c in range(2):
            signal = sum(v * v for v in expected[c])
            error = sum((u - v) ** 2 for u, v in zip(first[c], expected[c]))
            db = 10.0 * math.log10(max(error, 1e-300) / signal)
            print("%s channel %d: difference from the reference cascade %.1f dB" % (iface, c, db))
            if db > -100.0:
                failures.append("%s channel %d differs from the reference (%.1f dB)" % (iface, c, db))
    db = difference_db(audio["vst3"], audio["vst2"])
    print("VST 3 against VST 2: %.1f dB" % db)
    if db > -120.0:
        failures.append("the two interfaces sound different (%.1f dB)" % db)
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpEqualizer: both interfaces match the reference; states round-trip byte for byte")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
