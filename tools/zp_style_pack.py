#!/usr/bin/env python3
"""Style packs: reader and writer of the pack layout, and the builder of the default pack.

A pack is a 12-byte header (int32 0, index length, payload length; little-endian), the XML index
(zlib-compressed) and the payload. The index root is the style definition; its element
"resources" lists every resource as <resource id=".." offset=".." size=".." compressed="0|1"/>.

  zp_style_pack.py build DESCRIPTION.json OUT.zprf   the default pack, the same bytes on every run
  zp_style_pack.py check PACK.zprf                   reads a pack back and lists its resources
"""
import json
import struct
import sys
import xml.etree.ElementTree as ET
import zlib


def write_pack(root, resources):
    """root: an Element without "resources"; resources: list of (name, bytes, compress, extra attrs)."""
    payload = bytearray()
    index = ET.SubElement(root, "resources")
    for name, data, compress, extra in resources:
        stored = zlib.compress(data, 9) if compress else data
        attrs = {"id": name, "offset": str(len(payload)), "size": str(len(stored)),
                 "compressed": "1" if compress else "0"}
        attrs.update(extra)
        ET.SubElement(index, "resource", attrs)
        payload += stored
    text = b'<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(root, encoding="utf-8")
    packed = zlib.compress(text, 9)
    return struct.pack("<iii", 0, len(packed), len(payload)) + packed + bytes(payload)


def read_pack(data):
    """Answers (root, {name: (bytes, element)}); raises ValueError for an inconsistent pack."""
    if len(data) < 12:
        raise ValueError("short header")
    _, index_length, payload_length = struct.unpack_from("<iii", data, 0)
    if index_length < 0 or payload_length < 0 or 12 + index_length + payload_length > len(data):
        raise ValueError("lengths outside the file")
    raw = data[12:12 + index_length]
    try:
        text = zlib.decompress(raw)
    except zlib.error:
        text = raw
    root = ET.fromstring(text)
    payload = data[12 + index_length:12 + index_length + payload_length]
    resources = {}
    for holder in root.findall("resources"):
        for element in holder:
            if not element.tag.lower().startswith("resource"):
                continue
            offset, size = int(element.get("offset")), int(element.get("size"))
            if offset < 0 or size < 0 or offset + size > len(payload):
                raise ValueError("resource outside the payload")
            chunk = payload[offset:offset + size]
            if element.get("compressed", "0") not in ("", "0"):
                chunk = zlib.decompress(chunk)
            resources[element.get("id")] = (chunk, element)
    return root, resources


# ---------------------------------------------------------------- images

def tga(width, height, pixels):
    """Uncompressed 32-bit TGA, top-left origin; pixels: rows of (r, g, b, a)."""
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    body = bytearray()
    for row in pixels:
        for r, g, b, a in row:
            body += bytes((b, g, r, a))
    return header + bytes(body)


def inside(polygon, x, y):
    hit = False
    n = len(polygon)
    for i in range(n):
        x1, y1 = polygon[i]
        x2, y2 = polygon[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            hit = not hit
    return hit


def cursor_shapes(kind):
    """Polygons (pixel-centre coordinates) of a 32 x 32 cursor and its hot spot."""
    arrow = [(1, 1), (1, 18), (5, 14), (8, 21), (11, 20), (8, 13), (13, 13)]
    if kind in ("arrow", "wait", "no", "hollow"):
        shapes = [arrow]
        if kind == "wait":
            shapes.append([(14, 16), (22, 16), (18, 21), (22, 26), (14, 26), (18, 21)])
        if kind == "no":
            shapes.append([(15, 15), (24, 15), (24, 24), (15, 24)])
        return shapes, (1, 1)
    if kind == "cross":
        return [[(15, 4), (17, 4), (17, 28), (15, 28)], [(4, 15), (28, 15), (28, 17), (4, 17)]], (16, 16)
    if kind == "ibeam":
        return [[(12, 4), (20, 4), (20, 6), (17, 6), (17, 26), (20, 26), (20, 28), (12, 28), (12, 26),
                 (15, 26), (15, 6), (12, 6)]], (16, 16)
    if kind == "hand":
        return [[(10, 2), (14, 2), (14, 12), (22, 12), (24, 15), (24, 24), (20, 28), (12, 28), (6, 20),
                 (6, 16), (10, 18)]], (12, 2)
    if kind in ("pen", "eraser"):
        return [[(2, 29), (4, 22), (22, 4), (27, 9), (9, 27)]], (2, 29)
    if kind in ("move", "size"):
        return [[(16, 2), (21, 8), (17, 8), (17, 15), (24, 15), (24, 11), (30, 16), (24, 21), (24, 17),
                 (17, 17), (17, 24), (21, 24), (16, 30), (11, 24), (15, 24), (15, 17), (8, 17), (8, 21),
                 (2, 16), (8, 11), (8, 15), (15, 15), (15, 8), (11, 8)]], (16, 16)
    if kind == "arrowud":
        return [[(16, 2), (22, 9), (17, 9), (17, 23), (22, 23), (16, 30), (10, 23), (15, 23), (15, 9),
                 (10, 9)]], (16, 16)
    if kind == "arrowlr":
        return [[(2, 16), (9, 10), (9, 15), (23, 15), (23, 10), (30, 16), (23, 22), (23, 17), (9, 17),
                 (9, 22)]], (16, 16)
    raise ValueError(kind)


def cursor_image(kind, fill, outline):
    shapes, hot = cursor_shapes(kind)
    size = 32
    mask = [[any(inside(p, x + 0.5, y + 0.5) for p in shapes) for x in range(size)] for y in range(size)]
    if kind == "hollow":
        mask = [[mask[y][x] and not all(mask[y + dy][x + dx] if 0 <= y + dy < size and 0 <= x + dx < size
                                        else False for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
                 for x in range(size)] for y in range(size)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            if mask[y][x]:
                row.append(fill)
            elif any(0 <= y + dy < size and 0 <= x + dx < size and mask[y + dy][x + dx]
                     for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                row.append(outline)
            else:
                row.append((0, 0, 0, 0))
        rows.append(row)
    return tga(size, size, rows), hot


def rgba(hex_text):
    v = int(hex_text[:6], 16)
    return (v >> 16 & 255, v >> 8 & 255, v & 255, 255)


# ---------------------------------------------------------------- the default pack

def build(description):
    root = ET.Element("ZpStyle", dict(sorted(description["root"].items())))
    ET.SubElement(root, "defaultcontrolsizes", dict(sorted(description["defaultcontrolsizes"].items())))
    ET.SubElement(root, "minimalcontrolsizes", dict(sorted(description["minimalcontrolsizes"].items())))
    fonts = ET.SubElement(root, "fonts")
    for name, attrs in description["fonts"].items():
        attrs = dict(attrs)
        attrs["id"] = description["fontid"]
        ET.SubElement(fonts, name, dict(sorted(attrs.items())))
    ET.SubElement(root, "colors", dict(sorted(description["colors"].items())))
    ET.SubElement(root, "contentrendering")
    palette = description["palette"]
    resources = []
    with open(description["fontfile"], "rb") as f:
        resources.append((description["fontid"], f.read(), False, {}))
    for name, kind in description["cursors"].items():
        image, (hx, hy) = cursor_image(kind, rgba(palette["text"]), (0, 0, 0, 255))
        resources.append(("cursor" + name, image, True, {"hotx": str(hx), "hoty": str(hy), "minalpha": "50"}))
    return write_pack(root, resources)


def main(argv):
    if len(argv) == 4 and argv[1] == "build":
        with open(argv[2], encoding="utf-8") as f:
            description = json.load(f)
        data = build(description)
        with open(argv[3] + ".tmp", "wb") as f:
            f.write(data)
        import os
        os.replace(argv[3] + ".tmp", argv[3])
        return 0
    if len(argv) == 3 and argv[1] == "check":
        with open(argv[2], "rb") as f:
            root, resources = read_pack(f.read())
        print("root", root.tag, "resources", len(resources))
        for name in sorted(resources):
            print(name, len(resources[name][0]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
