#!/usr/bin/python3
"""After a band point of ZpEqualizer's editor was dragged with real X input in the project's host.

  zp_equalizer_drag_check.py impulse OUT.wav          writes a stereo impulse (44.1 kHz, float)
  zp_equalizer_drag_check.py check LOG STATE OUT.wav  checks the result of the run
  zp_equalizer_drag_check.py bands LOG STATE OUT.wav EXPECTED
                                                      checks bands switched on, off or to a type:
                                                      EXPECTED is "BAND:WORD[/WORD],...", a word
                                                      on, off or a type (bands 1..6)

The check: the saved state has band 4 moved up and to the right of where it started; the host
heard of its frequency and gain (VST 2 "automate", VST 3 "performEdit") with the values of that
state; and the audio the host processed afterwards, an impulse, has the response of the state's
bands computed from the cookbook formulas (numpy), within 0.01 dB from 30 Hz to 16 kHz.
"""
import math
import os
import re
import struct
import sys
import zlib
import xml.etree.ElementTree as ET

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import gen_eq_references as ref  # noqa: E402

RATE = 44100
FRAMES = 16384
BAND = 3                     # band 4, the one enabled by default
FIRST = 3 + BAND * 7         # its enable value's parameter index (after the three records)
START_X = ref.MIN_X + (ref.MAX_X - ref.MIN_X) * 4 * 0.125
TYPES = ["Peak", "LowShelf", "HighShelf", "LowPass", "HighPass", "LowPass6", "HighPass6", "BandPass", "Notch"]


def write_impulse(path):
    data = bytearray()
    for i in range(FRAMES):
        data += struct.pack("<ff", 1.0 if i == 0 else 0.0, 1.0 if i == 0 else 0.0)
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", 36 + len(data)) + b"WAVE")
        f.write(b"fmt " + struct.pack("<IHHIIHH", 16, 3, 2, RATE, RATE * 8, 8, 32))
        f.write(b"data" + struct.pack("<I", len(data)) + data)


def read_left(path):
    blob = open(path, "rb").read()
    at, data, channels = 12, None, 2
    while at + 8 <= len(blob):
        tag, size = blob[at:at + 4], struct.unpack("<I", blob[at + 4:at + 8])[0]
        if tag == b"fmt ":
            channels = struct.unpack("<H", blob[at + 10:at + 12])[0]
        elif tag == b"data":
            data = blob[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    values = np.frombuffer(data, dtype="<f4")
    return values[0::channels].astype(float)


def bands_of(state_path):
    data = open(state_path, "rb").read()
    try:
        data = zlib.decompress(data)
    except zlib.error:
        pass
    root = ET.fromstring(data[data.find(b"<"):])
    graph = root.find(".//Graph")
    bands = []
    for p in graph.findall("point"):
        q = float(p.get("q"))
        v = min(max(((q - 20.0) * 0.050125313283208024) ** 4, 0.0), 1.0)
        bands.append(ref.Band(float(p.get("x")), float(p.get("y")), v, TYPES.index(p.get("type", "Peak")),
                              int(p.get("Order", "0")), enabled=p.get("enabled", "1") != "0",
                              depth=float(p.get("Harmonics.Depth", "0"))))
    return bands


def heard_of(log_path):
    sent = {}
    for line in open(log_path, errors="replace"):
        m = re.match(r"\s*(?:automate|performEdit) (\d+) ([-0-9.e]+)", line)
        if m:
            sent[int(m.group(1))] = float(m.group(2))
    return sent


def response_failures(bands, out_path):
    y = read_left(out_path)
    hz = np.geomspace(30.0, 16000.0, 60)
    measured = 20.0 * np.log10(np.maximum(np.abs(np.fft.rfft(y, 1 << 16)), 1e-30))
    bins = np.rint(hz * (1 << 16) / RATE).astype(int)
    at = bins * RATE / float(1 << 16)
    sections = []
    for band in bands:
        if band.enabled:
            sections += ref.sections_of(band, float(RATE), 1.0, False)
    expected = ref.response_db(sections, float(RATE), at)
    worst = float(np.max(np.abs(measured[bins] - expected)))
    print("impulse response against the state's bands: %.5f dB at most" % worst)
    return ["the processed audio does not follow the state's bands (%.4f dB)" % worst] if worst > 0.01 else []


def check_bands(log_path, state_path, out_path, expected):
    """Each named band as EXPECTED says (the others enabled only when band 4, as by default), and
    the host heard the enable value of every band switched from its default."""
    failures = []
    bands = bands_of(state_path)
    wanted = dict(item.split(":", 1) for item in expected.split(","))
    sent = heard_of(log_path)
    for n, band in enumerate(bands[:6], 1):
        want = wanted.get(str(n), "on" if n == BAND + 1 else "off")
        print("band %d: %s, %s (expected %s)" % (n, "on" if band.enabled else "off", TYPES[band.t], want))
        for word in want.split("/"):
            if word in ("on", "off"):
                if band.enabled != (word == "on"):
                    failures.append("band %d is not %s" % (n, word))
                got = sent.get(3 + 7 * (n - 1))
                # Heard when it differs from the default (band 4 alone on).
                if band.enabled != (n == BAND + 1) and got != (1.0 if band.enabled else 0.0):
                    failures.append("the host heard band %d's enable value as %s" % (n, got))
            elif TYPES[band.t] != word:
                failures.append("band %d is %s, not %s" % (n, TYPES[band.t], word))
    failures += response_failures(bands, out_path)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


def check(log_path, state_path, out_path):
    failures = []
    bands = bands_of(state_path)
    b = bands[BAND]
    print("band 4: x %.4f (%.1f Hz), y %.2f dB" % (b.x, 10.0 ** b.x, b.y))
    if not (b.x > START_X + 0.3 and b.y > 6.0):
        failures.append("band 4 did not move up and to the right (from x %.4f, 0 dB)" % START_X)

    sent = heard_of(log_path)
    for kind, value in ((1, (b.x - ref.MIN_X) / (ref.MAX_X - ref.MIN_X)), (2, (b.y + 24.0) / 48.0)):
        got = sent.get(FIRST + kind)
        print("parameter %d: host heard %s, state gives %.6f" % (FIRST + kind, got, value))
        if got is None or abs(got - value) > 2e-6:
            failures.append("the host did not hear parameter %d at %.6f" % (FIRST + kind, value))
    failures += response_failures(bands, out_path)
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    if sys.argv[1] == "impulse":
        write_impulse(sys.argv[2])
        sys.exit(0)
    if sys.argv[1] == "bands":
        sys.exit(check_bands(sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5]))
    sys.exit(check(sys.argv[2], sys.argv[3], sys.argv[4]))
