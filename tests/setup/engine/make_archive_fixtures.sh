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
