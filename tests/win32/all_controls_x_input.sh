#!/usr/bin/env bash
# Works the window of every standard control on the Win32 window system with real X input
# (xdotool), in the order of the headless run (zp_all_controls_script_headless_test.cpp): Tab round
# the focus cycle, Enter on the button and on the check box, clicks on the check box, the button
# and a tab, drags of the tracker and the knob, Up and Down on the switcher, typing with a
# Backspace into the edit and the combo edit, a click in the scroll bar's track, a click on an item
# of the selector; then a shot of the worked window against its golden, and Escape closes it. Its
# trace must equal the headless run's.
# Usage: all_controls_x_input.sh DRIVER.exe PACK OUT EXPECTED.trace GOLDEN.png [update]
set -uo pipefail
driver="$1"
pack="$2"
out="$3"
expected="$4"
golden="$5"
update="${6:-}"
# ZP_UPDATE_GOLDEN=1 redraws the golden as "update" does.
[ "${ZP_UPDATE_GOLDEN:-}" = 1 ] && update=update
source "$(dirname "${BASH_SOURCE[0]}")/x_input_common.sh"
zp_start_driver "$driver" "$out" "Z:$pack" || exit 1
declare -A x y
while read -r name px py _; do
    x[$name]=$px
    y[$name]=$py
done <"$out/ready"
key() {
    xdotool key "$1"
    sleep 0.15
}
# A press held for a moment (posted notifications of the press come first), moved, released.
drag() {
    xdotool mousemove "$1" "$2"
    sleep 0.3
    xdotool mousedown 1
    sleep 0.3
    if [ "$3" != "$1" ] || [ "$4" != "$2" ]; then
        xdotool mousemove "$3" "$4"
        sleep 0.3
    fi
    xdotool mouseup 1
    sleep 0.4
}
click() { drag "${x[$1]}" "${y[$1]}" "${x[$1]}" "${y[$1]}"; }
type_text() {
    xdotool type --delay 120 "$1"
    sleep 0.2
}

for _ in $(seq 19); do key Tab; done
key Return
for _ in $(seq 4); do key Tab; done
key Return
click check
click button
click tab
drag "${x[trackerfrom]}" "${y[trackerfrom]}" "${x[trackerto]}" "${y[trackerto]}"
drag "${x[knob]}" "${y[knob]}" "${x[knob]}" "$((y[knob] - 10))"
key Tab
key Up
key Down
key Down
click edit
type_text Lead
key BackSpace
click combo
type_text s1
key BackSpace
click track
click item

# The worked window as the X server shows it, the pointer beside it.
status=0
read -r _ wx wy ww wh < <(grep '^window ' "$out/ready")
xdotool mousemove $((wx + ww + 20)) $((wy + 10))
sleep 0.5
import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage "$out/window.png"
convert "$out/window.png" -alpha off "$out/window-opaque.png"
[ "$update" = update ] && cp "$out/window-opaque.png" "$golden"
differing=$(compare -metric AE "$out/window-opaque.png" "$golden" null: 2>&1)
echo "pixels differing from the golden: $differing"
[ "$differing" = "0" ] || { echo "the worked window differs from the golden"; status=1; }
key Escape
zp_finish_driver "$expected" "$out" || status=1
exit $status
