#!/bin/bash
# ZpEqualizer's bands switched on, off and to another filter type with real X input in the project's
# host (VST 2), under the Wine session of the win32 tests:
# - a double click on band 2's point (off by default) switches it on;
# - a click on band 3's button in the band table switches it on;
# - band 5's type button in the table opens "Band 5 settings", whose LowShelf button sets the type
#   and closes the window;
# - a right click on band 4's point opens "Band 4 settings", whose LowPass button does the same;
# - a double click on band 4's point switches it off.
# Checks (zp_equalizer_drag_check.py bands): the saved state has exactly these bands, the host heard
# the enable values, and the processed impulse follows the state's bands.
# Where the points and buttons are comes from the layout driver built from the equalizer's objects.
# Usage: equalizer_bands_x_input.sh HOST.exe PLUGIN.dll RESULTS_DIR LAYOUT.exe
set -u
source "$(dirname "$0")/x_input_common.sh"
zp_x_input_start "$1" "$2" "$4" "$3" || exit 1
check="$(dirname "$0")/../products/zp_equalizer/zp_equalizer_drag_check.py"
/usr/bin/python3 "$check" impulse "$results/impulse.wav" || exit 1
# The band window's type buttons: "type" + the type's index (LowShelf 1, LowPass 3).
zp_layout "$layout" "$results/layout.txt" "Graph#1" "Graph#3" enable3 open:type5 type1 type3 || exit 1
read -r band2_x band2_y < <(zp_centre "$results/layout.txt" "Graph#1")
read -r band4_x band4_y < <(zp_centre "$results/layout.txt" "Graph#3")
read -r enable3_x enable3_y < <(zp_centre "$results/layout.txt" enable3)
read -r type5_x type5_y < <(zp_centre "$results/layout.txt" type5)
read -r shelf_x shelf_y < <(zp_centre "$results/layout.txt" type1)
read -r lowpass_x lowpass_y < <(zp_centre "$results/layout.txt" type3)

# choose_type WINDOW TITLE X Y: a click on the type button at X, Y of the band window WINDOW (of
# that title), which must close it; then ox and oy are the editor's client origin again.
choose_type() {
    zp_frame_origin "$1"
    xdotool mousemove $((fx + $3)) $((fy + $4)) click 1
    zp_window_gone "$2" || { echo "FAIL: a type button left the band window open"; return 1; }
    sleep 0.3
    zp_client_origin "$id"
}

log="$results/bands"
rm -f "$log.done"
(
    zp_clicks_end "$log.done"
    id=$(zp_window_id Editor) || exit 1
    sleep 1.5
    zp_client_origin "$id"
    xdotool mousemove $((ox + band2_x)) $((oy + band2_y)) sleep 0.3 click --repeat 2 --delay 80 1
    sleep 0.5
    xdotool mousemove $((ox + enable3_x)) $((oy + enable3_y)) click 1
    sleep 0.5
    xdotool mousemove $((ox + type5_x)) $((oy + type5_y)) click 1
    window=$(zp_window_id "Band 5 settings" 10) || { echo "FAIL: band 5's type button opened no band window"; exit 1; }
    sleep 0.8
    choose_type "$window" "Band 5 settings" "$shelf_x" "$shelf_y" || exit 1
    xdotool mousemove $((ox + band4_x)) $((oy + band4_y)) sleep 0.3 click 3
    window=$(zp_window_id "Band 4 settings" 10) || { echo "FAIL: a right click on band 4's point opened no band window"; exit 1; }
    sleep 0.8
    choose_type "$window" "Band 4 settings" "$lowpass_x" "$lowpass_y" || exit 1
    xdotool mousemove $((ox + band4_x)) $((oy + band4_y)) sleep 0.3 click --repeat 2 --delay 80 1
    sleep 0.5
    zp_pointer_off "$id"
    sleep 0.5
) &
clicks=$!
timeout 60 wine "$host" --vst2 "Z:$plugin" --editor 40000 --editor-until "Z:$log.done" --in "Z:$results/impulse.wav" \
    --out "Z:$log.wav" --save-state "Z:$log.state" 2>&1 | tr -d '\r' >"$log.txt"
wait "$clicks" || { echo "FAIL: the clicks did not run to their end"; exit 1; }
grep -q "^editor open$" "$log.txt" || { cat "$log.txt"; echo "FAIL: the editor did not open"; exit 1; }
failed=0
zp_same_size "$results/layout.txt" "$log.txt" || failed=1
/usr/bin/python3 "$check" bands "$log.txt" "$log.state" "$log.wav" "2:on,3:on,4:off/LowPass,5:off/LowShelf" || failed=1
exit $failed
