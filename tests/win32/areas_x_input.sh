#!/usr/bin/env bash
# Drives the areas window on the Win32 window system with real X input (xdotool): "Add", a name
# typed over the selected "Undefined", the first area's check box, a click on the "Row" tracker,
# then OK. Its trace must equal the headless run's; the X screen is kept as a PNG beside it.
set -uo pipefail
driver="$1"
pack="$2"
out="$3"
expected="$4"
source "$(dirname "${BASH_SOURCE[0]}")/x_input_common.sh"
zp_start_driver "$driver" "$out" "Z:$pack" || exit 1
point() { grep "^$1 " "$out/ready" | cut -d' ' -f2,3; }
click() {
    # shellcheck disable=SC2046
    xdotool mousemove $(point "$1")
    sleep 0.3
    xdotool click 1
    sleep 0.5
}
click add
xdotool type --delay 120 "Bass"
sleep 0.5
click check
click row
if command -v import >/dev/null; then
    import -window root "$out/screen.png" 2>/dev/null || true
fi
click ok
zp_finish_driver "$expected" "$out"
