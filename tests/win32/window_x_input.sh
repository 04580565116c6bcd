#!/usr/bin/env bash
# Drives the scripted window of the Win32 window system with real X input (xdotool) under the X
# server the Wine tests run in: its trace must equal the headless run's, and the X screen where the
# window is must equal the window's back buffer.
set -uo pipefail
driver="$1"
out="$2"
expected="$3"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
wine "$driver" "Z:$out" &
pid=$!
for _ in $(seq 150); do
    [ -f "$out/ready" ] && break
    sleep 0.1
done
if [ ! -f "$out/ready" ]; then
    echo "the driver did not show its window"
    kill "$pid" 2>/dev/null
    exit 1
fi
import -window root "$out/screen.png"
xdotool mousemove 260 200
sleep 0.3
xdotool click 1
sleep 0.8
xdotool mousemove 370 200
sleep 0.3
xdotool click --repeat 2 --delay 80 1
sleep 0.5
xdotool key q
wait "$pid"
rc=$?
status=0
if [ $rc -ne 0 ]; then
    echo "driver ended with $rc"
    status=1
fi
if ! diff -u "$expected" "$out/trace.txt"; then
    echo "the trace differs from the headless run's"
    status=1
fi
convert "$out/screen.png" -alpha off -crop 240x160+200+150 +repage "$out/screen-window.png"
convert "$out/buffer.png" -alpha off "$out/buffer-opaque.png"
differing=$(compare -metric AE "$out/screen-window.png" "$out/buffer-opaque.png" null: 2>&1)
echo "pixels differing from the back buffer: $differing"
[ "$differing" = "0" ] || status=1
exit $status
