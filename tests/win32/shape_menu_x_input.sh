#!/bin/bash
# The waveform menu of the flanger's LFO shape editor with real X input in the project's host
# (VST 2), under the Wine session of the win32 tests: a right click on the drawn shape opens the
# menu of the catalogue's shapes at the pointer; Down, Down and Return choose one, which closes the
# menu. The host then reads the saved state back: the "Shape" parameter is no longer the default
# sine and is a whole shape of the catalogue (its text one name, no morph between two).
# Where the shape is drawn (the editor below its sliders) comes from the layout driver.
# Usage: shape_menu_x_input.sh HOST.exe PLUGIN.dll LAYOUT.exe RESULTS_DIR
set -u
source "$(dirname "$0")/x_input_common.sh"
zp_x_input_start "$1" "$2" "$3" "$4" || exit 1
zp_layout "$layout" "$results/layout.txt" signaleditor signaleditor/SignalEditorContainer || exit 1
read -r left top width height < <(zp_rect "$results/layout.txt" signaleditor)
read -r _ sliders_top _ sliders_height < <(zp_rect "$results/layout.txt" signaleditor/SignalEditorContainer)
shape_x=$((left + width / 2))
shape_y=$(((sliders_top + sliders_height + top + height) / 2))
echo "the shape drawn at ($shape_x, $shape_y)"
(
    zp_clicks_end "$results/clicks-done"
    id=$(zp_window_id Editor) || exit 1
    sleep 1.5
    zp_client_origin "$id"
    before=$(zp_visible_windows)
    xdotool mousemove $((ox + shape_x)) $((oy + shape_y)) click 3
    sleep 1
    [ -n "$(zp_new_windows "$before")" ] && touch "$results/menu-opened"
    xdotool key Down Down Return
    sleep 0.8
    [ -z "$(zp_new_windows "$before")" ] && touch "$results/menu-closed"
) &
clicks=$!
zp_host_editor "$clicks" --editor 30000 --frames 4410 --save-state "Z:$results/edited.state" || exit 1
failed=0
[ -e "$results/menu-opened" ] || { echo "FAIL: a right click on the shape opened no menu"; failed=1; }
[ -e "$results/menu-closed" ] || { echo "FAIL: choosing a shape left the menu open"; failed=1; }
timeout 30 wine "$host" --vst2 "Z:$plugin" --load-state "Z:$results/edited.state" --info 2>&1 | tr -d '\r' \
    >"$results/reloaded.txt"
shape=$(grep -m1 '^  \[[0-9]*\] id [0-9]* "Shape" = ' "$results/reloaded.txt")
echo "$shape"
echo "$shape" | grep -q '(Sine)$' && { echo "FAIL: the shape is still the default sine"; failed=1; }
echo "$shape" | grep -Eq '\(([A-Z][a-z]*)( [a-z]+)*\)$' ||
    { echo "FAIL: the shape is not one of the catalogue's"; failed=1; }
[ $failed = 0 ] && echo "shape menu: checked"
exit $failed
