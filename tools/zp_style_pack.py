#!/usr/bin/env python3
"""Style packs: reader and writer of the pack layout, and the builder of the default pack.

A pack is a 12-byte header (int32 0, index length, payload length; little-endian), the XML index
(zlib-compressed) and the payload. The index root is the style definition; its element
"resources" lists every resource as <resource id=".." offset=".." size=".." compressed="0|1"/>.

  zp_style_pack.py build DESCRIPTION.json OUT.zprf   the default pack, the same bytes on every run
  zp_style_pack.py check PACK.zprf                   reads a pack back and lists its resources
  zp_style_pack.py module PACK.zprf OUT.cpp          a deliverable's resource pack holding the style
                                                     pack as "zpstyle.zprf", as a C++ source that
                                                     makes it the deliverable's embedded pack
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


def coverage_image(width, height, shapes, samples=4):
    """Anti-aliased image: shapes is a list of (inside(x, y) -> bool, (r, g, b, a)) painted in order,
    each pixel sampled samples x samples times."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            r = g = b = a = 0.0
            for colour_test, colour in shapes:
                hits = sum(1 for sy in range(samples) for sx in range(samples)
                           if colour_test(x + (sx + 0.5) / samples, y + (sy + 0.5) / samples))
                cover = hits / (samples * samples) * colour[3] / 255.0
                # "over" compositing in straight alpha
                out_a = cover + a * (1 - cover)
                if out_a > 0:
                    r = (colour[0] * cover + r * a * (1 - cover)) / out_a
                    g = (colour[1] * cover + g * a * (1 - cover)) / out_a
                    b = (colour[2] * cover + b * a * (1 - cover)) / out_a
                a = out_a
            row.append((int(r + 0.5), int(g + 0.5), int(b + 0.5), int(a * 255 + 0.5)))
        rows.append(row)
    return tga(width, height, rows)


def disc(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner <= (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def rounded(left, top, right, bottom, radius):
    def test(x, y):
        if not (left <= x <= right and top <= y <= bottom):
            return False
        dx = max(left + radius - x, 0, x - (right - radius))
        dy = max(top + radius - y, 0, y - (bottom - radius))
        return dx * dx + dy * dy <= radius * radius
    return test


def segment(x1, y1, x2, y2, half_width):
    def test(x, y):
        vx, vy = x2 - x1, y2 - y1
        t = max(0.0, min(1.0, ((x - x1) * vx + (y - y1) * vy) / (vx * vx + vy * vy)))
        px, py = x1 + t * vx - x, y1 + t * vy - y
        return px * px + py * py <= half_width * half_width
    return test


def images(palette):
    """The few images of the flat look: check marks, the knob body and its pointer dot."""
    accent, raised, lines, text = (rgba(palette[k]) for k in ("accent", "raised", "lines", "text"))
    dark = rgba(palette["background"])
    box_outer = rounded(1, 1, 15, 15, 3)
    box_inner = rounded(2, 2, 14, 14, 2)
    tick = lambda x, y: segment(4.5, 8.5, 7, 11.5, 1.1)(x, y) or segment(7, 11.5, 12, 5, 1.1)(x, y)
    hl, sunk = rgba(palette["raised_hl"]), rgba(palette["raised_pressed"])
    accent_hl, accent_sunk = rgba(palette["accent_hl"]), rgba(palette["accent_pressed"])
    out = {}
    for suffix, box, mark in (("", raised, accent), ("hl", hl, accent_hl), ("pressed", sunk, accent_sunk)):
        out["checkoff" + suffix] = coverage_image(16, 16, [(box_outer, lines), (box_inner, box)])
        out["checkon" + suffix] = coverage_image(16, 16, [(box_outer, mark), (tick, dark)])
        out["checkgrayed" + suffix] = coverage_image(16, 16, [(box_outer, lines), (box_inner, box),
                                                              (rounded(5, 7, 11, 9, 1), text)])
    for suffix, body, track in (("", raised, lines), ("hl", hl, lines), ("pressed", sunk, lines),
                                ("focused", raised, (accent[0], accent[1], accent[2], 110))):
        out["knob" + suffix] = coverage_image(40, 40, [(ring(20, 20, 19.5, 16), track), (disc(20, 20, 13), body),
                                                       (ring(20, 20, 13, 12), (255, 255, 255, 40))])
    out["knobpointer"] = coverage_image(6, 6, [(disc(3, 3, 2.5), text)])
    # The equalizer's band point: a saturated disc that each band tints with its hue and numbers.
    out["eqeqpoint"] = coverage_image(15, 15, [(disc(7.5, 7.5, 7.2), rgba("7A2E2E")), (disc(7.5, 7.5, 6.2), rgba("EB6E6E"))])
    for name, test in icon_shapes().items():
        out["icon" + name] = coverage_image(16, 16, [(test, text)])
    for name in ("checkboxoff", "checkboxon", "checkboxgrayed"):
        out["icon" + name] = out[name.replace("checkbox", "check")]
    warning, error, good = rgba(palette["warning"]), rgba(palette["error"]), rgba(palette["good"])
    big = lambda colour, mark: coverage_image(32, 32, [(disc(16, 16, 14.5), colour), (mark, dark)])
    out["bitmapyes"] = big(good, union(segment(9, 17, 14, 22, 2.2), segment(14, 22, 23, 11, 2.2)))
    out["bitmapno"] = big(error, union(segment(10, 10, 22, 22, 2.2), segment(22, 10, 10, 22, 2.2)))
    out["bitmapnotice"] = big(accent, union(disc(16, 9.5, 2.2), rounded(14, 13.5, 18, 24, 1)))
    out["bitmapquestion"] = big(accent, union(disc(16, 23, 2.2), segment(11.5, 11, 16, 7.5, 2),
                                              segment(16, 7.5, 20.5, 11, 2), segment(20.5, 11, 16, 16, 2),
                                              segment(16, 16, 16, 18, 2)))
    out["bitmapexclamation"] = big(warning, union(disc(16, 23, 2.2), rounded(14, 7, 18, 18.5, 1.5)))
    return out


def polygon(points):
    return lambda x, y: inside(points, x, y)


def union(*tests):
    return lambda x, y: any(t(x, y) for t in tests)


def ellipse(cx, cy, rx, ry):
    return lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1


def difference(test, *cut):
    return lambda x, y: test(x, y) and not any(t(x, y) for t in cut)


def icon_shapes():
    """Single-colour 16 x 16 icons: name -> coverage test."""
    cross = union(segment(4, 4, 12, 12, 1.1), segment(12, 4, 4, 12, 1.1))
    plus = union(rounded(3, 7, 13, 9, 0.5), rounded(7, 3, 9, 13, 0.5))
    minus = rounded(3, 7, 13, 9, 0.5)
    tick = union(segment(3.5, 8.5, 6.5, 11.5, 1.2), segment(6.5, 11.5, 12.5, 4.5, 1.2))
    frame = lambda l, t, r, b: union(rounded(l, t, r, t + 2, 0), rounded(l, b - 1, r, b, 0),
                                     rounded(l, t, l + 1, b, 0), rounded(r - 1, t, r, b, 0))
    ring16 = ring(8, 8, 6.5, 5)
    folder = polygon([(2, 4), (7, 4), (8, 6), (14, 6), (14, 13), (2, 13)])
    page = difference(polygon([(3, 2), (10, 2), (13, 5), (13, 14), (3, 14)]),
                      polygon([(4.2, 3.2), (9.5, 3.2), (11.8, 5.5), (11.8, 12.8), (4.2, 12.8)]))
    tray = union(rounded(2, 12, 14, 14, 0), rounded(2, 9, 3.2, 14, 0), rounded(12.8, 9, 14, 14, 0))
    disk = difference(rounded(2, 2, 14, 14, 1), rounded(5, 2, 11, 6, 0), rounded(4.5, 9, 11.5, 12.8, 0),
                      polygon([(12.5, 2), (14, 2), (14, 3.5)]))
    board = union(difference(rounded(3, 3, 13, 15, 1), rounded(4.2, 4.5, 11.8, 13.8, 0)),
                  rounded(5.5, 1.5, 10.5, 4.5, 0.8))
    tooth = lambda c, s: polygon([(8 + 6.6 * c - 1.2 * s, 8 + 6.6 * s + 1.2 * c),
                                  (8 + 6.6 * c + 1.2 * s, 8 + 6.6 * s - 1.2 * c),
                                  (8 + 4.5 * c + 1.2 * s, 8 + 4.5 * s - 1.2 * c),
                                  (8 + 4.5 * c - 1.2 * s, 8 + 4.5 * s + 1.2 * c)])
    h = 0.7071067811865476
    directions8 = [(0, -1), (h, -h), (1, 0), (h, h), (0, 1), (-h, h), (-1, 0), (-h, -h)]
    return {
        "left": polygon([(10, 3), (10, 13), (4, 8)]),
        "right": polygon([(6, 3), (6, 13), (12, 8)]),
        "up": polygon([(3, 10), (13, 10), (8, 4)]),
        "down": polygon([(3, 6), (13, 6), (8, 12)]),
        "add": plus, "plus": plus, "minus": minus, "delete": cross, "close": cross, "cancel": cross,
        "mul": union(segment(5, 5, 11, 11, 1), segment(11, 5, 5, 11, 1)),
        "div": union(minus, disc(8, 4.5, 1.3), disc(8, 11.5, 1.3)),
        "moveup": union(polygon([(3, 9), (13, 9), (8, 3)]), rounded(3, 11, 13, 13, 0)),
        "movedown": union(polygon([(3, 7), (13, 7), (8, 13)]), rounded(3, 3, 13, 5, 0)),
        "maximize": frame(3, 3, 13, 13),
        "unmaximize": union(frame(3, 6, 10, 13), rounded(6, 3, 13, 4, 0), rounded(12, 3, 13, 10, 0)),
        "minimize": rounded(3, 11, 13, 13, 0),
        "collapse": union(segment(4, 10, 8, 6, 1.1), segment(8, 6, 12, 10, 1.1)),
        "ok": tick, "enable": tick, "default": union(ring16, disc(8, 8, 2.5)),
        "help": union(ring16, disc(8, 11, 1.2), segment(6.3, 6.3, 8, 5, 1), segment(8, 5, 9.6, 6.3, 1),
                      segment(9.6, 6.3, 8, 8.3, 1)),
        "play": polygon([(5, 3), (5, 13), (13, 8)]),
        "pause": union(rounded(4, 3, 6.5, 13, 0), rounded(9.5, 3, 12, 13, 0)),
        "zoomin": union(ring(7, 7, 5.5, 4), segment(10.5, 10.5, 14, 14, 1.2), rounded(5, 6.3, 9, 7.7, 0),
                        rounded(6.3, 5, 7.7, 9, 0)),
        "zoomout": union(ring(7, 7, 5.5, 4), segment(10.5, 10.5, 14, 14, 1.2), rounded(5, 6.3, 9, 7.7, 0)),
        "zoomdefault": union(ring(7, 7, 5.5, 4), segment(10.5, 10.5, 14, 14, 1.2)),
        "bullet1": disc(8, 8, 2), "bullet2": disc(8, 8, 3), "bullet3": ring(8, 8, 3, 1.8),
        "eye": union(ring(8, 8, 3, 1.8), segment(2, 8, 8, 4, 0.8), segment(8, 4, 14, 8, 0.8),
                     segment(2, 8, 8, 12, 0.8), segment(8, 12, 14, 8, 0.8)),
        "list": union(rounded(3, 3, 13, 4.5, 0), rounded(3, 7, 13, 8.5, 0), rounded(3, 11, 13, 12.5, 0)),
        "pencil": union(segment(4, 12, 12, 4, 1.5), polygon([(2.5, 13.5), (3, 11), (5, 13)])),
        "arrow": polygon([(4, 2), (4, 13), (7, 10), (9, 14), (11, 13), (9, 9), (13, 9)]),
        "directory": folder,
        "directoryup": difference(folder, polygon([(5, 10.5), (11, 10.5), (8, 7)]), rounded(7.2, 10, 8.8, 12.5, 0)),
        "duplicate": union(frame(2, 2, 10, 10), difference(rounded(6, 6, 14, 14, 0), rounded(7, 7, 13, 13, 0))),
        "report": union(page, rounded(5.5, 5.5, 10.5, 6.7, 0), rounded(5.5, 8.2, 10.5, 9.4, 0),
                        rounded(5.5, 10.9, 9, 12.1, 0)),
        "load": union(tray, rounded(7.2, 2, 8.8, 6.5, 0), polygon([(4.5, 6.5), (11.5, 6.5), (8, 10.5)])),
        "save": disk,
        "saveas": union(difference(disk, rounded(9, 9, 15, 15, 0)), segment(10, 14, 14, 10, 1)),
        "deletefile": union(difference(page, rounded(8, 8, 15, 15, 0)), segment(9.5, 9.5, 14, 14, 0.8),
                            segment(14, 9.5, 9.5, 14, 0.8)),
        "selector": union(*[rounded(x, 2.5, x + 2, 3.5, 0) for x in (2.5, 6.5, 10.5)],
                          *[rounded(x, 12.5, x + 2, 13.5, 0) for x in (3.5, 7.5, 11.5)],
                          *[rounded(2.5, y, 3.5, y + 2, 0) for y in (5.5, 9.5)],
                          *[rounded(12.5, y, 13.5, y + 2, 0) for y in (4.5, 8.5)]),
        "eraser": union(polygon([(2, 10), (8, 4), (14, 10), (10, 14), (6, 14)]), rounded(6, 14, 14, 15, 0)),
        "clipboardcopy": union(board, segment(6, 10, 10, 10, 0.8), polygon([(9, 8), (9, 12), (11.5, 10)])),
        "clipboardpaste": union(board, rounded(5.5, 7, 10.5, 8.2, 0), rounded(5.5, 9.5, 10.5, 10.7, 0),
                                rounded(5.5, 12, 9, 13.2, 0)),
        "process": union(ring(8, 8, 5, 2.2), *[tooth(c, s) for c, s in directions8]),
        "www": union(ring(8, 8, 6.5, 5.4), rounded(2, 7.4, 14, 8.6, 0), rounded(7.4, 1.5, 8.6, 14.5, 0),
                     difference(ellipse(8, 8, 3.4, 6.5), ellipse(8, 8, 2.3, 5.4))),
        "mail": union(difference(rounded(2, 4, 14, 12, 0), rounded(3, 5, 13, 11, 0)),
                      segment(2.5, 4.5, 8, 8.8, 0.6), segment(8, 8.8, 13.5, 4.5, 0.6)),
        "phone": difference(rounded(4.5, 1.5, 11.5, 14.5, 1.5), rounded(5.7, 3.5, 10.3, 11, 0), disc(8, 12.8, 0.7)),
    }


def state(parent, name, **attrs):
    return ET.SubElement(parent, name, {k: str(v) for k, v in sorted(attrs.items())})


def flat_states(element, palette, base, radius, outline=None, inset=(0, 0)):
    """The five states of a flat part: highlighted lifts the fill, pressed sinks it, focused adds the
    accent outline, disabled dims it."""
    c = lambda key: palette[key] + "FF" if len(palette[key]) == 6 else palette[key]
    fill = c(base)
    lifted, sunk = c(base + "_hl"), c(base + "_pressed")
    edge = c(outline) if outline else "00000000"
    common = {"cornersize": radius, "Gradient": 0, "rectangleborderx": inset[0], "rectanglebordery": inset[1]}
    state(element, "normal", color=fill, rectanglecolor=edge, **common)
    state(element, "hl", color=lifted, rectanglecolor=edge, **common)
    state(element, "focused", color=fill, rectanglecolor=c("accent"), **common)
    state(element, "focusedhl", color=lifted, rectanglecolor=c("accent"), **common)
    state(element, "clicked", color=sunk, rectanglecolor=edge, **common)
    state(element, "clickedhl", color=sunk, rectanglecolor=edge, **common)
    state(element, "disabled", color=c(base + "_disabled"), rectanglecolor=edge, **common)


def elements(root, palette, look):
    captions = look["captions"]
    c = lambda key: palette[key] + "FF"
    for name, base in (("window", "background"), ("panel", "background"), ("control", "surface"),
                       ("edit", "surface"), ("menu", "surface")):
        element = ET.SubElement(root, name)
        # A window keeps the look's 12 px margin around its content; the others a 1 px frame.
        border = 12 if name == "window" else 1
        image = state(element, "image", borderx=border, bordery=border)
        if name == "edit":
            flat_states(image, palette, "surface", 3, outline="lines")
        else:
            state(image, "normal", color=c(base), rectanglecolor=c("lines") if name != "panel" else "00000000",
                  Gradient=0)
        for caption, (height, font) in captions.items():
            band = state(element, caption, captionheight=height, captionimageheight=height, captionfont=font,
                         captiontextcolor=c("text"), contentleftborder=8, contentrightborder=8,
                         backgroundundercaption=1, centertext=0 if name != "window" else 1)
            state(band, "normal", color=c("surface"), rectanglecolor=c("lines"), Gradient=0, height=height)
            state(band, "disabled", color=c("surface"), rectanglecolor=c("lines"), Gradient=0, height=height)
        if name == "menu":
            sel = state(element, "selector")
            state(sel, "normal", color="00000000", rectanglecolor=c("accent"), cornersize=2, Gradient=0)
            item = state(element, "selecteditem")
            state(item, "normal", color=palette["accent"] + "66", cornersize=2, Gradient=0)
    for name in ("button", "captionbutton"):
        element = ET.SubElement(root, name, {"contentmovex": "0", "contentmovey": "1"})
        image = state(element, "image", borderx=2, bordery=2)
        flat_states(image, palette, "raised", 3)
        if name == "captionbutton":
            # A switched-on caption button (Bypass) draws in the good green: a green outline over a
            # dark green fill that keeps the text readable (at least 4.5:1).
            for st, key in (("clicked", "good_on"), ("clickedhl", "good_on_hl")):
                image.find(st).set("color", c(key))
                image.find(st).set("rectanglecolor", c("good"))
    check = ET.SubElement(root, "checkbox")
    state(state(check, "image"), "normal", color="00000000")
    check_image = check.find("image")
    for st in ("focused", "focusedhl"):
        state(check_image, st, color="00000000", rectanglecolor=c("accent"), cornersize=3, Gradient=0)
    for part, image_id in (("on", "checkon"), ("off", "checkoff"), ("grayed", "checkgrayed")):
        holder = state(check, part)
        for st, suffix in (("normal", ""), ("focused", ""), ("hl", "hl"), ("focusedhl", "hl"),
                           ("clicked", "pressed"), ("clickedhl", "pressed"), ("disabled", "")):
            state(state(holder, st), "image", id=image_id + suffix)
        holder.set("Disabledalpha", "128")
    for name, height in (("tracker", 16), ("progressbar", 12)):
        inset = (16 - 4) // 2 if name == "tracker" else 0
        element = ET.SubElement(root, name, {"bordersize": "0", "selectoroverlay": "0"})
        track = state(element, "image")
        flat_states(track, palette, "raised", 2, inset=(0, inset))
        selector = state(element, "selector")
        flat_states(selector, palette, "accent", 2, inset=(0, inset))
    rot = ET.SubElement(root, "rotator", {"baseangle": "0.785398163397", "selectorratio": "0.62",
                                          "valuearcwidth": "3", "valuearcradius": "0.89",
                                          "valuearccolor": c("accent")})
    img = state(rot, "image")
    for st, suffix in (("normal", ""), ("hl", "hl"), ("focused", "focused"), ("focusedhl", "focused"),
                       ("clicked", "pressed"), ("clickedhl", "pressed"), ("disabled", "")):
        state(state(img, st), "image", id="knob" + suffix)
    img.set("Disabledalpha", "128")
    img.set("HLalpha", "255")
    sel = state(rot, "selector")
    state(state(sel, "normal"), "image", id="knobpointer")
    sel.set("Disabledalpha", "128")
    for name in ("hscrollbar", "vscrollbar"):
        element = ET.SubElement(root, name, {"arrowsize": "0"})
        state(state(element, "image"), "normal", color=c("surface"), Gradient=0)
        locator = state(element, "locator")
        flat_states(locator, palette, "raised", 3, inset=(2, 2))
        locator.find("normal").set("height", "12")
    for name in ("tabset", "menubar"):
        element = ET.SubElement(root, name)
        state(state(element, "image"), "normal", color=c("surface"), Gradient=0, height=24)
        item = state(element, "item")
        for st, key in (("normal", "surface"), ("hl", "surface_hl"), ("clicked", "surface_pressed"),
                        ("disabled", "surface_disabled")):
            state(item, st, color=palette[key] + "FF", cornersize=3, Gradient=0)
        selected = state(element, "selecteditem")
        for st, key, edge in (("normal", "raised", "accent"), ("hl", "raised_hl", "accent"),
                              ("focused", "raised", "accent_hl"), ("clicked", "raised_pressed", "accent"),
                              ("disabled", "raised_disabled", "accent_disabled")):
            state(selected, st, color=palette[key] + "FF", rectanglecolor=palette[edge] + "FF", cornersize=3,
                  Gradient=0)
    ET.SubElement(root, "controlcheckbox", {"iconon": "checkon", "iconoff": "checkoff", "icongrayed": "checkgrayed"})
    lc = ET.SubElement(root, "listcontrol")
    sel = state(lc, "selector")
    state(sel, "normal", color="00000000", rectanglecolor=c("accent"), cornersize=2, Gradient=0)
    item = state(lc, "selecteditem")
    state(item, "normal", color=palette["accent"] + "66", cornersize=2, Gradient=0)
    state(item, "disabled", color=palette["accent"] + "33", cornersize=2, Gradient=0)
    ET.SubElement(root, "treecontrol", {"linecolor": c("secondary"), "fillcolor": c("surface"),
                                        "parentcrossoffset": "3"})
    split = ET.SubElement(root, "splitter")
    for name in ("vimage", "himage"):
        holder = state(split, name)
        for st, key in (("normal", "lines"), ("hl", "secondary"), ("clicked", "accent"), ("clickedhl", "accent"),
                        ("disabled", "raised_disabled")):
            state(holder, st, color=palette[key] + "FF", Gradient=0)


# ---------------------------------------------------------------- the default pack

def build(description):
    root = ET.Element("ZpStyle", dict(sorted(description["root"].items())))
    ET.SubElement(root, "defaultcontrolsizes", dict(sorted(description["defaultcontrolsizes"].items())))
    ET.SubElement(root, "minimalcontrolsizes", dict(sorted(description["minimalcontrolsizes"].items())))
    fonts = ET.SubElement(root, "fonts")
    for name, attrs in description["fonts"].items():
        attrs = dict(attrs)
        face = None
        if description.get("fontfile"):
            # Bold fonts use the bold face when the pack has one: the same size, not a stretched
            # regular face.
            bold = attrs.get("bold") == "1" and description.get("boldfontfile")
            attrs["id"] = description["boldfontid"] if bold else description["fontid"]
        else:
            face = {"name": description["fontface"]}
        element = ET.SubElement(fonts, name, dict(sorted(attrs.items())))
        if face:
            ET.SubElement(element, "face", face)
    ET.SubElement(root, "colors", dict(sorted(description["colors"].items())))
    ET.SubElement(root, "contentrendering")
    palette = description["palette"]
    elements(root, palette, description["look"])
    resources = []
    if description.get("fontfile"):
        with open(description["fontfile"], "rb") as f:
            resources.append((description["fontid"], f.read(), True, {}))
    if description.get("fontfile") and description.get("boldfontfile"):
        with open(description["boldfontfile"], "rb") as f:
            resources.append((description["boldfontid"], f.read(), True, {}))
    for name, kind in description["cursors"].items():
        image, (hx, hy) = cursor_image(kind, rgba(palette["text"]), (0, 0, 0, 255))
        resources.append(("cursor" + name, image, True, {"hotx": str(hx), "hoty": str(hy), "minalpha": "50"}))
    for name, data in images(palette).items():
        resources.append((name, data, True, {}))
    return write_pack(root, resources)


def module_source(style_pack):
    root = ET.Element("ZpResources")
    packed = write_pack(root, [("zpstyle.zprf", style_pack, False, {})])
    lines = ["// Generated by tools/zp_style_pack.py from the default style pack: do not edit.",
             "#include \"core/zp_library.h\"", "", "#include <cstdint>", "", "namespace {", "",
             "alignas(16) const uint8_t kModulePack[] = {"]
    for i in range(0, len(packed), 24):
        lines.append("    " + ",".join(str(b) for b in packed[i:i + 24]) + ",")
    lines += ["};", "",
              "// The deliverable's resources, in place before its module is created.",
              "const bool kInstalled = [] {",
              "    ZpEmbeddedResourcePack = ZpEmbeddedResourcePackData{kModulePack, int32_t(sizeof(kModulePack))};",
              "    return true;", "}();", "", "} // namespace", ""]
    return "\n".join(lines)


def write_atomically(path, data):
    import os
    with open(path + ".tmp", "wb") as f:
        f.write(data)
    os.replace(path + ".tmp", path)


def main(argv):
    if len(argv) == 4 and argv[1] == "module":
        with open(argv[2], "rb") as f:
            write_atomically(argv[3], module_source(f.read()).encode("ascii"))
        return 0
    if len(argv) == 4 and argv[1] == "build":
        with open(argv[2], encoding="utf-8") as f:
            description = json.load(f)
        write_atomically(argv[3], build(description))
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
