#!/bin/bash
# The analyzer's editor in the host through VST 2 with a test signal playing (tones at 100 Hz,
# 1 kHz and 5 kHz over noise), driven by real X input under the Wine session of the win32 tests:
# the strip's "Settings" opens the settings window, "Normalize" is switched off and OK keeps it; the
# state the host saves afterwards carries the change. The screens of the playing editor and of the
# settings window are kept in the results.
# Usage: analyzer_editor_x_input.sh HOST.exe PLUGIN.dll RESULTS_DIR
set -u
host="$1"
plugin="$2"
results="$3"
mkdir -p "$results"
failed=0
signal="$results/signal.wav"
python3 - "$signal" <<'PY'
import math, random, struct, sys, wave
rate, seconds = 48000, 4
random.seed(7)
frames = bytearray()
for i in range(rate * seconds):
    t = i / rate
    x = (10 ** (-12 / 20) * math.sin(2 * math.pi * 100 * t) + 10 ** (-18 / 20) * math.sin(2 * math.pi * 1000 * t)
         + 10 ** (-30 / 20) * math.sin(2 * math.pi * 5000 * t) + 10 ** (-50 / 20) * random.uniform(-1, 1))
    v = max(-32768, min(32767, round(x * 32767)))
    frames += struct.pack("<hh", v, v)
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(2)
    w.setsampwidth(2)
    w.setframerate(rate)
    w.writeframes(bytes(frames))
PY
shown() { timeout 20 xdotool search --sync --onlyvisible --name '^Editor$' >/dev/null 2>&1; sleep "$1"; }
# Screen points: the host's window at the top left; the settings window centred on the 1280 x 1024
# screen of the win32 tests.
log="$results/vst2"
rm -f "$log.state" "$log-playing.png" "$log-settings.png"
(
    shown 3; import -window root "$log-playing.png"
    xdotool mousemove 242 62 click 1           # the strip's "Settings"
    sleep 2; import -window root "$log-settings.png"
    xdotool mousemove 773 206 click 1          # "Normalize"
    sleep 1; xdotool mousemove 505 864 click 1 # "Ok"
) &
clicks=$!
timeout 60 wine "$host" --vst2 "Z:$plugin" --editor 11000 --editor-signal "Z:$signal" --block 512 \
    --save-state "Z:$log.state" 2>&1 | tr -d '\r' >"$log.txt"
wait "$clicks"
cat "$log.txt"
grep -q "^editor open$" "$log.txt" || { echo "FAIL: the editor did not open"; failed=1; }
grep -Eq "^editor processed: [1-9][0-9]* blocks" "$log.txt" || { echo "FAIL: nothing was played"; failed=1; }
python3 - "$log.state" <<'PY' || { echo "FAIL: the state does not carry the switched-off Normalize"; failed=1; }
import sys, zlib
import xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
try:
    data = zlib.decompress(data)
except zlib.error:
    pass
root = ET.fromstring(data)
found = [e.get("Normalize") for e in root.iter() if e.get("Normalize") is not None]
print("Normalize in the state:", found)
sys.exit(0 if found == ["0"] else 1)
PY
exit $failed
