#!/bin/bash
# The automatic pitch corrector's editor in the host (VST 2), driven by real X input: "Major", then
# the root button "D", then the piano's F key; the state the host saves when the editor closes must
# hold D major with F added. Runs inside the Wine session of the win32 tests.
# Usage: auto_pitch_x_input.sh HOST.exe PLUGIN.dll OUT_FOLDER
set -u
host="$1"
plugin="$2"
out="$3"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
state="$out/state.bin"
(
    id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Editor$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || exit 1
    sleep 1.5
    # Client coordinates of the editor; Wine's own frame adds 3 pixels left and a 22-pixel caption.
    for point in "254 102" "199 70" "50 60"; do
        set -- $point
        xdotool mousemove --window "$id" $(($1 + 3)) $(($2 + 22))
        sleep 0.2
        xdotool click 1
        sleep 0.4
    done
) &
clicks=$!
timeout 60 wine "$host" --vst2 "Z:$plugin" --editor 6000 --save-state "Z:$state" 2>&1 | tr -d '\r' >"$out/log.txt"
wait "$clicks" || { echo "no editor window"; cat "$out/log.txt"; exit 1; }
grep -q "^editor open$" "$out/log.txt" || { echo "the editor did not open"; cat "$out/log.txt"; exit 1; }
[ -s "$state" ] || { echo "no state saved"; cat "$out/log.txt"; exit 1; }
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
