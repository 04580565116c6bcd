#!/usr/bin/env python3
"""Builds the bundle's installer: a setup definition holding every product DLL of a win32 build,
its preset library, the style pack and the documents, made into an installer by the archive tool.

  zp_bundle_installer.py BUILD_DIR OUTPUT_DIR [--source ROOT] [--update-address ADDRESS]
                         [--update-key KEY]

Writes OUTPUT_DIR/bundle/definition.xml (with the staged sources beside it) and
OUTPUT_DIR/ZpBundleSetup.exe (BUILD_DIR/setup/setup.exe with the payload appended). Plug-ins go
into the VST 2 folder below a folder per category and, as .vst3 copies, flat into the VST 3
folder; preset libraries into the user's data folder without replacing the user's own; the style
pack into the user's and the common data folders, left in place at uninstallation.

--update-address (or ZP_UPDATE_ADDRESS) sets the definition's "updateaddress", the update server
(HOST[:PORT]/PATH), and --update-key (or ZP_UPDATE_KEY) its "updatekey", the publisher's public
key whose signature the update index must carry: a PEM file ("BEGIN PUBLIC KEY") or the base64 of
the key's DER SubjectPublicKeyInfo, as text or in a file. The installed setup program carries both;
the installation log's copies are only checked against them.
"""
import argparse
import base64
import glob
import os
import re
import shutil
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

NAME = "Zephane Bundle"


def categories(source):
    """Product name -> category, from the framework's product table."""
    path = os.path.join(source, "plugin", "framework", "zp_plugin_module.cpp")
    text = open(path, encoding="utf-8").read()
    return {name: category for name, category in re.findall(r'\{"(Zp\w+)", "[^"]*", "Fx\|([^"]+)"\}', text)}


def sub(parent, tag, text=None, **attributes):
    element = ET.SubElement(parent, tag, {k: str(v) for k, v in attributes.items()})
    if text is not None:
        element.text = text
    return element


def public_key(value):
    """The base64 DER SubjectPublicKeyInfo of a PEM file, a file holding base64, or base64 text."""
    text = open(value, encoding="ascii").read() if os.path.isfile(value) else value
    if "-----BEGIN" in text:
        if "BEGIN PUBLIC KEY" not in text:
            sys.exit("the update key must be a public key (BEGIN PUBLIC KEY)")
        text = text.split("-----BEGIN PUBLIC KEY-----", 1)[1].split("-----END PUBLIC KEY-----", 1)[0]
    key = "".join(text.split())
    try:
        base64.b64decode(key, validate=True)
    except ValueError:
        sys.exit("the update key is not base64")
    return key


def build(args):
    source = os.path.abspath(args.source)
    build_dir = os.path.abspath(args.build)
    out = os.path.abspath(args.output)
    stage = os.path.join(out, "bundle")
    shutil.rmtree(stage, ignore_errors=True)
    os.makedirs(os.path.join(stage, "presets"))
    dlls = sorted(glob.glob(os.path.join(build_dir, "products", "*", "Zp*.dll")))
    if not dlls:
        sys.exit("no product DLL in " + build_dir)
    kinds = categories(source)
    # The build time of the payload: the newest plug-in (so that the same build gives the same bytes).
    built = int(os.environ.get("SOURCE_DATE_EPOCH") or max(os.path.getmtime(dll) for dll in dlls))

    root = ET.Element("install", name=NAME, installationname="ZpBundle", id="zpbundle",
                      exitconfirm="Are you sure you want to exit the installation?",
                      time=time.strftime("%Y-%m-%d %H:%M:%S", time.gmtime(built)))
    address = args.update_address or os.environ.get("ZP_UPDATE_ADDRESS")
    key = args.update_key or os.environ.get("ZP_UPDATE_KEY")
    if address:
        root.set("updateaddress", address)
    if key:
        root.set("updatekey", public_key(key))
    sub(sub(root, "onstart"), "info", type="introduction")
    sub(root, "licence", src=os.path.join(source, "setup", "bundle", "licence.txt"))
    sub(root, "configuration", "Every plug-in with its presets and styles.", id="full", name="Full installation")
    sub(root, "directory", "Documents and the setup program.", id="destination", name="Data",
        default="{data}/Zephane/Bundle")
    vst2 = sub(root, "directory", "The folder your host scans for VST 2 plug-ins.", id="vstplugins",
               name="VST 2 plug-ins", default="{programfiles}/VSTPlugins")
    sub(vst2, "default", "{programfiles}/Steinberg/VSTPlugins")
    sub(root, "directory", "The common VST 3 folder.", id="vst3plugins", name="VST 3 plug-ins",
        default="{components}/VST3")

    resources = sub(root, "files", name="Documents", destination="{destination}", required="1")
    sub(resources, "file", name="readme.txt", op="create", src=os.path.join(source, "setup", "bundle", "readme.txt"))
    sub(resources, "file", name="licence.txt", op="create", src=os.path.join(source, "setup", "bundle", "licence.txt"))

    styles = sub(root, "files", "The look of the plug-ins' editors.", name="Style packs",
                 destination="{userdata}/ZpTexturedStyles", uninstall="0", required="1")
    sub(styles, "copy", destination="{data}/ZpTexturedStyles", required="1")
    sub(styles, "file", name="zpstyle.zprf", op="create", src=os.path.join(build_dir, "zpstyle.zprf"))

    presets = sub(root, "files", "The preset library of every plug-in; libraries you already have stay as they are.",
                  name="Presets", destination="{userdata}", rewritable="0", createpath="0")
    plugins = sub(root, "files", "Every plug-in for VST 2 and VST 3 hosts.", name="Plug-ins",
                  destination="{vstplugins}")
    vst3 = sub(plugins, "copy", "The same plug-ins as .vst3 files.", name="VST 3 plug-ins",
               destination="{vst3plugins}", ignoresubdirs="1")
    sub(vst3, "extension", src="dll", dst="vst3")
    folders = {}
    for dll in dlls:
        product = os.path.splitext(os.path.basename(dll))[0]
        category = kinds.get(product, "Effects")
        if category not in folders:
            folders[category] = sub(plugins, "dir", name=category, op="create")
        sub(folders[category], "file", name=os.path.basename(dll), op="create", src=dll)
        library = os.path.join(stage, "presets", product + "presets.xml")
        with open(library, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<%spresets/>\n' % product)
        sub(presets, "file", name=product + "presets.xml", op="create", src=library)

    menu = sub(root, "shortcutdirectory", name=NAME)
    sub(menu, "shortcut", name="Zephane on the web", destination="https://www.zephane.com")
    sub(menu, "shortcut", name="Read me", destination="{destination}/readme.txt")
    sub(menu, "shortcut", name="Uninstall", preset="uninstall")
    sub(sub(root, "onsuccess"), "info", type="success")
    sub(sub(root, "onerror"), "info", type="error")
    sub(sub(root, "onabort"), "info", type="abort")

    definition = os.path.join(stage, "definition.xml")
    ET.ElementTree(root).write(definition, encoding="utf-8", xml_declaration=True)
    program = os.path.join(build_dir, "setup", "setup.exe")
    tool = os.path.join(source, "tools", "zp_setup_archive.py")
    installer = os.path.join(out, "ZpBundleSetup.exe")
    subprocess.run([sys.executable, tool, definition, installer, "--program", program], check=True)
    print(installer)


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("output")
    parser.add_argument("--source", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--update-address")
    parser.add_argument("--update-key")
    build(parser.parse_args(argv))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
