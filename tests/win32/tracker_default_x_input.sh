#!/bin/bash
# A right click on a tracker of a product's editor sets the tracker's default, with real X input
# in the project's host (VST 2), under the Wine session of the win32 tests. The layout driver lists
# the editor's trackers; the first two with a host parameter and the first two without one (the
# product's own panels) are taken. Each is clicked away from where it stands (the tracker must
# change), then right-clicked; it must look as it did when the editor opened (the host starts from
# the defaults; the middle rows are compared, without the focus frame), and for a parameter the last
# value the host heard must be the one it read before the editor opened.
# Usage: tracker_default_x_input.sh HOST.exe PLUGIN.dll LAYOUT.exe RESULTS_DIR
set -u
source "$(dirname "$0")/x_input_common.sh"
zp_x_input_start "$1" "$2" "$3" "$4" || exit 1
wine "$layout" trackers 2>/dev/null | tr -d '\r' >"$results/layout.txt" ||
    { cat "$results/layout.txt"; echo "FAIL: the layout driver"; exit 1; }
{
    grep '^tracker ' "$results/layout.txt" | awk '$NF >= 0' | head -n 2
    grep '^tracker ' "$results/layout.txt" | awk '$NF < 0' | head -n 2
} >"$results/chosen.txt"
cat "$results/chosen.txt"
if [ ! -s "$results/chosen.txt" ]; then
    echo "the editor has no tracker"
    exit 0
fi
count=$(wc -l <"$results/chosen.txt")

(
    zp_clicks_end "$results/clicks-done"
    id=$(zp_window_id Editor) || exit 1
    sleep 1.5
    zp_client_origin "$id"
    zp_pointer_off "$id"
    sleep 0.5
    import -window "$id" "$results/start-window.png"
    zp_client_shot "$results/start-window.png" "$results/start.png"
    # tracker_shot K NAME: the editor shot as $results/K-NAME-editor.png, its tracker's middle rows
    # as $results/K-NAME.png.
    tracker_shot() {
        import -window "$id" "$results/window.png"
        zp_client_shot "$results/window.png" "$results/$1-$2-editor.png"
        zp_crop "$results/$1-$2-editor.png" "$results/$1-$2.png" $inner
    }
    k=0
    while read -r left top width height; do
        k=$((k + 1))
        y=$((oy + top + height / 2))
        # The middle rows, inside the frame: the bar's fill and the text, not the focus frame.
        inner="$((left + 3)) $((top + height / 2 - 4)) $((width - 6)) 8"
        zp_crop "$results/start.png" "$results/$k-start.png" $inner
        moved=0
        for share in 12 88; do
            xdotool mousemove $((ox + left + width * share / 100)) "$y" click 1
            zp_pointer_off "$id"
            # Shots until the tracker shows the click (2 s at most: a busy machine paints late).
            for _ in 1 2 3 4 5 6 7 8; do
                sleep 0.25
                tracker_shot "$k" clicked
                zp_same_pixels "$results/$k-clicked.png" "$results/$k-start.png" || { moved=1; break; }
            done
            [ "$moved" = 1 ] && break
        done
        echo "$moved" >"$results/$k-moved"
        xdotool mousemove $((ox + left + width / 2)) "$y" click 3
        zp_pointer_off "$id"
        for _ in 1 2 3 4 5 6 7 8; do
            sleep 0.25
            tracker_shot "$k" default
            zp_same_pixels "$results/$k-default.png" "$results/$k-start.png" && break
        done
    done < <(awk '{print $(NF-4), $(NF-3), $(NF-2), $(NF-1)}' "$results/chosen.txt")
) &
clicks=$!
zp_host_editor "$clicks" --info --editor 45000 --frames 4410 || exit 1
failed=0
k=0
while read -r line; do
    k=$((k + 1))
    name=$(echo "$line" | awk '{$1 = ""; NF -= 5; print substr($0, 2)}')
    index=$(echo "$line" | awk '{print $NF}')
    if [ "$(cat "$results/$k-moved" 2>/dev/null)" != 1 ]; then
        echo "FAIL $name: a click did not change the tracker"
        failed=1
        continue
    fi
    if ! zp_same_pixels "$results/$k-default.png" "$results/$k-start.png"; then
        echo "FAIL $name: after the right click the tracker does not show its default"
        failed=1
    fi
    if [ "$index" -ge 0 ]; then
        start=$(sed -n "s/^  \[$index\] id .* = \([-0-9.e+]*\) (.*/\1/p" "$results/host.txt")
        heard=$(grep "^automate $index " "$results/host.txt" | tail -n 1 | awk '{print $3}')
        /usr/bin/python3 -c "import sys; sys.exit(0 if abs(float('$start') - float('$heard')) < 1e-5 else 1)" 2>/dev/null ||
            { echo "FAIL $name: the host heard ${heard:-nothing} last, its default is ${start:-unknown}"; failed=1; }
    fi
    echo "$name: checked"
done <"$results/chosen.txt"
exit $failed
