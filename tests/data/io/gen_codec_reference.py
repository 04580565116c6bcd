#!/usr/bin/env python3
"""Writes tests/data/io/codec_reference.txt: for each single-byte character set, the character of
every byte 0x00-0xFF as Python's codecs decode it (FFFD where Python has no mapping), and, for
comparison, as iconv decodes it (---- where iconv rejects the byte or lacks the set).
Line format: <codec name> <python codec> then 256 fields "PPPP/IIII" (hex).
Run from the repository root: python3 tests/data/io/gen_codec_reference.py"""
import os
import subprocess

SETS = [
    ("KOI8-R", "koi8_r", "KOI8-R"), ("KOI8-U", "koi8_u", "KOI8-U"),
    ("ISO-8859-2", "iso8859_2", "ISO-8859-2"), ("ISO-8859-3", "iso8859_3", "ISO-8859-3"),
    ("ISO-8859-4", "iso8859_4", "ISO-8859-4"), ("ISO-8859-5", "iso8859_5", "ISO-8859-5"),
    ("ISO-8859-6", "iso8859_6", "ISO-8859-6"), ("ISO-8859-7", "iso8859_7", "ISO-8859-7"),
    ("ISO-8859-8", "iso8859_8", "ISO-8859-8"), ("ISO-8859-9", "iso8859_9", "ISO-8859-9"),
    ("ISO-8859-10", "iso8859_10", "ISO-8859-10"), ("ISO-8859-13", "iso8859_13", "ISO-8859-13"),
    ("ISO-8859-14", "iso8859_14", "ISO-8859-14"), ("ISO-8859-16", "iso8859_16", "ISO-8859-16"),
    ("IBM850", "cp850", "CP850"), ("IBM874", "cp874", "CP874"), ("IBM866", "cp866", "CP866"),
    ("windows-1250", "cp1250", "CP1250"), ("windows-1251", "cp1251", "CP1251"),
    ("windows-1252", "cp1252", "CP1252"), ("windows-1253", "cp1253", "CP1253"),
    ("windows-1254", "cp1254", "CP1254"), ("windows-1255", "cp1255", "CP1255"),
    ("windows-1256", "cp1256", "CP1256"), ("windows-1257", "cp1257", "CP1257"),
    ("windows-1258", "cp1258", "CP1258"), ("Apple Roman", "mac_roman", "MACINTOSH"),
    ("roman8", "hp_roman8", "HP-ROMAN8"),
]


def python_char(codec, b):
    try:
        s = bytes([b]).decode(codec)
        return ord(s) if len(s) == 1 else 0xFFFD
    except UnicodeDecodeError:
        return 0xFFFD


def iconv_char(charset, b):
    try:
        r = subprocess.run(["iconv", "-f", charset, "-t", "UTF-16LE"], input=bytes([b]),
                           capture_output=True, timeout=10)
    except (OSError, subprocess.TimeoutExpired):
        return None
    if r.returncode != 0 or len(r.stdout) != 2:
        return None
    return r.stdout[0] | (r.stdout[1] << 8)


def main():
    out = []
    for name, codec, charset in SETS:
        fields = []
        for b in range(256):
            p = python_char(codec, b)
            i = iconv_char(charset, b)
            fields.append("%04X/%s" % (p, "----" if i is None else "%04X" % i))
        out.append("%s\t%s\t%s" % (name, codec, " ".join(fields)))
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "codec_reference.txt")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
