#!/bin/bash
# The analyzer's editor in the host through VST 2 with a test signal playing (tones at 100 Hz,
# 1 kHz and 5 kHz over noise), driven by real X input under the Wine session of the win32 tests:
# the strip's "Settings" opens the settings window, "Normalize" is switched off and OK keeps it; the
# state the host saves afterwards carries the change. The screens of the playing editor and of the
# settings window are kept in the results.
# The places of the strip's button and of the settings window's controls come from the layout
# driver built from the analyzer's own objects.
# Usage: analyzer_editor_x_input.sh HOST.exe PLUGIN.dll RESULTS_DIR LAYOUT.exe
set -u
source "$(dirname "$0")/x_input_common.sh"
zp_x_input_start "$1" "$2" "$4" "$3" || exit 1
zp_layout "$layout" "$results/layout.txt" open:Settings normalize okbutton || exit 1
read -r settings_x settings_y < <(zp_centre "$results/layout.txt" Settings)
read -r normalize_x normalize_y < <(zp_centre "$results/layout.txt" normalize)
read -r ok_x ok_y < <(zp_centre "$results/layout.txt" okbutton)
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
log="$results/vst2"
rm -f "$log.state" "$log-playing.png" "$log-settings.png"
rm -f "$log.done"
(
    zp_clicks_end "$log.done"
    id=$(zp_window_id Editor) || exit 1
    sleep 3; import -window root "$log-playing.png"
    zp_client_origin "$id"
    xdotool mousemove $((ox + settings_x)) $((oy + settings_y)) click 1  # the strip's "Settings"
    window=$(zp_window_id "Analyzer settings" 10) || exit 1
    sleep 2; import -window root "$log-settings.png"
    zp_frame_origin "$window"
    xdotool mousemove $((fx + normalize_x)) $((fy + normalize_y)) click 1      # "Normalize"
    sleep 1; xdotool mousemove $((fx + ok_x)) $((fy + ok_y)) click 1           # "Ok"
) &
clicks=$!
timeout 60 wine "$host" --vst2 "Z:$plugin" --editor 40000 --editor-until "Z:$log.done" --editor-signal "Z:$signal" --block 512 \
    --save-state "Z:$log.state" 2>&1 | tr -d '\r' >"$log.txt"
wait "$clicks"
cat "$log.txt"
grep -q "^editor open$" "$log.txt" || { echo "FAIL: the editor did not open"; failed=1; }
zp_same_size "$results/layout.txt" "$log.txt" || failed=1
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
