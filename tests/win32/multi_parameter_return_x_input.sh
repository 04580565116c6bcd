#!/bin/bash
# A product's multiparameter window ended from its name edit with real X input in the project's
# host (VST 2), under the Wine session of the win32 tests: a click on "Multiparameter 1" (on its
# title, above its value bar) opens the window, a click into the Name edit and a typed name, then
# Return (in a second run Tab, to the Group edit, and Return there) end it as OK does; in a third
# run the caption's close button ends it as Cancel does. The window must be gone after the key or
# the click, a drag along the multiparameter's value bar in the editor must then move the bar (the
# editor still takes input after the modal window ended), and the state the host saves must carry
# the typed name after OK and not after the close.
# Usage: multi_parameter_return_x_input.sh HOST.exe PLUGIN.dll LAYOUT.exe RESULTS_DIR
set -u
source "$(dirname "$0")/x_input_common.sh"
zp_x_input_start "$1" "$2" "$3" "$4" || exit 1
zp_layout "$layout" "$results/layout.txt" multiparam0/value open:multiparam0@30,8 Name Close || exit 1
read -r bar_left bar_top bar_width bar_height < <(zp_rect "$results/layout.txt" multiparam0/value)
read -r name_x name_y < <(zp_centre "$results/layout.txt" Name)
read -r close_x close_y < <(zp_centre "$results/layout.txt" Close)
bar_y=$((bar_top + bar_height / 2))
failed=0
for keys in Return "Tab Return" close; do
log="$results/${keys// /-}"
rm -f "$log.state" "$results/clicks-done" "$log-closed" "$log-moved"
(
    zp_clicks_end "$results/clicks-done"
    id=$(zp_window_id Editor) || exit 1
    sleep 1.5
    zp_client_origin "$id"
    xdotool mousemove $((ox + bar_left + 30)) $((oy + bar_top - 12)) click 1   # the title of "Multiparameter 1"
    window=$(zp_window_id "Multiparameter 1" 10) || { echo "no multiparameter window"; exit 1; }
    sleep 1
    zp_frame_origin "$window"
    xdotool mousemove $((fx + name_x)) $((fy + name_y)) click 1
    sleep 0.3
    xdotool type --delay 100 "Sweep"
    sleep 0.3
    for key in $keys; do
        if [ "$key" = close ]; then
            xdotool mousemove $((fx + close_x)) $((fy + close_y)) click 1
        else
            xdotool key "$key"
        fi
        sleep 0.5
    done
    sleep 0.5
    xdotool search --onlyvisible --name "^Multiparameter 1$" >/dev/null 2>&1 || touch "$log-closed"
    zp_pointer_off "$id"
    sleep 0.5
    import -window "$id" "$log-before.png"
    zp_drag $((ox + bar_left + bar_width / 2)) $((oy + bar_y)) $((ox + bar_left + bar_width - 4)) $((oy + bar_y))
    zp_pointer_off "$id"
    sleep 0.8
    import -window "$id" "$log-after.png"
    for shot in "$log-before.png" "$log-after.png"; do
        zp_client_shot "$shot" "$shot"
        zp_crop "$shot" "$shot" $((bar_left + 3)) $((bar_y - 4)) $((bar_width - 6)) 8
    done
    zp_same_pixels "$log-before.png" "$log-after.png" || touch "$log-moved"
) &
clicks=$!
zp_host_editor "$clicks" --editor 30000 --save-state "Z:$log.state" || { failed=1; continue; }
zp_same_size "$results/layout.txt" "$results/host.txt" || failed=1
[ -e "$log-closed" ] || { echo "FAIL: $keys after the name edit left the multiparameter window open"; failed=1; }
[ -e "$log-moved" ] || { echo "FAIL $keys: the drag on the value bar after the window closed did not move it"; failed=1; }
expected=kept
[ "$keys" = close ] && expected=dropped
/usr/bin/python3 - "$log.state" "$expected" <<'PY' || { echo "FAIL $keys: the typed name is not $expected in the state"; failed=1; }
import sys, zlib
data = open(sys.argv[1], "rb").read()
try:
    data = zlib.decompress(data)
except zlib.error:
    pass
sys.exit(0 if (b"Sweep" in data) == (sys.argv[2] == "kept") else 1)
PY
echo "$keys: checked"
done
exit $failed
