#!/bin/bash
# Value entry, help and a context menu of a product's editor (ZpUtility) with real X input in the
# project's host (VST 2), under the Wine session of the win32 tests:
# - Shift and a click on the Gain tracker open "Enter new value"; "-6" and Return close it, and the
#   host hears Gain at -6 dB (normalised (-6 + 24) / 48);
# - the caption's help button opens the help window ("Information"); Return closes it;
# - F1 with the pointer over the Gain tracker opens its help; Return closes it;
# - a right click on the Expression edit opens its menu; Escape closes it;
# - then a click on the Volume tracker still reaches the host (no window left holding the input).
# Afterwards the host reads the saved state back: its texts of Volume and Gain carry their unit.
# Usage: value_entry_x_input.sh HOST.exe PLUGIN.dll LAYOUT.exe RESULTS_DIR
set -u
source "$(dirname "$0")/x_input_common.sh"
zp_x_input_start "$1" "$2" "$3" "$4" || exit 1
zp_layout "$layout" "$results/layout.txt" Volume Gain GainLabel Expression Help || exit 1
read -r volume_x volume_y < <(zp_centre "$results/layout.txt" Volume)
read -r gain_x gain_y < <(zp_centre "$results/layout.txt" Gain)
read -r label_x label_y < <(zp_centre "$results/layout.txt" GainLabel)
read -r edit_x edit_y < <(zp_centre "$results/layout.txt" Expression)
read -r help_x help_y < <(zp_centre "$results/layout.txt" Help)
volume_index=$(grep -m1 "^control Volume " "$results/layout.txt" | awk '{print $NF}')
gain_index=$(grep -m1 "^control Gain " "$results/layout.txt" | awk '{print $NF}')

(
    zp_clicks_end "$results/clicks-done"
    id=$(zp_window_id Editor) || exit 1
    sleep 1.5
    zp_client_origin "$id"
    before=$(zp_visible_windows)
    xdotool mousemove $((ox + gain_x)) $((oy + gain_y)) keydown shift click 1 keyup shift
    sleep 1
    [ -n "$(zp_new_windows "$before")" ] && touch "$results/entry-opened"
    xdotool key ctrl+a
    xdotool type --delay 80 -- "-6"
    xdotool key Return
    sleep 0.8
    [ -z "$(zp_new_windows "$before")" ] && touch "$results/entry-closed"
    xdotool mousemove $((ox + help_x)) $((oy + help_y)) click 1
    zp_window_id Information 5 >/dev/null && touch "$results/help-opened"
    sleep 0.5
    xdotool key Return
    zp_window_gone Information && touch "$results/help-closed"
    # A click on the label gives the editor the keyboard; F1 asks for the help under the pointer.
    xdotool mousemove $((ox + label_x)) $((oy + label_y)) click 1
    xdotool mousemove $((ox + gain_x)) $((oy + gain_y))
    sleep 0.5
    xdotool key F1
    zp_window_id Information 5 >/dev/null && touch "$results/f1-opened"
    sleep 0.5
    xdotool key Return
    zp_window_gone Information && touch "$results/f1-closed"
    before=$(zp_visible_windows)
    xdotool mousemove $((ox + edit_x)) $((oy + edit_y)) click 3
    sleep 1
    [ -n "$(zp_new_windows "$before")" ] && touch "$results/menu-opened"
    xdotool key Escape
    sleep 0.8
    [ -z "$(zp_new_windows "$before")" ] && touch "$results/menu-closed"
    # Left of the middle: Volume's default is its right end.
    xdotool mousemove $((ox + volume_x / 2)) $((oy + volume_y)) click 1
    zp_pointer_off "$id"
    sleep 0.5
) &
clicks=$!
zp_host_editor "$clicks" --editor 45000 --frames 4410 --save-state "Z:$results/edited.state" || exit 1
failed=0
expect() {
    [ -e "$results/$1" ] || { echo "FAIL: $2"; failed=1; }
}
expect entry-opened "Shift and a click on a tracker opened no value entry"
expect entry-closed "Return did not close the value entry"
expect help-opened "the caption's help button opened no help window"
expect help-closed "Return did not close the help window"
expect f1-opened "F1 over a tracker opened no help window"
expect f1-closed "Return did not close the F1 help window"
expect menu-opened "a right click on the edit opened no menu"
expect menu-closed "Escape did not close the edit's menu"
heard_gain=$(grep "^automate $gain_index " "$results/host.txt" | tail -n 1 | awk '{print $3}')
[ "$heard_gain" = 0.375000 ] || { echo "FAIL: the host heard Gain at ${heard_gain:-nothing}, not -6 dB (0.375)"; failed=1; }
grep -q "^automate $volume_index " "$results/host.txt" ||
    { echo "FAIL: the click on Volume after the windows closed did not reach the host"; failed=1; }
# The host's texts of the saved values, read back: units in the text (the labels are empty).
timeout 30 wine "$host" --vst2 "Z:$plugin" --load-state "Z:$results/edited.state" --info 2>&1 | tr -d '\r' \
    >"$results/reloaded.txt"
grep "^  \[$gain_index\] \|^  \[$volume_index\] " "$results/reloaded.txt"
grep -q "^  \[$gain_index\] .*(-6.00 dB)$" "$results/reloaded.txt" ||
    { echo "FAIL: the host's text of Gain is not \"-6.00 dB\""; failed=1; }
grep -q "^  \[$volume_index\] .*([-0-9.]* dB)$" "$results/reloaded.txt" ||
    { echo "FAIL: the host's text of Volume has no unit"; failed=1; }
[ $failed = 0 ] && echo "value entry, help, menu and units: checked"
exit $failed
