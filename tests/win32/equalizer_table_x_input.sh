#!/usr/bin/env bash
# Drives the equalizer's band table in its scripted window on the Win32 window system with real X
# input (xdotool): a click on band 2's on/off button, a click three quarters along band 4's gain
# tracker, then Q. The values the host heard must equal the headless run's trace.
set -uo pipefail
driver="$1"
pack="$2"
out="$3"
expected="$4"
source "$(dirname "${BASH_SOURCE[0]}")/x_input_common.sh"
zp_start_driver "$driver" "$out" "Z:$pack" || exit 1
for point in enable gain; do
    read -r _ x y < <(grep "^$point " "$out/ready")
    xdotool mousemove "$x" "$y"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    xdotool mouseup 1
    sleep 0.5
done
xdotool key q
zp_finish_driver "$expected" "$out"
