#!/usr/bin/env bash
# Types into the scripted edit window of the Win32 window system with real X input (xdotool) under
# the X server the Wine tests run in: clicks, letters, Shift+Left, Ctrl+C, End, Ctrl+V, Backspace
# and a filtered edit. Its trace must equal the headless run's. (The caret blinks, so the screen is
# not compared with the back buffer here.)
set -uo pipefail
driver="$1"
out="$2"
expected="$3"
pack="$4"
source "$(dirname "${BASH_SOURCE[0]}")/x_input_common.sh"
# One run of the script; 0 when the trace equals the headless run's.
run_once() {
    zp_start_driver "$driver" "$out" edit "Z:$pack" || exit 1
    step() { "$@"; sleep 0.25; }
    step xdotool mousemove 400 191
    step xdotool click 1
    step xdotool type --delay 120 "ab"
    step xdotool key shift+Left
    step xdotool key ctrl+c
    step xdotool key End
    step xdotool key ctrl+v
    step xdotool key BackSpace
    step xdotool mousemove 400 227
    step xdotool click 1
    step xdotool type --delay 120 "a1-b2"
    step xdotool key F2
    zp_finish_driver "$expected" "$out"
}
# Real X input can lose a key when the machine is busy: a run whose trace differs is repeated
# once before it counts as a failure (the logic itself is checked exactly by the headless run).
run_once && exit 0
echo "repeating the run once"
run_once
