#!/bin/bash
# ZpEqualizer's Area settings window ended from its name edit with real X input in the project's
# host (VST 2), under the Wine session of the win32 tests: "Areas" opens the window, "Add" adds an
# area, a click into the Name edit, a typed name and Return (then, in a second run, Escape) close
# it; then band 4 is dragged as in equalizer_drag_x_input.sh. The window must be gone after the key,
# and the state and the sound must have the band moved (zp_equalizer_drag_check.py): the editor
# still takes input after the modal window ended from a key. After Return the state has the area.
# Usage: equalizer_areas_return_x_input.sh HOST.exe PLUGIN.dll RESULTS_DIR LAYOUT.exe
set -u
source "$(dirname "$0")/x_input_common.sh"
zp_x_input_start "$1" "$2" "$4" "$3" || exit 1
check="$(dirname "$0")/../products/zp_equalizer/zp_equalizer_drag_check.py"
/usr/bin/python3 "$check" impulse "$results/impulse.wav" || exit 1
zp_layout "$layout" "$results/layout.txt" "Graph#3" open:Areas Add Name || exit 1
read -r from_x from_y < <(zp_centre "$results/layout.txt" "Graph#3")
read -r areas_x areas_y < <(zp_centre "$results/layout.txt" Areas)
read -r add_x add_y < <(zp_centre "$results/layout.txt" Add)
read -r name_x name_y < <(zp_centre "$results/layout.txt" Name)
to_x=$((from_x + 172)) to_y=$((from_y - 62))
failed=0
for key in Return Escape; do
log="$results/$key"
rm -f "$log.state" "$log.wav" "$results/closed"
rm -f "$log.done"
(
    zp_clicks_end "$log.done"
    id=$(zp_window_id Editor) || exit 1
    sleep 1.5
    zp_client_origin "$id"
    xdotool mousemove $((ox + areas_x)) $((oy + areas_y)) click 1
    window=$(zp_window_id "Area settings" 10) || { echo "no Area settings window"; exit 1; }
    sleep 1
    zp_frame_origin "$window"
    xdotool mousemove $((fx + add_x)) $((fy + add_y)) click 1
    sleep 0.5
    xdotool mousemove $((fx + name_x)) $((fy + name_y)) click 1
    sleep 0.3
    xdotool type --delay 100 "Bass"
    sleep 0.3
    xdotool key "$key"
    sleep 1
    xdotool search --name "^Area settings$" >/dev/null 2>&1 || touch "$results/closed"
    zp_client_origin "$id"
    zp_drag $((ox + from_x)) $((oy + from_y)) $((ox + to_x)) $((oy + to_y))
    xdotool mousemove $((ox + 1000)) $((oy + 600))
    sleep 1
) &
clicks=$!
timeout 60 wine "$host" --vst2 "Z:$plugin" --editor 30000 --editor-until "Z:$log.done" --in "Z:$results/impulse.wav" \
    --out "Z:$log.wav" --save-state "Z:$log.state" 2>&1 | tr -d '\r' >"$log.txt"
wait "$clicks" || { echo "FAIL $key: the clicks did not run"; failed=1; continue; }
grep -q "^editor open$" "$log.txt" || { echo "FAIL $key: the editor did not open"; failed=1; continue; }
zp_same_size "$results/layout.txt" "$log.txt" || failed=1
[ -e "$results/closed" ] || { echo "FAIL: $key in the name edit left the Area settings window open"; failed=1; }
/usr/bin/python3 "$check" check "$log.txt" "$log.state" "$log.wav" ||
    { echo "FAIL $key: the band drag after the window closed did not reach the band"; failed=1; }
[ "$key" != Return ] || grep -q "Bass" "$log.state" 2>/dev/null || /usr/bin/python3 - "$log.state" <<'PY' || { echo "FAIL: the named area is not in the state"; failed=1; }
import sys, zlib
data = open(sys.argv[1], "rb").read()
try:
    data = zlib.decompress(data)
except zlib.error:
    pass
sys.exit(0 if b"Bass" in data else 1)
PY
echo "$key: checked"
done
exit $failed
