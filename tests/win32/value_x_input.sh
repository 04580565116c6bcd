#!/usr/bin/env bash
# Drives the value controls' scripted window on the Win32 window system with real X input
# (xdotool): a click on the tracker, a knob dragged upward twice (the knob moves the pointer back to
# its anchor after each move), then Q. Its trace must equal the headless run's.
set -uo pipefail
driver="$1"
pack="$2"
out="$3"
expected="$4"
source "$(dirname "${BASH_SOURCE[0]}")/x_input_common.sh"
zp_start_driver "$driver" "$out" "Z:$pack" || exit 1
read -r _ kx ky < <(grep '^knob ' "$out/ready")
read -r _ tx ty < <(grep '^tracker ' "$out/ready")
xdotool mousemove "$tx" "$ty"
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mouseup 1
sleep 0.5
xdotool mousemove "$kx" "$ky"
sleep 0.3
xdotool mousedown 1
sleep 0.3
# Absolute moves from the anchor: 10 pixels up, then (after the knob put the pointer back) 5.
xdotool mousemove "$kx" "$((ky - 10))"
sleep 0.5
xdotool mousemove "$kx" "$((ky - 5))"
sleep 0.5
xdotool mouseup 1
sleep 0.5
xdotool key q
zp_finish_driver "$expected" "$out"
