#!/bin/bash
# A band point of ZpEqualizer's editor dragged with real X input in the project's host, through
# VST 2 and VST 3, under the Wine session of the win32 tests (X server, wineserver): band 4 is
# pressed where the editor draws it and dragged up and to the right. Then the host processes an
# impulse and saves the state. Checks (zp_equalizer_drag_check.py): the state has the band moved,
# the host heard its frequency and gain, and the audio follows the moved band; the X screen of the
# editor after the drag equals the golden ("update" writes it instead).
# Usage: equalizer_drag_x_input.sh HOST.exe PLUGIN.dll RESULTS_DIR GOLDEN.png [update]
set -u
host="$1"
plugin="$2"
results="$3"
golden="$4"
update="${5:-}"
# ZP_UPDATE_GOLDEN=1 in the environment also writes the shots as the goldens.
[ -n "${ZP_UPDATE_GOLDEN:-}" ] && update=update
check="$(dirname "$0")/../products/zp_equalizer/zp_equalizer_drag_check.py"
mkdir -p "$results"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
/usr/bin/python3 "$check" impulse "$results/impulse.wav" || exit 1
failed=0
# Band 4's point in the editor's client area at the default layout, and where it is dragged to.
from_x=318 from_y=179
to_x=489 to_y=116

for interface in vst2 vst3; do
    log="$results/$interface"
    rm -f "$log.state" "$log.wav" "$log-window.png"
    (
        id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Editor$' 2>/dev/null | head -n 1)
        [ -n "$id" ] || exit 1
        sleep 1.5
        eval "$(xdotool getwindowgeometry --shell "$id")"
        # Wine draws the frame itself: the client area starts 3 pixels in and below the 22-pixel caption.
        ox=$((X + 3)) oy=$((Y + 22))
        xdotool mousemove $((ox + from_x)) $((oy + from_y))
        sleep 0.3
        xdotool mousedown 1
        for step in 1 2 3 4 5 6 7 8; do
            sleep 0.05
            xdotool mousemove $((ox + from_x + (to_x - from_x) * step / 8)) $((oy + from_y + (to_y - from_y) * step / 8))
        done
        sleep 0.2
        xdotool mouseup 1
        # Off the graph, so that no hover shows in the shot.
        xdotool mousemove $((ox + 1000)) $((oy + 600))
        sleep 1
        import -window "$id" "$log-window.png"
    ) &
    drag=$!
    timeout 60 wine "$host" "--$interface" "Z:$plugin" --editor 6000 --in "Z:$results/impulse.wav" \
        --out "Z:$log.wav" --save-state "Z:$log.state" 2>&1 | tr -d '\r' >"$log.txt"
    wait "$drag" || { echo "FAIL $interface: no editor window to drag in"; failed=1; continue; }
    grep -q "^editor open$" "$log.txt" || { echo "FAIL $interface: the editor did not open"; failed=1; continue; }
    echo "== $interface"
    /usr/bin/python3 "$check" check "$log.txt" "$log.state" "$log.wav" || { echo "FAIL $interface"; failed=1; }
    size=$(identify -format '%wx%h' "$log-window.png")
    convert "$log-window.png" -alpha off -crop "$((${size%x*} - 6))x$((${size#*x} - 25))+3+22" +repage "$log-editor.png"
    [ "$update" = update ] && [ "$interface" = vst2 ] && cp "$log-editor.png" "$golden"
    differing=$(compare -metric AE "$log-editor.png" "$golden" null: 2>&1)
    echo "$interface: pixels differing from $(basename "$golden"): $differing"
    [ "$differing" = "0" ] || { echo "FAIL $interface: the edited editor differs from its golden"; failed=1; }
done
exit $failed
