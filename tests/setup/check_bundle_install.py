#!/usr/bin/env python3
"""Checks an installation of the bundle against its installation log, independently of the
setup program: every installed file's MD5 equals its source's, each DLL has its .vst3 copy, the
user's own preset library is untouched, the log is well-formed with mainpath, adminrights and
currentpath, the .url files hold exactly the Internet shortcut text and the .lnk files parse as
shell links to the right target.

  check_bundle_install.py WINEPREFIX LOG USER_PRESET USER_PRESET_TEXT
"""
import hashlib
import os
import struct
import sys
import xml.etree.ElementTree as ET

failures = []


def fail(text):
    failures.append(text)
    print("FAIL", text)


def unix(prefix, path):
    path = path.replace("\\", "/")
    if path[1:3] == ":/":
        drive = path[0].lower()
        rest = path[3:]
        return os.path.join(prefix, "drive_c" if drive == "c" else "dosdevices/%s:" % drive, rest)
    return path


def md5(path):
    with open(path, "rb") as f:
        return hashlib.md5(f.read()).hexdigest()


def walk(element, folder, flatten, mapping, out):
    """(installed path, source) of every file below element, as the engine lays them out."""
    for child in element:
        tag = child.tag.lower()
        name = child.get("name", "")
        if tag == "dir":
            if flatten and "." not in name:
                walk(child, folder, flatten, mapping, out)
            else:
                walk(child, folder + "/" + name, flatten and "." not in name, mapping, out)
        elif tag == "file" and child.get("op", "").lower() in ("create", "update"):
            base, dot, ext = name.rpartition(".")
            if dot and ext.lower() in mapping:
                name = base + "." + mapping[ext.lower()]
            out.append((folder + "/" + name, child.get("src"), child.get("rewritable")))


def parse_lnk(path):
    """Target path and arguments of a shell link (the header, the ID list, the link info's local
    base path and the string data)."""
    data = open(path, "rb").read()
    header_size, = struct.unpack_from("<I", data, 0)
    if header_size != 0x4C or data[4:20] != bytes.fromhex("0114020000000000c000000000000046"):
        raise ValueError("not a shell link header")
    flags, = struct.unpack_from("<I", data, 20)
    offset = 0x4C
    if flags & 0x1:
        size, = struct.unpack_from("<H", data, offset)
        offset += 2 + size
    target = None
    if flags & 0x2:
        size, = struct.unpack_from("<I", data, offset)
        info = data[offset:offset + size]
        info_flags, = struct.unpack_from("<I", info, 8)
        if info_flags & 1:
            base_offset, = struct.unpack_from("<I", info, 16)
            target = info[base_offset:info.index(b"\0", base_offset)].decode("latin-1")
        offset += size
    strings = []
    unicode = bool(flags & 0x80)
    for bit in (0x4, 0x8, 0x10, 0x20, 0x40):
        if flags & bit:
            count, = struct.unpack_from("<H", data, offset)
            offset += 2
            width = 2 if unicode else 1
            # Wine counts the terminator in the length and stores it too.
            text = data[offset:offset + count * width].decode("utf-16-le" if unicode else "latin-1").rstrip("\0")
            offset += count * width
            strings.append((bit, text))
    arguments = dict(strings).get(0x20, "")
    relative = dict(strings).get(0x8, "")
    return target, relative, arguments


def main():
    prefix, log_path, preset_path, preset_text = sys.argv[1:5]
    log = ET.parse(log_path).getroot()
    for attribute in ("mainpath", "adminrights"):
        if log.get(attribute) is None:
            fail("the log has no " + attribute)
    if log.get("adminrights") != "1":
        fail("adminrights is %r" % log.get("adminrights"))
    installed = []
    for files in log.findall("files"):
        lists = []
        if files.get("enabled", "0") != "0":
            lists.append((files.get("currentpath"), files.get("ignoresubdirs", "0") != "0", {}))
        for copy in files.findall("copy"):
            if copy.get("enabled", "0") != "0":
                mapping = {e.get("src").lower(): e.get("dst") for e in copy.findall("extension")}
                lists.append((copy.get("currentpath"), copy.get("ignoresubdirs", "0") != "0", mapping))
        for folder, flatten, mapping in lists:
            if not folder:
                fail("list %s has no currentpath" % files.get("name"))
                continue
            out = []
            walk(files, folder, flatten, mapping, out)
            keep = files.get("rewritable", "1") == "0"
            for path, source, _ in out:
                target = unix(prefix, path)
                if not os.path.isfile(target):
                    fail("missing " + path)
                    continue
                installed.append(path)
                if keep and os.path.abspath(target) == os.path.abspath(preset_path):
                    continue
                if md5(target) != md5(source):
                    fail("differs from its source: " + path)
    dlls = [p for p in installed if p.lower().endswith(".dll")]
    vst3 = {os.path.basename(p).lower() for p in installed if p.lower().endswith(".vst3")}
    if not dlls:
        fail("no DLL installed")
    for dll in dlls:
        if os.path.basename(dll)[:-4].lower() + ".vst3" not in vst3:
            fail("no .vst3 copy of " + dll)
    if open(preset_path, encoding="utf-8").read() != preset_text:
        fail("the user's preset library was changed")

    menu = unix(prefix, "C:/ProgramData/Microsoft/Windows/Start Menu/Programs/" + log.get("name"))
    url = os.path.join(menu, "Zephane on the web.url")
    if not os.path.isfile(url) or open(url, "rb").read() != b"[InternetShortcut]\nURL=https://www.zephane.com\n":
        fail("the .url file does not hold the Internet shortcut")
    main_path = log.get("mainpath", "")
    expected = {"Uninstall.lnk": (main_path + "/setup.exe", "uninstall"), "Read me.lnk": (main_path + "/readme.txt", "")}
    for name, (target, arguments) in expected.items():
        path = os.path.join(menu, name)
        try:
            found, relative, found_arguments = parse_lnk(path)
        except (OSError, ValueError, struct.error) as e:
            fail("%s does not parse as a shell link: %s" % (name, e))
            continue
        if found is None or found.replace("\\", "/").lower() != target.replace("\\", "/").lower():
            fail("%s points at %r, not %r" % (name, found, target))
        if found_arguments != arguments:
            fail("%s has the arguments %r" % (name, found_arguments))
    print("checked %d installed files, %d plug-ins" % (len(installed), len(dlls)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
