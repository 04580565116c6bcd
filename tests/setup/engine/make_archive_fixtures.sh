#!/bin/bash
# Archives for the engine tests, built by the project's archive tool from a small definition: the
# bzip2 layout of the bundle's installer (alone and appended to a program), the zlib and stored
# variants, and one whose entries the bzip2 command compressed.
set -euo pipefail
out=$1
tool="$(cd "$(dirname "$0")/../../.." && pwd)/tools/zp_setup_archive.py"
rm -rf "$out" && mkdir -p "$out/src"
cd "$out"
printf 'Licence terms.\nUse it well.\n' > src/licence.txt
printf 'Hello from the installer.\n' > src/readme.txt
: > src/empty.bin
# Over one bzip2 block (900 kB) of mixed data, so that an entry spans blocks.
python3 - <<'PY'
import random
r = random.Random(7)
data = bytearray()
while len(data) < 1_300_000:
    data += bytes(r.getrandbits(8) for _ in range(200)) + b"abcdefgh" * r.randint(1, 300)
open("src/big.bin", "wb").write(bytes(data[:1_300_000]))
PY
cat > definition.xml <<'XML'
<install name="Fixture" time="2026-12-27 10:00:00">
  <onsuccess><info type="success"/></onsuccess>
  <onerror><info type="error"/></onerror>
  <onabort><info type="abort"/></onabort>
  <licence src="src/licence.txt" name="licence.txt"/>
  <directory id="main" name="Main" default="{programfiles}/Fixture"/>
  <files destination="{main}" required="1">
    <file name="readme.txt" src="src/readme.txt"/>
    <dir name="data">
      <file name="big.bin" src="src/big.bin"/>
      <file name="empty.bin" src="src/empty.bin"/>
      <file name="copy.txt" src="src/readme.txt"/>
    </dir>
  </files>
</install>
XML
head -c 5000 /dev/zero | tr '\0' 'P' > program.exe
python3 "$tool" definition.xml setup.dat
python3 "$tool" definition.xml sfx.exe --program program.exe
python3 "$tool" definition.xml zlib.dat --zlib
python3 "$tool" definition.xml store.dat --store
python3 "$tool" definition.xml command.dat --bzip2-command
(cd src && md5sum licence.txt readme.txt big.bin empty.bin) > sources.md5

# The engine's fixture: plug-in lists with a flattened copy and extension mapping, presets that
# are not rewritable, every op, a name taken from the list's path, a disabled list with a copy.
printf 'plug-in one' > src/one.bin
printf 'plug-in two, a little longer' > src/two.bin
printf 'presets of the bundle' > src/presets.bin
cat > engine.xml <<'XML'
<install name="Engine">
  <files name="Plug-ins" destination="{vstplugins}" enabled="1" ignoresubdirs="1">
    <copy destination="{vst3plugins}" enabled="1"><extension src="dll" dst="vst3"/><extension src="vst" dst="vst3"/></copy>
    <file name="ZpOne.dll" op="create" src="src/one.bin"/>
    <file name="ZpTwo.DLL" op="update" src="src/two.bin"/>
    <file name="notes.txt" op="create" src="src/readme.txt"/>
    <dir name="Modulation" op="create"><file name="ZpMod.dll" op="create" src="src/one.bin"/></dir>
    <dir name="Pack.data" op="create"><file name="inner.bin" op="create" src="src/empty.bin"/></dir>
  </files>
  <files name="Presets" destination="{data}" enabled="1" rewritable="0">
    <file name="user.zpp" op="create" src="src/presets.bin"/>
    <file name="new.zpp" op="create" src="src/presets.bin"/>
  </files>
  <files name="Docs" destination="{docs}" enabled="1" path="/anywhere/readme.txt">
    <file name="" op="create" src="src/readme.txt"/>
    <file name="stale.txt" op="delete"/>
    <file name="kept.txt" op="leave" src="src/readme.txt"/>
    <dir name="sub" op="create"><file name="a.txt" op="create" src="src/readme.txt"/></dir>
  </files>
  <files name="Off" destination="{off}" enabled="0">
    <copy destination="{offcopy}" enabled="1"/>
    <file name="x.txt" op="create" src="src/readme.txt"/>
  </files>
</install>
XML
python3 "$tool" engine.xml engine.dat

# A whole installation: target directories, plug-ins with a VST 3 copy, presets that must not
# replace the user's, a component that is not for this program, shortcuts of every kind, and a
# second definition whose entry names a path outside its folder.
cat > install.xml <<'XML'
<install name="Fixture Bundle" installationname="ZpFixtureBundle" time="2026-12-27 10:00:00">
  <onsuccess><info type="success"/></onsuccess>
  <onerror><info type="error"/></onerror>
  <onabort><info type="abort"/></onabort>
  <directory id="destination" name="Data" default="{data}/Fixture"/>
  <directory id="vstplugins" name="VST" default="{programfiles}/VST"/>
  <directory id="vst3plugins" name="VST 3" default="{components}/VST3"/>
  <files name="Resources" destination="{destination}" required="1">
    <file name="readme.txt" op="create" src="src/readme.txt"/>
    <dir name="data" op="create"><file name="big.bin" op="create" src="src/big.bin"/></dir>
  </files>
  <files name="Presets" destination="{destination}/Presets" rewritable="0">
    <file name="user.zpp" op="create" src="src/presets.bin"/>
    <file name="new.zpp" op="create" src="src/presets.bin"/>
  </files>
  <files name="Plug-ins" destination="{vstplugins}" ignoresubdirs="1">
    <copy destination="{vst3plugins}" ignoresubdirs="1"><extension src="dll" dst="vst3"/></copy>
    <dir name="Modulation" op="create"><file name="ZpOne.dll" op="create" src="src/one.bin"/></dir>
    <dir name="Tools" op="create"><file name="ZpTwo.dll" op="create" src="src/two.bin"/></dir>
  </files>
  <files name="Elsewhere" destination="{destination}/mac" windows="0">
    <file name="mac.bin" op="create" src="src/one.bin"/>
  </files>
  <shortcutdirectory name="Fixture Bundle">
    <shortcut name="Web site" destination="https://www.example.org/fixture"/>
    <shortcut name="Read me" destination="{destination}/readme.txt"/>
    <shortcut name="Uninstall" preset="uninstall"/>
    <shortcut name="Missing" destination="{destination}/missing.txt"/>
  </shortcutdirectory>
</install>
XML
python3 "$tool" install.xml install.dat
cat > traversal.xml <<'XML'
<install name="Traversal" installationname="ZpFixtureTraversal">
  <directory id="destination" name="Data" default="{data}/Traversal"/>
  <files name="Bad" destination="{destination}/inner" required="1">
    <file name="fine.txt" op="create" src="src/readme.txt"/>
    <dir name="sub" op="create"><file name="../../outside.txt" op="create" src="src/readme.txt"/></dir>
  </files>
</install>
XML
python3 "$tool" traversal.xml traversal.dat

# The wizard's: two start texts, a licence with a zero byte, two configurations, components for
# either, target directories below the test's folders, and a success page with a program to open
# and the update check.
printf 'First line.\0Second line.\n' > src/licence0.txt
cat > wizard.xml <<'XML'
<install name="Wizard Bundle" installationname="ZpWizardBundle" updateaddress="updates.example/bundle">
  <onstart><info title="Welcome">First text</info><info title="Second">Second text</info></onstart>
  <licence src="src/licence0.txt"/>
  <configuration id="full" name="Full">Everything</configuration>
  <configuration id="mini" name="Minimal">The plug-ins only</configuration>
  <directory id="destination" name="Data" default="{data}/Wizard"/>
  <directory id="vstplugins" name="VST" default="{programfiles}/VST"><default>{programfiles}/Steinberg/VST</default></directory>
  <files name="Resources" destination="{destination}" required="1"><file name="readme.txt" op="create" src="src/readme.txt"/></files>
  <files name="Documentation" destination="{destination}/docs" configurations="full"><file name="manual.txt" op="create" src="src/readme.txt"/></files>
  <files name="Plug-ins" destination="{vstplugins}"><file name="ZpOne.dll" op="create" src="src/one.bin"/></files>
  <onsuccess><info type="success"/><execute destination="{data}/missing/manual.txt">Open the manual</execute></onsuccess>
  <onerror><info type="error"/></onerror>
  <onabort><info type="abort"/></onabort>
</install>
XML
python3 "$tool" wizard.xml wizard.dat
# Update packages for an installation with two lists: an update that changes a file and adds one,
# an add-on, and one with a single list that fits no installation of two. Their SHA-256 digests
# (sha256sum) go with them, as a signed index would carry them.
printf 'readme, second edition\n' > src/readme2.txt
printf 'a file the update adds\n' > src/added.txt
printf 'the add-on\n' > src/addon.txt
cat > update.xml <<'XML'
<install name="Update">
  <files><file name="readme.txt" op="update" src="src/readme2.txt"/><file name="added.txt" op="create" src="src/added.txt"/></files>
  <files><file name="data.txt" op="leave"/></files>
</install>
XML
cat > addon.xml <<'XML'
<install name="Add-on">
  <files><file name="readme.txt" op="leave"/></files>
  <files><file name="addon.txt" op="create" src="src/addon.txt"/></files>
</install>
XML
cat > unpaired.xml <<'XML'
<install name="Unpaired">
  <files><file name="readme.txt" op="update" src="src/readme2.txt"/></files>
</install>
XML
# One refused by its last entry, after an entry that would replace a file; one whose lists are
# named, in the other order than the installation's.
cat > hostile.xml <<'XML'
<install name="Hostile">
  <files><file name="readme.txt" op="update" src="src/readme2.txt"/></files>
  <files><file name="..\..\evil.dll" op="create" src="src/added.txt"/></files>
</install>
XML
cat > named.xml <<'XML'
<install name="Named">
  <files name="data"><file name="named.txt" op="create" src="src/added.txt"/></files>
  <files name="app"><file name="readme.txt" op="update" src="src/readme2.txt"/></files>
</install>
XML
for p in update addon unpaired hostile named; do python3 "$tool" $p.xml package-$p.dat; done
sha256sum package-update.dat package-addon.dat package-unpaired.dat package-hostile.dat package-named.dat \
    > packages.sha256

# A directory of 16 MiB + 1 byte as a small bzip2 and zlib stream (Python's bz2 and zlib modules)
# with its MD5 in the trailer: refused while it is decompressed.
python3 - <<'PY'
import bz2, hashlib, struct, zlib
head, tail = b'<install name="x">', b'</install>'
directory = head + b" " * ((16 << 20) + 1 - len(head) - len(tail)) + tail
for kind, packed, flags in (("bzip2", bz2.compress(directory, 9), 2 | 4), ("zlib", zlib.compress(directory, 9), 2)):
    trailer = hashlib.md5(directory).digest() + struct.pack("<qI", len(packed), flags)
    open("directory-beyond-%s.dat" % kind, "wb").write(packed + trailer)
PY
