#!/usr/bin/env python3
"""Writes the WAV fixtures of the host tests with Python's own wave and struct modules, and a
text file with the sample values each must decode to (exact fractions of the integer codes)."""
import math
import os
import struct
import wave

here = os.path.dirname(os.path.abspath(__file__))
frames = 37


def samples(channels):
    # Distinct, sign-changing values including both extremes of the PCM range.
    out = []
    for i in range(frames):
        row = []
        for c in range(channels):
            row.append(math.sin(0.37 * i + c) * (1.0 if i % 5 else 1.2))
        out.append(row)
    return out


def clip(v, lo, hi):
    return max(lo, min(hi, v))


def write_pcm(name, width, channels):
    scale = 1 << (8 * width - 1)
    data = bytearray()
    expected = []
    for row in samples(channels):
        for v in row:
            code = clip(int(round(v * (scale - 1))), -scale, scale - 1)
            data += code.to_bytes(width, "little", signed=True)
            expected.append(code / scale)
    with wave.open(os.path.join(here, name), "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(48000)
        w.writeframes(bytes(data))
    return expected


def write_float(name, channels, extensible):
    values = [struct.unpack("<f", struct.pack("<f", v))[0] for row in samples(channels) for v in row]
    data = struct.pack("<%df" % len(values), *values)
    if extensible:
        # WAVE_FORMAT_EXTENSIBLE with the IEEE float sub-format GUID.
        guid = struct.pack("<IHH8B", 3, 0x0000, 0x0010, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71)
        fmt = struct.pack("<HHIIHHHHI", 0xFFFE, channels, 96000, 96000 * 4 * channels, 4 * channels, 32,
                          22, 32, 0) + guid
    else:
        fmt = struct.pack("<HHIIHH", 3, channels, 96000, 96000 * 4 * channels, 4 * channels, 32)
    # An unknown chunk before the data, of odd size, to exercise padding.
    extra = b"LIST" + struct.pack("<I", 3) + b"abc" + b"\0"
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + extra + b"data" + struct.pack("<I", len(data)) + data
    with open(os.path.join(here, name), "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)
    return values


def write_expected(name, values):
    with open(os.path.join(here, name), "w") as f:
        f.write("\n".join(repr(v) for v in values) + "\n")


write_expected("pcm16_stereo.txt", write_pcm("pcm16_stereo.wav", 2, 2))
write_expected("pcm24_mono.txt", write_pcm("pcm24_mono.wav", 3, 1))
write_expected("float_5ch.txt", write_float("float_5ch.wav", 5, False))
write_expected("float_ext_3ch.txt", write_float("float_ext_3ch.wav", 3, True))
