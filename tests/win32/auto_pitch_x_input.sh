#!/bin/bash
# The automatic pitch corrector's editor in the host (VST 2), driven by real X input: "Major", then
# the root button "D", then the piano's F key; the state the host saves when the editor closes must
# hold D major with F added. Runs inside the Wine session of the win32 tests. The places come
# from the layout driver built from the corrector's own objects.
# Usage: auto_pitch_x_input.sh HOST.exe PLUGIN.dll OUT_FOLDER LAYOUT.exe
set -u
source "$(dirname "$0")/x_input_common.sh"
host="$1"
plugin="$2"
out="$3"
layout="$4"
zp_need_xdotool || exit 1
zp_fresh_dir "$out"
state="$out/state.bin"
# The scale type's second item, the root button, the piano's key 5.
zp_layout "$layout" "$out/layout.txt" "Scale/ScaleType#1" Scale/D "Scale/piano#5" || exit 1
points=()
for name in "Scale/ScaleType#1" Scale/D "Scale/piano#5"; do
    points+=("$(zp_centre "$out/layout.txt" "$name")")
done
rm -f "$out/clicks-done"
(
    zp_clicks_end "$out/clicks-done"
    id=$(zp_window_id Editor) || exit 1
    sleep 1.5
    for point in "${points[@]}"; do
        set -- $point
        xdotool mousemove --window "$id" $(($1 + zp_frame_left)) $(($2 + zp_frame_top))
        sleep 0.2
        xdotool click 1
        sleep 0.4
    done
) &
clicks=$!
timeout 60 wine "$host" --vst2 "Z:$plugin" --editor 30000 --editor-until "Z:$out/clicks-done" --save-state "Z:$state" 2>&1 | tr -d '\r' >"$out/log.txt"
wait "$clicks" || { echo "no editor window"; cat "$out/log.txt"; exit 1; }
grep -q "^editor open$" "$out/log.txt" || { echo "the editor did not open"; cat "$out/log.txt"; exit 1; }
[ -s "$state" ] || { echo "no state saved"; cat "$out/log.txt"; exit 1; }
zp_same_size "$out/layout.txt" "$out/log.txt" || exit 1
# The state is zlib-compressed XML.
xml="$out/state.xml"
python3 -c 'import sys, zlib; sys.stdout.buffer.write(zlib.decompress(open(sys.argv[1], "rb").read()))' \
    "$state" >"$xml" || { echo "the state is not zlib data"; exit 1; }
status=0
for expected in 'Scale="011011110101"' 'ScaleType="1"' 'ScaleNote="2"'; do
    if ! grep -q "$expected" "$xml"; then
        echo "FAIL: the saved state lacks $expected"
        status=1
    fi
done
[ $status -eq 0 ] || grep -o 'Scale[A-Za-z]*="[0-9]*"' "$xml"
# Six flags changed: the host heard each (the opposite value, then the new one).
changes=$(grep -c '^automate ' "$out/log.txt")
[ "$changes" -eq 12 ] || { echo "FAIL: $changes automation messages, 12 expected"; status=1; }
exit $status
