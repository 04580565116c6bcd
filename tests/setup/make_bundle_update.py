#!/usr/bin/env python3
"""Makes an update of an installed bundle for the update manager's test under Wine.

  make_bundle_update.py SETUP_STATE OUTPUT_DIR ARCHIVE_TOOL

Writes OUTPUT_DIR/update-note.dat, a package with one "files" list for each list of the
installation log: every installed file and folder kept ("leave"), and in the first enabled list a
new file "update-note.txt"; OUTPUT_DIR/index.xml, an index whose one update is a day newer than the
installation and carries the package's size and SHA-256 (hashlib); and OUTPUT_DIR/update-note.txt,
the file's expected bytes. Prints the list folder the new file goes to."""
import datetime
import hashlib
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

log_path, out, tool = sys.argv[1:4]
os.makedirs(out, exist_ok=True)
log = ET.parse(log_path).getroot()
note = os.path.join(out, "update-note.txt")
with open(note, "w", newline="\n") as f:
    f.write("The bundle has been updated.\n")


def kept(source, target):
    for child in source:
        if child.tag.lower() not in ("file", "dir"):
            continue
        element = ET.SubElement(target, child.tag, name=child.get("name", ""), op="leave")
        if child.tag.lower() == "dir":
            kept(child, element)


package = ET.Element("install", name="Bundle update")
destination = None
for files in log:
    if files.tag.lower() != "files":
        continue
    element = ET.SubElement(package, "files")
    kept(files, element)
    if destination is None and files.get("enabled", "0") not in ("", "0"):
        destination = files.get("currentpath")
        ET.SubElement(element, "file", name="update-note.txt", op="create", src=note)
definition = os.path.join(out, "update-note.xml")
ET.ElementTree(package).write(definition, encoding="utf-8", xml_declaration=True)
archive = os.path.join(out, "update-note.dat")
subprocess.run([sys.executable, tool, definition, archive], check=True)
data = open(archive, "rb").read()
installed = datetime.datetime.strptime(log.get("time"), "%Y-%m-%d %H:%M:%S")
newer = (installed + datetime.timedelta(days=1)).strftime("%Y-%m-%d %H:%M:%S")
index = ('<?xml version="1.0" encoding="utf-8"?>\n<updates>\n'
         '  <update time="%s" name="Bundle update" filename="update-note.dat" size="%d" sha256="%s">'
         'Adds a note</update>\n</updates>\n' % (newer, len(data), hashlib.sha256(data).hexdigest()))
with open(os.path.join(out, "index.xml"), "w", newline="\n") as f:
    f.write(index)
print(destination)
print(newer)
