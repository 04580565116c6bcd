#!/usr/bin/python3
"""ZpOscillator through the project's host, through both interfaces.

  zp_oscillator_host_check.py OUTDIR [--wine] HOST PLUGIN BUNDLE

Checks, per interface:
- the defaults: the input is silenced and the output is a sine of amplitude 0.5 at note 72
  (440 x 2^(3/12) Hz), beside the formula computed here (below -90 dB);
- a MIDI note-on (note 57) and a pitch bend of +0.5 halfway: the frequency of each half by zero
  crossings against 440 x 2^((note - 69 + 2 bend) / 12) within 0.01 Hz;
- a modulator driving a product parameter: a state written here switches modulator 1 on (a sine at
  0.3 Hz times 10 by HiSpeed, Up and down around 0.5 with range 1) with Dry as its target, Wet 0 and "MaxLFOBlockSize" 256. With
  a DC input the output is Dry's gain, value^4 of the host value 0.5 + 0.5 sin(2 pi 3 t_k) of each
  256-sample sub-block k (t_k its start), ramped over the sub-block, though the host gives blocks of
  1024: the last sample of every sub-block against that sequence;
- the state saved after loading that state is byte-identical to a second save, and both
  interfaces give the same audio.
With --wine the host is run through wine and file names get the Z: drive. Exit status 0 when every
check holds.
"""
import math
import os
import re
import struct
import subprocess
import sys
import zlib

RATE = 48000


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


def zero_crossing_frequency(x):
    first = last = None
    periods = -1
    for i in range(1, len(x)):
        if x[i - 1] < 0.0 <= x[i]:
            t = (i - 1) + x[i - 1] / (x[i - 1] - x[i])
            first = t if first is None else first
            last = t
            periods += 1
    return periods * RATE / (last - first) if periods > 0 else 0.0


def difference_db(channels, against):
    signal = sum(v * v for c in against for v in c)
    error = sum((u - v) ** 2 for c, d in zip(channels, against) for u, v in zip(c, d))
    return 10.0 * math.log10(max(error, 1e-300) / max(signal, 1e-300))


def modulated_state(default_state):
    """The default state with modulator 1 on, driving Dry; Wet 0; sub-blocks of 256 samples."""
    xml = zlib.decompress(default_state).decode("utf-8")
    xml = re.sub(r'parameterWet="[^"]*"', 'parameterWet="0"', xml, count=1)
    xml = re.sub(r'MaxLFOBlockSize="[^"]*"', 'MaxLFOBlockSize="256"', xml, count=1)
    lfo = re.search(r"<LFO0 [^>]*>", xml)
    xml = xml[:lfo.start()] + '<LFO0 Enabled="1" Frequency="0.3" HiSpeed="1" Mode="Normal">' + xml[lfo.end():]
    target = re.search(r"<Parameter [^>]*>", xml[lfo.start():])
    start, end = lfo.start() + target.start(), lfo.start() + target.end()
    xml = (xml[:start] + '<Parameter FullRange="0" Invert="0" MaxValue="0.5" ParameterEnabled="1" '
           'ParameterName="Dry" Range="1" ShapeEnabled="0" UseFirstRange="0" Value="0.5">' + xml[end:])
    return xml.encode("utf-8")


def main(argv):
    out = argv[1]
    wine = argv[2] == "--wine"
    host, plugin, bundle = argv[3:6] if wine else argv[2:5]
    z = (lambda p: "Z:" + os.path.abspath(p)) if wine else (lambda p: p)
    prefix = ["wine", host] if wine else [host]
    os.makedirs(out, exist_ok=True)
    failures = []

    def run(target, iface, source, output, block, extra):
        command = prefix + [z(target), "--" + iface, "--in", z(source), "--out", z(output), "--format", "float",
                            "--block", str(block)] + extra
        result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
        if result.returncode != 0:
            sys.stdout.write(result.stdout.decode(errors="replace"))
            raise SystemExit("host failed: " + " ".join(command))

    n = 2 * RATE
    noise_source = os.path.join(out, "noise.wav")
    seed = 5
    noise = []
    for _ in range(2):
        channel = []
        for _ in range(n):
            seed = (seed * 1103515245 + 12345) & 0x7FFFFFFF
            channel.append(0.25 * (seed / 2147483647.0 * 2.0 - 1.0))
        noise.append(channel)
    write_wav(noise_source, noise)
    dc_source = os.path.join(out, "dc.wav")
    write_wav(dc_source, [[1.0] * n, [1.0] * n])

    audio = {}
    for iface in ("vst2", "vst3"):
        target = bundle if iface == "vst3" else plugin
        # Defaults.
        default_wav = os.path.join(out, "default-%s.wav" % iface)
        default_state = os.path.join(out, "default-%s.state" % iface)
        run(target, iface, noise_source, default_wav, 256, ["--save-state", z(default_state)])
        y = read_wav(default_wav)
        f72 = 440.0 * 2.0 ** (3.0 / 12.0)
        reference = [[0.5 * math.sin(2.0 * math.pi * f72 * i / RATE) for i in range(n)] for _ in range(2)]
        db = difference_db(y, reference)
        print("%s: defaults against 0.5 sin(2 pi %.4f t): %.1f dB" % (iface, f72, db))
        if db > -90.0:
            failures.append("%s: the default output is not the sine of note 72 (%.1f dB)" % (iface, db))

        # MIDI note 57, then a bend of +0.5 (value 12288) halfway.
        midi_wav = os.path.join(out, "midi-%s.wav" % iface)
        run(target, iface, noise_source, midi_wav, 256, ["--midi", "0:90,39,64", "--midi", "%d:E0,00,60" % (n // 2)])
        y = read_wav(midi_wav)[0]
        bend = (12288 - 8192) / 8191.0
        # The bend arrives with the block it falls in: a block either side of it is left out.
        halves = ((y[:n // 2 - 512], 220.0), (y[n // 2 + 512:], 440.0 * 2.0 ** ((57 - 69 + 2.0 * bend) / 12.0)))
        for part, expected in halves:
            measured = zero_crossing_frequency(part)
            print("%s: MIDI %.4f Hz, expected %.4f Hz" % (iface, measured, expected))
            if abs(measured - expected) > 0.01:
                failures.append("%s: MIDI pitch %.4f Hz instead of %.4f Hz" % (iface, measured, expected))

        # A modulator driving Dry.
        with open(default_state, "rb") as f:
            state = modulated_state(f.read())
        modulated_state_path = os.path.join(out, "modulated-%s.xml" % iface)
        with open(modulated_state_path, "wb") as f:
            f.write(state)
        modulated_wav = os.path.join(out, "modulated-%s.wav" % iface)
        saved = os.path.join(out, "modulated-%s.state" % iface)
        run(target, iface, dc_source, modulated_wav, 1024,
            ["--load-state", z(modulated_state_path), "--save-state", z(saved)])
        y = read_wav(modulated_wav)[0]

        def gain(k):
            return (0.5 + 0.5 * math.sin(2.0 * math.pi * 3.0 * 256.0 * k / RATE)) ** 4

        worst = 0.0
        for k in range(1, n // 256):
            expected = gain(k - 1) + (gain(k) - gain(k - 1)) * 255.0 / 256.0
            worst = max(worst, abs(y[256 * k + 255] - expected))
        swing = max(y) - min(y)
        print("%s: modulated Dry: output swing %.3f, largest difference from the sequence %.2e" % (iface, swing, worst))
        if worst > 3e-5 or swing < 0.5:
            failures.append("%s: the modulator's trace differs (%.2e, swing %.3f)" % (iface, worst, swing))
        # The state of the modulated run, loaded and saved again, stays the same.
        again = os.path.join(out, "modulated-%s-again.state" % iface)
        run(target, iface, dc_source, os.path.join(out, "again-%s.wav" % iface), 1024,
            ["--load-state", z(saved), "--save-state", z(again)])
        with open(saved, "rb") as a, open(again, "rb") as b:
            if a.read() != b.read():
                failures.append("%s: the state saved after loading differs" % iface)
        if 'ParameterName="Dry"' not in zlib.decompress(open(saved, "rb").read()).decode("utf-8"):
            failures.append("%s: the modulator's target was not kept in the state" % iface)
        audio[iface] = (read_wav(default_wav), y)
    if audio["vst2"] != audio["vst3"]:
        failures.append("the two interfaces sound different")
    for f in failures:
        print("FAILED: " + f)
    if not failures:
        print("ZpOscillator: defaults, MIDI pitch and the modulated parameter as expected through both interfaces")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
