#!/usr/bin/env python3
"""Makes an update of an installed bundle for the update manager's test under Wine.

  make_bundle_update.py SETUP_STATE OUTPUT_DIR ARCHIVE_TOOL NAME [PROGRAM]

Writes OUTPUT_DIR/NAME.dat, a package with one "files" list for each list of the installation
log: every installed file and folder kept ("leave"), and in the first enabled list a new file
NAME.txt; OUTPUT_DIR/index.xml, an index whose one update is a day newer than the installation and
carries the package's size and SHA-256 (hashlib); and OUTPUT_DIR/NAME.txt, the file's expected
bytes. With PROGRAM the package is also made into OUTPUT_DIR/NAME.exe, an update-package installer
(PROGRAM with the package appended, its "updateinformation" the same update). A NAME ending in
"-hostile" also gets, in the last list, an entry whose name leaves the installation's folder, after
every other entry. Prints the list folder the new file goes to and the update's time."""
import datetime
import hashlib
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

log_path, out, tool, name = sys.argv[1:5]
program = sys.argv[5] if len(sys.argv) > 5 else None
os.makedirs(out, exist_ok=True)
log = ET.parse(log_path).getroot()
note = os.path.join(out, name + ".txt")
with open(note, "w", newline="\n") as f:
    f.write("The bundle has been updated (%s).\n" % name)


def kept(source, target):
    for child in source:
        if child.tag.lower() not in ("file", "dir"):
            continue
        element = ET.SubElement(target, child.tag, name=child.get("name", ""), op="leave")
        if child.tag.lower() == "dir":
            kept(child, element)


installed = datetime.datetime.strptime(log.get("time"), "%Y-%m-%d %H:%M:%S")
newer = (installed + datetime.timedelta(days=1)).strftime("%Y-%m-%d %H:%M:%S")
package = ET.Element("install", name=log.get("name"), installationname=log.get("installationname", ""))
if program:
    ET.SubElement(package, "updateinformation", time=newer, name="Bundle update " + name).text = "Adds a note"
destination = None
for files in log:
    if files.tag.lower() != "files":
        continue
    element = ET.SubElement(package, "files")
    kept(files, element)
    if destination is None and files.get("enabled", "0") not in ("", "0"):
        destination = files.get("currentpath")
        ET.SubElement(element, "file", name=name + ".txt", op="create", src=note)
if name.endswith("-hostile"):
    ET.SubElement(element, "file", name="..\\..\\evil.dll", op="create", src=note)
definition = os.path.join(out, name + ".xml")
# The project's documents are written with double quotes in the declaration.
with open(definition, "w", encoding="utf-8", newline="\n") as f:
    f.write('<?xml version="1.0" encoding="utf-8"?>\n' + ET.tostring(package, encoding="unicode") + "\n")
archive = os.path.join(out, name + ".dat")
subprocess.run([sys.executable, tool, definition, archive], check=True)
if program:
    subprocess.run([sys.executable, tool, definition, os.path.join(out, name + ".exe"), "--program", program],
                   check=True)
data = open(archive, "rb").read()
index = ('<?xml version="1.0" encoding="utf-8"?>\n<updates>\n'
         '  <update time="%s" name="Bundle update" filename="%s.dat" size="%d" sha256="%s">'
         'Adds a note</update>\n</updates>\n' % (newer, name, len(data), hashlib.sha256(data).hexdigest()))
with open(os.path.join(out, "index.xml"), "w", newline="\n") as f:
    f.write(index)
print(destination)
print(newer)
