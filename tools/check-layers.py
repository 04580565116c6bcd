#!/usr/bin/env python3
"""Fails when a library folder includes a header of a folder above it.

The layers, bottom up (each folder may use the folders below it):

    core  <-  io  <-  graphics  <-  gui/window  <-  gui/styles  <-  gui/controls  <-  gui/lists  <-  gui/graphs
    platform/ipp  <-  dsp (and core)
    dsp, io  <-  gui/graphs/models (the curve models, no window)  <-  gui/graphs, plugin/framework
    gui/graphs, dsp  <-  gui/analyzer (the analyzer's graphs)  <-  products
    plugin/framework (dsp, io, core; the editor side also gui)  <-  plugin/vst2, plugin/vst3 (and platform/vst2, platform/vst3)
    plugin/editor (framework, gui)  <-  products/*  ;  setup (gui, io)  ;  host (platform/vst2, platform/vst3 only)

Usage: check-layers.py SOURCE_DIR. Prints one line per offending include and exits 1 when there is
any. Tests, tools, benchmarks and fuzz targets may include anything.
"""
import os
import re
import sys

# Folder -> the folders it uses directly; the closure gives everything it may include.
USES = {
    "core": [],
    "io": ["core"],
    "graphics": ["io"],
    "gui/window": ["graphics"],
    "gui/styles": ["gui/window"],
    "gui/controls": ["gui/styles"],
    "gui/lists": ["gui/controls"],
    "gui/graphs": ["gui/lists", "gui/graphs/models"],
    # The curve models that the audio thread computes (envelopes, signal generator, ADSR): no
    # control or window, so the framework and the products use them without the GUI.
    "gui/graphs/models": ["dsp", "io"],
    # The analyzer's display over the engine of dsp/analyzer.
    "gui/analyzer": ["gui/graphs", "dsp"],
    "platform/ipp": [],
    "dsp": ["platform/ipp", "core"],
    "platform": [],  # the plug-in binary interface shared by the adapters and the host
    "platform/vst2": ["platform"],
    "platform/vst3": ["platform"],
    "plugin/framework": ["dsp", "io", "gui/graphs"],
    "plugin/vst2": ["plugin/framework", "platform/vst2"],
    "plugin/vst3": ["plugin/framework", "platform/vst3"],
    "plugin/editor": ["plugin/framework", "gui/graphs"],
    "products": ["plugin/editor", "plugin/vst2", "plugin/vst3", "gui/analyzer"],
    "setup": ["gui/graphs", "io"],
    "host": ["platform/vst2", "platform/vst3"],
}
UNCHECKED = ("tests", "tools", "bench", "fuzz", "build", "cmake", ".git", ".ci")
SOURCE_SUFFIXES = (".h", ".hpp", ".c", ".cc", ".cpp", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def closure(folder, seen=None):
    seen = set() if seen is None else seen
    for used in USES[folder]:
        if used not in seen:
            seen.add(used)
            closure(used, seen)
    return seen


def folder_of(path):
    """The layer folder of a repository-relative path (longest match), or None."""
    parts = path.split("/")
    for n in range(len(parts) - 1, 0, -1):
        candidate = "/".join(parts[:n])
        if candidate in USES:
            return candidate
    return None


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip())
        return 2
    root = os.path.abspath(sys.argv[1])
    allowed = {folder: closure(folder) | {folder} for folder in USES}
    problems = 0
    files = 0
    for top in sorted(os.listdir(root)):
        if top in UNCHECKED or not os.path.isdir(os.path.join(root, top)):
            continue
        for directory, subdirectories, names in os.walk(os.path.join(root, top)):
            subdirectories.sort()
            for name in sorted(names):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(directory, name)
                relative = os.path.relpath(path, root).replace(os.sep, "/")
                source_folder = folder_of(relative)
                if source_folder is None:
                    continue
                files += 1
                with open(path, encoding="utf-8", errors="replace") as handle:
                    for number, line in enumerate(handle, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        included = match.group(1)
                        if included.startswith("."):
                            included = os.path.normpath(os.path.join(os.path.dirname(relative), included))
                            included = included.replace(os.sep, "/")
                        target = folder_of(included)
                        if target is not None and target not in allowed[source_folder]:
                            print(f"{relative}:{number}: {source_folder} includes {included}, but {target} is not below it")
                            problems += 1
    print(f"checked {files} files, {problems} includes across layers")
    if files == 0:
        print("no library sources found")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
