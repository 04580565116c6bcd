#!/bin/bash
# The analyzer's editor in the host through VST 2 with a test signal playing (tones at 100 Hz,
# 1 kHz and 5 kHz over noise), driven by real X input under the Wine session of the win32 tests:
# the strip's "Settings" opens the settings window, "Normalize" is switched off, a right click on the
# window's tab set opens the menu of its tabs, End and Return choose the last ("Prefilter"), which
# closes the menu and shows that page, and OK keeps the change; the state the host saves afterwards
# carries it. The screens of the playing editor and of the settings window (before and after the
# tab menu) are kept in the results.
# The places of the strip's button and of the settings window's controls come from the layout
# driver built from the analyzer's own objects.
# Usage: analyzer_editor_x_input.sh HOST.exe PLUGIN.dll RESULTS_DIR LAYOUT.exe
set -u
source "$(dirname "$0")/x_input_common.sh"
zp_x_input_start "$1" "$2" "$4" "$3" || exit 1
zp_layout "$layout" "$results/layout.txt" open:Settings normalize Header okbutton || exit 1
read -r settings_x settings_y < <(zp_centre "$results/layout.txt" Settings)
read -r normalize_x normalize_y < <(zp_centre "$results/layout.txt" normalize)
read -r header_x header_y < <(zp_centre "$results/layout.txt" Header)
read -r ok_x ok_y < <(zp_centre "$results/layout.txt" okbutton)
# The pages: between the tab set and the OK button's row.
read -r header_left header_top header_width header_height < <(zp_rect "$results/layout.txt" Header)
read -r _ ok_top _ _ < <(zp_rect "$results/layout.txt" okbutton)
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
rm -f "$log.state" "$log-playing.png" "$log-settings.png" "$log-page-before.png" "$log-page-after.png"
rm -f "$log.done" "$log.tab-menu-opened" "$log.tab-menu-closed"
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
    sleep 1; xdotool mousemove $((fx + header_x)) $((fy + header_y))
    sleep 0.5; import -window root "$log-page-before.png"
    before=$(zp_visible_windows)
    xdotool click 3                                                            # the tabs' menu
    sleep 1
    [ -n "$(zp_new_windows "$before")" ] && touch "$log.tab-menu-opened"
    xdotool key End Return
    sleep 1
    [ -z "$(zp_new_windows "$before")" ] && touch "$log.tab-menu-closed"
    import -window root "$log-page-after.png"
    for shot in "$log-page-before.png" "$log-page-after.png"; do
        zp_crop "$shot" "$shot" $((fx + header_left)) $((fy + header_top + header_height)) "$header_width" \
            $((ok_top - header_top - header_height - 4))
    done
    xdotool mousemove $((fx + ok_x)) $((fy + ok_y)) click 1                    # "Ok"
) &
clicks=$!
timeout 60 wine "$host" --vst2 "Z:$plugin" --editor 40000 --editor-until "Z:$log.done" --editor-signal "Z:$signal" --block 512 \
    --save-state "Z:$log.state" 2>&1 | tr -d '\r' >"$log.txt"
wait "$clicks"
cat "$log.txt"
grep -q "^editor open$" "$log.txt" || { echo "FAIL: the editor did not open"; failed=1; }
zp_same_size "$results/layout.txt" "$log.txt" || failed=1
grep -Eq "^editor processed: [1-9][0-9]* blocks" "$log.txt" || { echo "FAIL: nothing was played"; failed=1; }
[ -e "$log.tab-menu-opened" ] || { echo "FAIL: a right click on the tab set opened no menu"; failed=1; }
[ -e "$log.tab-menu-closed" ] || { echo "FAIL: choosing a tab left the menu open"; failed=1; }
[ -s "$log-page-before.png" ] && [ -s "$log-page-after.png" ] && ! zp_same_pixels "$log-page-before.png" "$log-page-after.png" ||
    { echo "FAIL: the tab chosen from the menu did not show its page"; failed=1; }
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
