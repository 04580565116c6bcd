#!/usr/bin/env bash
# Drives the scripted window of the Win32 window system with real X input (xdotool) under the X
# server the Wine tests run in: its trace must equal the headless run's, and the X screen where the
# window is must equal the window's back buffer.
set -uo pipefail
driver="$1"
out="$2"
expected="$3"
source "$(dirname "${BASH_SOURCE[0]}")/x_input_common.sh"
zp_start_driver "$driver" "$out" || exit 1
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
status=0
zp_finish_driver "$expected" "$out" || status=1
convert "$out/screen.png" -alpha off -crop 240x160+200+150 +repage "$out/screen-window.png"
convert "$out/buffer.png" -alpha off "$out/buffer-opaque.png"
differing=$(compare -metric AE "$out/screen-window.png" "$out/buffer-opaque.png" null: 2>&1)
echo "pixels differing from the back buffer: $differing"
[ "$differing" = "0" ] || status=1
exit $status
