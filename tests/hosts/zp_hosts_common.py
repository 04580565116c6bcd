"""What the real-host tests share: the products, the parameter each one has set through the host,
the products whose defaults leave the sound as it is, the test signal and the WAV files the hosts
write (Python's wave module for PCM, a small reader for 32-bit float).
"""
import math
import struct
import wave

RATE = 44100

# Product: (parameter index, normalised value) set through the host, chosen to change the sound
# (the analyzer's changes only what it shows). The tuner has no parameter.
PARAMETERS = {
    "ZpAnalyzer": (0, 0.5),
    "ZpAutoPitch": (2, 1.0),
    "ZpAutopan": (0, 1.0),
    "ZpCompressor": (1, 0.7),
    "ZpEqualizer": (1, 0.7),
    "ZpFlanger": (4, 0.85),
    "ZpFreqShifter": (1, 0.6),
    "ZpLimiter": (1, 0.3),
    "ZpOscillator": (1, 0.5),
    "ZpPhaser": (0, 1.0),
    "ZpRingModulator": (3, 0.7),
    "ZpStereoExpander": (0, 1.0),
    "ZpTremolo": (0, 1.0),
    "ZpTuner": None,
    "ZpUtility": (1, 0.7),
    "ZpVibrato": (0, 1.0),
    "ZpWaveShaper": (1, 0.8),
}
PRODUCTS = sorted(PARAMETERS)

# Products whose defaults pass the signal through unchanged; every other one changes it.
TRANSPARENT = {"ZpAnalyzer", "ZpCompressor", "ZpEqualizer", "ZpTuner", "ZpUtility", "ZpWaveShaper"}

# The instrument: plays notes from MIDI.
INSTRUMENT = "ZpOscillator"


def test_signal(seconds=0.5):
    """Stereo test signal: two sines a fifth apart with a touch of a third partial, left and right
    different (a stereo product must see a stereo signal), faded in and out over 5 ms."""
    n = int(RATE * seconds)
    left, right = [], []
    fade = int(RATE * 0.005)
    for i in range(n):
        t = i / RATE
        g = min(1.0, i / fade, (n - 1 - i) / fade)
        left.append(g * (0.25 * math.sin(2 * math.pi * 440 * t) + 0.05 * math.sin(2 * math.pi * 1320 * t)))
        right.append(g * (0.25 * math.sin(2 * math.pi * 660 * t) + 0.05 * math.sin(2 * math.pi * 1980 * t)))
    return [left, right]


def write_wav16(path, channels):
    frames = len(channels[0])
    with wave.open(path, "wb") as w:
        w.setnchannels(len(channels))
        w.setsampwidth(2)
        w.setframerate(RATE)
        data = bytearray()
        for i in range(frames):
            for c in channels:
                data += struct.pack("<h", max(-32768, min(32767, int(round(c[i] * 32767)))))
        w.writeframes(bytes(data))


def read_wav(path):
    """Channels of a RIFF WAVE file: 16/24/32-bit PCM or 32-bit float (format 3 or extensible)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError("%s: not a WAVE file" % path)
    at, fmt, body = 12, None, None
    while at + 8 <= len(data):
        cid, size = data[at:at + 4], struct.unpack_from("<I", data, at + 4)[0]
        chunk = data[at + 8:at + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", chunk)
            if fmt[0] == 0xFFFE and len(chunk) >= 26:
                fmt = (struct.unpack_from("<H", chunk, 24)[0],) + fmt[1:]
        elif cid == b"data":
            body = chunk
        at += 8 + size + (size & 1)
    if fmt is None or body is None:
        raise ValueError("%s: no fmt or data chunk" % path)
    tag, count, _, _, _, bits = fmt
    width = bits // 8
    frames = len(body) // (width * count)
    if tag == 3 and bits == 32:
        values = struct.unpack_from("<%df" % (frames * count), body)
    elif tag == 1 and bits == 16:
        values = [v / 32768.0 for v in struct.unpack_from("<%dh" % (frames * count), body)]
    elif tag == 1 and bits == 32:
        values = [v / 2147483648.0 for v in struct.unpack_from("<%di" % (frames * count), body)]
    elif tag == 1 and bits == 24:
        values = []
        for i in range(frames * count):
            b = body[3 * i:3 * i + 3]
            values.append(int.from_bytes(b, "little", signed=True) / 8388608.0)
    else:
        raise ValueError("%s: format %d with %d bits" % (path, tag, bits))
    return [list(values[c::count]) for c in range(count)]


def zero_crossing_frequency(samples, start, end):
    """Frequency of a periodic signal from its upward zero crossings between two frames."""
    part = samples[start:end]
    ups = [i for i in range(1, len(part)) if part[i - 1] < 0 <= part[i]]
    if len(ups) < 3:
        return 0.0
    return (len(ups) - 1) * RATE / (ups[-1] - ups[0])


def note_frequency(note):
    return 440.0 * 2 ** ((note - 69) / 12.0)


def all_finite(channels):
    return all(math.isfinite(v) for c in channels for v in c)


def peak(channels):
    return max((abs(v) for c in channels for v in c), default=0.0)


def describe_peak(channels):
    """Where the largest sample (or the first non-finite one) is, with its value and its bits as a
    32-bit float: "peak 5.1e+22 at frame 131 of channel 0 (bits 0x6529c4e1)"."""
    worst = (0, 0, 0.0)
    for c, samples in enumerate(channels):
        for i, v in enumerate(samples):
            if not math.isfinite(v):
                worst = (c, i, v)
                break
            if abs(v) > abs(worst[2]):
                worst = (c, i, v)
        if not math.isfinite(worst[2]):
            break
    c, i, v = worst
    bits = struct.unpack("<I", struct.pack("<f", v))[0] if math.isfinite(v) and abs(v) < 3.4e38 else None
    return "peak %.3g at frame %d of channel %d%s" % (v, i, c, " (bits 0x%08x)" % bits if bits is not None else "")


def rms(channels, start, end):
    """Root mean square over all channels between two frames."""
    values = [v for c in channels for v in c[start:end]]
    return math.sqrt(sum(v * v for v in values) / len(values)) if values else 0.0


def difference(a, b, start=0):
    """Largest sample difference over the common length and channels, from frame start on."""
    worst = 0.0
    for ca, cb in zip(a, b):
        for x, y in zip(ca[start:], cb[start:]):
            worst = max(worst, abs(x - y))
    return worst
