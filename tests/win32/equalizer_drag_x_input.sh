#!/bin/bash
# A band point of ZpEqualizer's editor dragged with real X input in the project's host, through
# VST 2 and VST 3, under the Wine session of the win32 tests (X server, wineserver): band 4 is
# pressed where the editor draws it and dragged up and to the right. Then the host processes an
# impulse and saves the state. Checks (zp_equalizer_drag_check.py): the state has the band moved,
# the host heard its frequency and gain, and the audio follows the moved band; the X screen of the
# editor after the drag equals the golden ("update" writes it instead), and the band table shot while
# the point is still held already shows what it shows after the release.
# Where band 4's point is comes from the layout driver built from the equalizer's own objects.
# Usage: equalizer_drag_x_input.sh HOST.exe PLUGIN.dll RESULTS_DIR GOLDEN.png LAYOUT.exe [update]
set -u
source "$(dirname "$0")/x_input_common.sh"
host="$1"
plugin="$2"
results="$3"
golden="$4"
# ZP_UPDATE_GOLDEN=1 in the environment also writes the shots as the goldens.
layout="$5"
update=$(zp_update_flag "${6:-}")
check="$(dirname "$0")/../products/zp_equalizer/zp_equalizer_drag_check.py"
mkdir -p "$results"
zp_need_xdotool || exit 1
/usr/bin/python3 "$check" impulse "$results/impulse.wav" || exit 1
failed=0
# Band 4's point (the graph's point 3) in the editor's client area, and where it is dragged to.
zp_layout "$layout" "$results/layout.txt" "Graph#3" bandtable || exit 1
read -r from_x from_y < <(zp_centre "$results/layout.txt" "Graph#3")
read -r table_left table_top table_width table_height < <(zp_rect "$results/layout.txt" bandtable)
table_crop="${table_width}x${table_height}+${table_left}+${table_top}"
to_x=$((from_x + 172)) to_y=$((from_y - 62))

for interface in vst2 vst3; do
    log="$results/$interface"
    rm -f "$log.state" "$log.wav" "$log-window.png" "$log-held.png"
    rm -f "$log.done"
    (
        zp_clicks_end "$log.done"
        id=$(zp_window_id Editor) || exit 1
        sleep 1.5
        zp_client_origin "$id"
        zp_press_move $((ox + from_x)) $((oy + from_y)) $((ox + to_x)) $((oy + to_y))
        sleep 0.4
        import -window "$id" "$log-held.png"
        xdotool mouseup 1
        # Off the graph, so that no hover shows in the shot. On a loaded machine the hover's hint
        # goes only when the editor's queue gets to the pointer's leave, which can take seconds
        # while the analyzer repaints: shots are taken until one equals the golden (when writing
        # it, until two in a row agree), 8 s at most.
        xdotool mousemove $((ox + 1000)) $((oy + 600))
        sleep 1
        import -window "$id" "$log-window.png"
        for _ in $(seq 16); do
            if [ "$update" = update ]; then
                sleep 0.5
                import -window "$id" "$log-window-next.png"
                [ "$(compare -metric AE "$log-window.png" "$log-window-next.png" null: 2>&1)" = 0 ] && break
                mv "$log-window-next.png" "$log-window.png"
            else
                zp_client_shot "$log-window.png" "$log-window-editor.png"
                [ "$(compare -metric AE "$log-window-editor.png" "$golden" null: 2>&1)" = 0 ] && break
                sleep 0.5
                import -window "$id" "$log-window.png"
            fi
        done
        rm -f "$log-window-next.png" "$log-window-editor.png"
    ) &
    drag=$!
    timeout 60 wine "$host" "--$interface" "Z:$plugin" --editor 30000 --editor-until "Z:$log.done" --in "Z:$results/impulse.wav" \
        --out "Z:$log.wav" --save-state "Z:$log.state" 2>&1 | tr -d '\r' >"$log.txt"
    wait "$drag" || { echo "FAIL $interface: no editor window to drag in"; failed=1; continue; }
    grep -q "^editor open$" "$log.txt" || { echo "FAIL $interface: the editor did not open"; failed=1; continue; }
    zp_same_size "$results/layout.txt" "$log.txt" || { failed=1; continue; }
    echo "== $interface"
    /usr/bin/python3 "$check" check "$log.txt" "$log.state" "$log.wav" || { echo "FAIL $interface"; failed=1; }
    zp_client_shot "$log-window.png" "$log-editor.png"
    [ "$update" = update ] && [ "$interface" = vst2 ] && cp "$log-editor.png" "$golden"
    differing=$(compare -metric AE "$log-editor.png" "$golden" null: 2>&1)
    echo "$interface: pixels differing from $(basename "$golden"): $differing"
    [ "$differing" = "0" ] || { echo "FAIL $interface: the edited editor differs from its golden"; failed=1; }
    zp_client_shot "$log-held.png" "$log-held-editor.png"
    convert "$log-held-editor.png" -crop "$table_crop" +repage "$log-held-table.png"
    convert "$log-editor.png" -crop "$table_crop" +repage "$log-table.png"
    differing=$(compare -metric AE "$log-held-table.png" "$log-table.png" null: 2>&1)
    echo "$interface: band table pixels differing between the held and the released point: $differing"
    [ "$differing" = "0" ] || { echo "FAIL $interface: the band table did not follow the drag while it moved"; failed=1; }
done
exit $failed
