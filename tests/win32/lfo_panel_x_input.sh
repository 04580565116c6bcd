#!/bin/bash
# The flanger's LFO shape panel in the host (VST 2) under real X input: a drag on the "Main shape"
# slider moves the shape, the "Advanced" button opens the "Advanced settings" window and Escape
# closes it; the state the host saves afterwards carries the moved shape. Shots of the editor
# before and after the drag and of the window stay in the results. The places of the slider and
# the button come from the layout driver built from the flanger's own objects.
# Usage: lfo_panel_x_input.sh HOST.exe PLUGIN.dll RESULTS_DIR LAYOUT.exe
set -u
source "$(dirname "$0")/x_input_common.sh"
host="$1"
plugin="$2"
out="$3"
layout="$4"
zp_need_xdotool || exit 1
zp_fresh_dir "$out"
zp_layout "$layout" "$out/layout.txt" SignalEditorContainer/Shape SignalEditorContainer/Advanced || exit 1
read -r left top width height < <(zp_rect "$out/layout.txt" SignalEditorContainer/Shape)
read -r advanced_x advanced_y < <(zp_centre "$out/layout.txt" SignalEditorContainer/Advanced)
timeout 90 wine "$host" --vst2 "Z:$plugin" --editor 40000 --editor-until "Z:$out/clicks-done" --save-state "Z:$out/vst2.state" >"$out/host.txt" 2>&1 &
pid=$!
fail() {
    echo "FAIL: $1"
    touch "$out/clicks-done"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
}
id=$(zp_window_id Editor 30) || fail "no editor window"
sleep 1.5
import -window "$id" "$out/editor.png"
zp_client_origin "$id"
# The slider's thumb at a third of its track (shape 5 of 15), dragged to about two thirds.
y=$((oy + top + height / 2))
xdotool mousemove $((ox + left + width / 3)) "$y"
sleep 0.3
xdotool mousedown 1
for step in 1 2 3 4; do
    xdotool mousemove $((ox + left + width / 3 + width * step / 12)) "$y"
    sleep 0.1
done
xdotool mouseup 1
sleep 0.5
import -window "$id" "$out/editor-dragged.png"
xdotool mousemove $((ox + advanced_x)) $((oy + advanced_y))
sleep 0.3
xdotool click 1
win=$(zp_window_id "Advanced settings" 15) || fail "the advanced window did not open"
sleep 1
import -window "$win" "$out/advanced.png"
echo "advanced window: $(identify -format '%wx%h' "$out/advanced.png")"
xdotool key Escape
zp_window_gone "Advanced settings" || fail "Escape did not close the advanced window"
sleep 0.5
touch "$out/clicks-done"
wait "$pid"
rc=$?
tr -d '\r' <"$out/host.txt" >"$out/host-log.txt"
[ $rc -eq 0 ] || { cat "$out/host-log.txt"; echo "FAIL: the host ended with $rc"; exit 1; }
grep -q "^editor open$" "$out/host-log.txt" || { cat "$out/host-log.txt"; echo "FAIL: the editor did not open"; exit 1; }
zp_same_size "$out/layout.txt" "$out/host-log.txt" || exit 1
python3 - "$out/vst2.state" <<'PY' || { echo "FAIL: the state does not carry the moved shape"; exit 1; }
import sys, zlib
import xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
try:
    data = zlib.decompress(data)
except zlib.error:
    pass
root = ET.fromstring(data)
# The current settings' shape (the preset slots' own stay at the default 5).
shape = root.find("shape")
value = float(shape.get("value")) if shape is not None and shape.get("value") is not None else None
print("shape value in the state:", value)
sys.exit(0 if value is not None and 7.0 < value < 12.0 else 1)
PY
echo "the slider drag moved the shape into the state; the advanced window opened and closed"
