#!/usr/bin/env python3
"""Style packs between the library and an independent reader and writer of the pack layout.

Writes a pack with compressed and plain resources, lets the test program load it, save it and
save the default pack, and reads both back here."""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "tools"))
import zp_style_pack  # noqa: E402


def main(program, default_pack):
    with open(default_pack, "rb") as f:
        root, resources = zp_style_pack.read_pack(f.read())
    # Our own pack: the default definition with resources in both storage forms, one of them
    # empty, and an "xresource" entry that readers skip.
    entries = [(name, data, not element.get("compressed", "0") in ("", "0"),
                {k: v for k, v in element.attrib.items() if k in ("hotx", "hoty", "minalpha")})
               for name, (data, element) in sorted(resources.items())]
    entries = [(n, d, not c, e) for n, d, c, e in entries]
    entries.append(("empty", b"", False, {}))
    for holder in root.findall("resources"):
        root.remove(holder)
    root.set("maincolor3", "C04000FF")
    packed = zp_style_pack.write_pack(root, entries)
    with tempfile.TemporaryDirectory() as folder:
        source = os.path.join(folder, "python.zprf")
        saved = os.path.join(folder, "saved.zprf")
        with open(source, "wb") as f:
            f.write(packed)
        env = dict(os.environ, ZP_STYLE_PACK_IN=source, ZP_STYLE_PACK_OUT=saved)
        result = subprocess.run([program, "--gtest_filter=ZpStylePackInterop.*"], env=env)
        if result.returncode != 0:
            return 1
        with open(saved, "rb") as f:
            back_root, back = zp_style_pack.read_pack(f.read())
    failures = []
    if back_root.get("maincolor3") != "C04000FF":
        failures.append("definition attribute lost")
    for name, data, _, extra in entries:
        if name not in back or back[name][0] != data:
            failures.append("resource %s differs" % name)
        elif any(back[name][1].get(k) != v for k, v in extra.items()):
            failures.append("resource %s lost its attributes" % name)
    for failure in failures:
        print(failure)
    print("checked %d resources" % len(entries))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
