#!/usr/bin/env bash
# Drives the colour select dialog on the Win32 window system with real X input (xdotool): "pick"
# opens "Select a color", a click on the red swatch and OK keep red; "pick" again, the green swatch
# and Escape give red back; then "done". Its trace must equal the headless run's; the X screen with
# the open dialog is kept as a PNG beside it.
set -uo pipefail
driver="$1"
pack="$2"
out="$3"
expected="$4"
source "$(dirname "${BASH_SOURCE[0]}")/x_input_common.sh"
zp_start_driver "$driver" "$out" "Z:$pack" || exit 1
point() { grep "^$2 " "$1" | cut -d' ' -f2,3; }
click() {
    # shellcheck disable=SC2046
    xdotool mousemove $(point "$1" "$2")
    sleep 0.3
    xdotool click 1
    sleep 0.5
}
# Waits for the dialog's points of that opening.
dialog() {
    for _ in $(seq 100); do
        [ -f "$out/dialog$1" ] && return 0
        sleep 0.1
    done
    echo "dialog $1 did not open"
    return 1
}
click "$out/ready" pick
dialog 1 || { kill "$pid"; exit 1; }
click "$out/dialog1" red
if command -v import >/dev/null; then
    import -window root "$out/screen.png" 2>/dev/null || true
fi
click "$out/dialog1" ok
click "$out/ready" pick
dialog 2 || { kill "$pid"; exit 1; }
click "$out/dialog2" green
xdotool key Escape
sleep 0.5
click "$out/ready" done
zp_finish_driver "$expected" "$out"
