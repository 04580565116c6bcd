#!/usr/bin/python3
"""Writes dejavu_faces.txt: for every DejaVu face of fonts-dejavu-core, as fontconfig's fc-scan
reports it, one line "<file>|<family>|<style>|<slant>|<weight>" (first family and style name).
Run: /usr/bin/python3 tests/data/graphics/gen_font_names.py"""
import os
import subprocess

FOLDER = "/usr/share/fonts/truetype/dejavu"
HERE = os.path.dirname(os.path.abspath(__file__))

lines = []
for name in sorted(os.listdir(FOLDER)):
    out = subprocess.run(["fc-scan", "--format", "%{family}|%{style}|%{slant}|%{weight}\n", os.path.join(FOLDER, name)],
                         check=True, capture_output=True, text=True).stdout.splitlines()[0]
    family, style, slant, weight = out.split("|")
    lines.append("|".join([name, family.split(",")[0], style.split(",")[0], slant, weight]))
with open(os.path.join(HERE, "dejavu_faces.txt"), "w") as f:
    f.write("\n".join(lines) + "\n")
