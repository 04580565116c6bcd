#!/bin/bash
# One control of a product's editor edited with real X input in the project's host, through the
# interface given, under the Wine session of the win32 tests (X server, wineserver). The edit's row
# (zp_product_edit_check.py) names the control; the layout driver, built from the same product
# objects, says where the editor places it. The host runs once without the editor on the row's
# test signal, then with the editor: xdotool drags across the control (or clicks it), the pointer
# leaves the window, the editor is shot, and the host processes the signal and saves the state.
# The check: the state and the host's log have the value, the sound follows it, and the edited
# editor equals the golden ("update" writes it instead).
# Usage: product_edit_x_input.sh vst2|vst3 HOST.exe PLUGIN.dll LAYOUT.exe PRODUCT RESULTS_DIR GOLDEN.png [update]
set -u
source "$(dirname "$0")/x_input_common.sh"
interface="$1"
host="$2"
plugin="$3"
layout="$4"
product="$5"
results="$6"
golden="$7"
# ZP_UPDATE_GOLDEN=1 redraws it as "update" does.
update=$(zp_update_flag "${8:-}")
check="$(dirname "$0")/zp_product_edit_check.py"
zp_need_xdotool || exit 1
zp_fresh_dir "$results"
log="$results/$interface"

IFS='|' read -r control gesture from to < <(/usr/bin/python3 "$check" row "$product") || exit 1
/usr/bin/python3 "$check" signal "$product" "$results/in.wav" || exit 1

# Where the control is, in the editor's client area.
zp_layout "$layout" "$results/layout.txt" "$control" || exit 1
read -r left top width height index < <(grep -F "control $control " "$results/layout.txt" | awk '{print $(NF-4), $(NF-3), $(NF-2), $(NF-1), $NF}')
y=$((top + height / 2))
x_at() { /usr/bin/python3 -c "import sys; w=$width; f=float(sys.argv[1]); print($left + (int(f * (w - 1)) if f >= 0 else int(f * w)))" "$1"; }
from_x=$(x_at "$from")
to_x=$(x_at "$to")
echo "$control: $gesture from ($from_x, $y) to ($to_x, $y), parameter $index"

timeout 60 wine "$host" "--$interface" "Z:$plugin" --info --in "Z:$results/in.wav" --out "Z:$results/reference.wav" \
    --save-state "Z:$results/reference.state" 2>&1 | tr -d '\r' >"$results/reference.txt"
[ -s "$results/reference.wav" ] || { cat "$results/reference.txt"; echo "FAIL: the run without the editor"; exit 1; }

rm -f "$log.done"
(
    zp_clicks_end "$log.done"
    id=$(zp_window_id Editor) || { echo "no editor window"; exit 1; }
    sleep 1.2
    zp_client_origin "$id"
    xdotool mousemove $((ox + from_x)) $((oy + y))
    sleep 0.3
    xdotool mousedown 1
    if [ "$gesture" = drag ]; then
        for step in 1 2 3 4 5 6; do
            sleep 0.05
            xdotool mousemove $((ox + from_x + (to_x - from_x) * step / 6)) $((oy + y))
        done
        sleep 0.2
    fi
    xdotool mouseup 1
    # Off the window, so that no hover shows in the shot.
    zp_pointer_off "$id"
    sleep 0.8
    import -window "$id" "$log-window.png" || { echo "the editor closed before its shot"; exit 1; }
) &
edit=$!
timeout 60 wine "$host" "--$interface" "Z:$plugin" --editor 30000 --editor-until "Z:$log.done" --in "Z:$results/in.wav" \
    --out "Z:$log.wav" --save-state "Z:$log.state" 2>&1 | tr -d '\r' >"$log.txt"
wait "$edit" || { echo "FAIL: no edit in the editor"; exit 1; }
grep -q "^editor open$" "$log.txt" || { cat "$log.txt"; echo "FAIL: the editor did not open"; exit 1; }
failed=0
zp_same_size "$results/layout.txt" "$log.txt" || failed=1
/usr/bin/python3 "$check" check "$product" "$interface" "$index" "$log.txt" "$log.state" "$log.wav" \
    "$results/reference.txt" "$results/reference.state" "$results/reference.wav" "$results/in.wav" || failed=1
zp_client_shot "$log-window.png" "$log-editor.png" -define png:exclude-chunks=date,time
[ "$update" = update ] && cp "$log-editor.png" "$golden"
differing=$(compare -metric AE "$log-editor.png" "$golden" null: 2>&1)
echo "pixels differing from $(basename "$golden"): $differing"
[ "$differing" = "0" ] || { echo "FAIL: the edited editor differs from its golden"; failed=1; }
exit $failed
