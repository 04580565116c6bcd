#!/usr/bin/env bash
# Drives the scrolling controls' scripted window on the Win32 window system with real X input
# (xdotool): clicks at the end of a scroll bar's track, on a tab, the Right key, a drag of a
# splitter's bar, then Q. Its trace must equal the headless run's.
set -uo pipefail
driver="$1"
pack="$2"
out="$3"
expected="$4"
source "$(dirname "${BASH_SOURCE[0]}")/x_input_common.sh"
zp_start_driver "$driver" "$out" "Z:$pack" || exit 1
read -r _ ax ay < <(grep '^arrow ' "$out/ready")
read -r _ tx ty < <(grep '^tab ' "$out/ready")
read -r _ bx by < <(grep '^bar ' "$out/ready")
# A press held for a moment, then released: the press's notification arrives first.
press() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    xdotool mouseup 1
    sleep 0.8
}
press "$ax" "$ay"
press "$ax" "$ay"
press "$tx" "$ty"
xdotool key Right
sleep 0.5
xdotool mousemove "$bx" "$by"
sleep 0.3
xdotool mousedown 1
sleep 0.3
xdotool mousemove "$((bx - 40))" "$by"
sleep 0.3
xdotool mouseup 1
sleep 0.5
xdotool key q
zp_finish_driver "$expected" "$out"
