"""Every product as a host lists it, through the project's host and the built plug-in files:
parameter titles unique within the product in both interfaces (the VST 2 name as the host's
buffer receives it, the VST 3 title), the same parameters at the same indices in both, and an
editor offered through both interfaces or through neither, as EDITOR (yes or no) says.

Usage: zp_host_listing_check.py HOST EDITOR NAME=PLUGIN_FILE=BUNDLE...
"""
import re
import subprocess
import sys

LINE = re.compile(r'^  \[(\d+)\] id (\d+) "(.*)" = ', re.M)


def titles(host, plugin, iface):
    result = subprocess.run([host, plugin, "--" + iface, "--info"], stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=120)
    text = result.stdout.decode("latin-1")
    if result.returncode != 0:
        raise SystemExit("%s --%s --info failed:\n%s" % (plugin, iface, text))
    declared = int(re.search(r"^parameters: (\d+)$", text, re.M).group(1))
    found = [(int(i), int(pid), title) for i, pid, title in LINE.findall(text)]
    if len(found) != declared:
        raise SystemExit("%s --%s: %d parameters declared, %d listed" % (plugin, iface, declared, len(found)))
    editor = re.search(r"^editor: (yes|no)$", text, re.M).group(1)
    return found, editor


def main():
    host, editor, products = sys.argv[1], sys.argv[2], sys.argv[3:]
    failures = []
    for spec in products:
        name, plugin, bundle = spec.split("=")
        vst2, editor2 = titles(host, plugin, "vst2")
        vst3, editor3 = titles(host, bundle, "vst3")
        if (editor2, editor3) != (editor, editor):
            failures.append("%s: editor offered through VST 2: %s, through VST 3: %s; expected %s" %
                            (name, editor2, editor3, editor))
        own = [p for p in vst3 if p[1] < len(vst2)]
        if [p[1] for p in own] != list(range(len(vst2))):
            failures.append("%s: the VST 3 ids are not the VST 2 indices 0..%d" % (name, len(vst2) - 1))
        for iface, params in (("VST 2", vst2), ("VST 3", vst3)):
            seen = {}
            for index, pid, title in params:
                if not title.strip():
                    failures.append("%s %s: parameter %d has no title" % (name, iface, pid))
                seen.setdefault(title, []).append(pid)
            for title, ids in sorted(seen.items()):
                if len(ids) > 1:
                    failures.append('%s %s: "%s" is the title of %s' % (name, iface, title, ids))
        # The VST 2 name is the VST 3 title, cut to the interface's length at most.
        for (_, _, short), (_, _, full) in zip(vst2, own):
            if not full.startswith(short.rstrip()) and short.isascii():
                failures.append('%s: VST 2 "%s" is not the start of VST 3 "%s"' % (name, short, full))
        print("%s: %d parameters" % (name, len(vst2)))
    if failures:
        print("\n".join(failures))
        print("%d faults" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
