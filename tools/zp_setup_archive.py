#!/usr/bin/env python3
"""Builds the installer's payload archive from a setup definition.

Every "file" and "licence" element of the definition that names its source in "src" becomes an
entry: the source's bytes, each as one complete compressed stream (bzip2 block size 9, or zlib
level 9), stored back to back from archive offset 0; the element gains "filestart" (its offset)
and "filesize" (its uncompressed size). The directory (the definition, UTF-8 XML) follows, then
the trailer: MD5 of the uncompressed directory, its stored length (int64 LE) and the flags (uint32
LE: 1 entries compressed, 2 directory compressed, 4 bzip2). With --program the archive is appended
to a copy of that program, followed by "ZSFXZSFX" and the archive's length (int64 LE); without it
the output is the archive alone ("setup.dat").

  zp_setup_archive.py DEFINITION OUTPUT [--program EXE] [--zlib] [--store] [--bzip2-command]
                      [--base DIR]

Relative "src" paths are taken from --base (default: the definition's folder). --bzip2-command
compresses entries with the "bzip2 -9" program instead of Python's bz2 module. The output is the
same bytes on every run for the same inputs.
"""
import argparse
import bz2
import hashlib
import os
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

ENTRY_ELEMENTS = ("file", "licence")


def compress(data, args):
    if args.store:
        return data
    if args.zlib:
        return zlib.compress(data, 9)
    if args.bzip2_command:
        return subprocess.run(["bzip2", "-9", "-c"], input=data, stdout=subprocess.PIPE, check=True).stdout
    return bz2.compress(data, 9)


def build(args):
    tree = ET.parse(args.definition)
    root = tree.getroot()
    base = args.base or os.path.dirname(os.path.abspath(args.definition))
    payload = bytearray()
    for element in root.iter():
        if element.tag.lower() not in ENTRY_ELEMENTS or "src" not in element.attrib:
            continue
        with open(os.path.join(base, element.attrib["src"]), "rb") as f:
            data = f.read()
        element.set("filestart", str(len(payload)))
        element.set("filesize", str(len(data)))
        payload += compress(data, args)
    directory = b'<?xml version="1.0" encoding="UTF-8"?>\n' + ET.tostring(root, encoding="utf-8") + b"\n"
    flags = 0 if args.store else 1
    stored = directory
    if not args.store:
        flags |= 2
        if args.zlib:
            stored = zlib.compress(directory, 9)
        else:
            flags |= 4
            stored = bz2.compress(directory, 9)
    archive = bytes(payload) + stored + hashlib.md5(directory).digest() + struct.pack("<qI", len(stored), flags)
    out = bytearray()
    if args.program:
        with open(args.program, "rb") as f:
            out += f.read()
        out += archive + b"ZSFXZSFX" + struct.pack("<q", len(archive))
    else:
        out += archive
    tmp = args.output + ".tmp"
    with open(tmp, "wb") as f:
        f.write(out)
    os.replace(tmp, args.output)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("definition")
    parser.add_argument("output")
    parser.add_argument("--program")
    parser.add_argument("--base")
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--zlib", action="store_true")
    group.add_argument("--store", action="store_true")
    group.add_argument("--bzip2-command", action="store_true")
    build(parser.parse_args(argv))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
