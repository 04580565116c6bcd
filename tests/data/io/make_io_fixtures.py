#!/usr/bin/env python3
"""Writes the io test fixtures with Python's standard library only (independent of our code):
  zlib_python.bin / zlib_python.raw   data deflated by Python's zlib and the original bytes
  xml_python.xml / xml_python.txt     a document written by xml.dom.minidom and its flattened tree
  xml_latin2.xml                      a document declared and encoded as ISO-8859-2
  pack_python.zprf / pack_python.txt  a resource pack and its resource table
Run from the repository root: python3 tests/data/io/make_io_fixtures.py"""
import hashlib
import os
import random
import struct
import zlib
import xml.dom.minidom

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data, mode="wb"):
    with open(os.path.join(HERE, name), mode) as f:
        f.write(data)


def zlib_fixture():
    rnd = random.Random(5)
    raw = b"".join(bytes([rnd.randrange(256)]) * rnd.randrange(1, 40) for _ in range(3000))
    raw += bytes(rnd.randrange(256) for _ in range(5000))
    write("zlib_python.raw", raw)
    write("zlib_python.bin", zlib.compress(raw, 6))


def flatten(node, depth, out):
    """One line per element: depth, name, sorted attributes, text with white space collapsed."""
    attrs = sorted(node.attributes.items(), key=lambda kv: kv[0].lower())
    text = " ".join("".join(c.data for c in node.childNodes
                            if c.nodeType in (c.TEXT_NODE, c.CDATA_SECTION_NODE)).split())
    out.append("%d|%s|%s|%s" % (depth, node.tagName,
                                ";".join("%s=%s" % (k, v.replace("\n", "\\n")) for k, v in attrs), text))
    for c in node.childNodes:
        if c.nodeType == c.ELEMENT_NODE:
            flatten(c, depth + 1, out)


def xml_fixture():
    doc = xml.dom.minidom.Document()
    root = doc.createElement("settings")
    root.setAttribute("version", "5.03")
    root.setAttribute("Name", "Caf\u00e9 & <Bar> \"quoted\" 'single'")
    doc.appendChild(root)
    for i in range(20):
        p = doc.createElement("preset")
        p.setAttribute("id", str(i))
        p.setAttribute("gain", "%.6f" % (i * 0.25 - 2))
        p.setAttribute("label", "\u0141\u00f3d\u017a \u20ac %d \U0001F600" % i)
        p.appendChild(doc.createTextNode("text of preset %d with  extra   blanks" % i))
        sub = doc.createElement("band")
        sub.setAttribute("q", "0.707")
        p.appendChild(sub)
        root.appendChild(p)
    c = doc.createElement("notes")
    c.appendChild(doc.createCDATASection("raw <cdata> & stuff"))
    root.appendChild(c)
    data = doc.toprettyxml(indent="  ", encoding="utf-8")
    write("xml_python.xml", data)
    out = []
    flatten(xml.dom.minidom.parseString(data).documentElement, 0, out)
    write("xml_python.txt", ("\n".join(out) + "\n").encode("utf-8"))


def latin2_fixture():
    text = ('<?xml version="1.0" encoding="ISO-8859-2"?>\n'
            '<doc city="\u0141\u00f3d\u017a">\u017b\u00f3\u0142w \u0105\u0119</doc>\n')
    write("xml_latin2.xml", text.encode("iso8859_2"))


def pack_fixture():
    rnd = random.Random(7)
    items = [("logo", b"PNGDATA" * 50, False), ("style", b"<style a='1'/>" * 30, True),
             ("empty", b"", False), ("noise", bytes(rnd.randrange(256) for _ in range(3000)), True),
             ("eq", b"eq-resource", False)]
    payload = b""
    elements = []
    table = []
    for i, (name, data, compressed) in enumerate(items):
        stored = zlib.compress(data, 9) if compressed else data
        tag = "resourceEq" if name == "eq" else "resource"
        elements.append('<%s id="%s" offset="%d" size="%d" compressed="%d"/>'
                        % (tag, name, len(payload), len(stored), 1 if compressed else 0))
        table.append("%s %d %d %d %s" % (name, len(payload), len(stored), 1 if compressed else 0,
                                         hashlib.md5(data).hexdigest()))
        payload += stored
    index = ('<?xml version="1.0" encoding="utf-8"?>\n<solution>\n<resources>'
             + "".join(elements) + '<xresource id="x" filename="a.zprf"/></resources>\n</solution>\n')
    packed = zlib.compress(index.encode("utf-8"), 9)
    write("pack_python.zprf", struct.pack("<III", 0, len(packed), len(payload)) + packed + payload)
    write("pack_python.txt", ("\n".join(table) + "\n").encode())


if __name__ == "__main__":
    zlib_fixture()
    xml_fixture()
    latin2_fixture()
    pack_fixture()
