#!/usr/bin/env bash
# The oscillator's editor in the host (VST 2) under real X input: a click on the "Modulator 1"
# button opens the modulators window (a top-level window of that title), Escape closes it and the
# host ends normally. Shots of the editor and of the window stay in the output folder.
# The button's place comes from the layout driver built from the oscillator's own objects.
# Usage: modulator_x_input.sh HOST.exe PLUGIN.dll OUT LAYOUT.exe
set -u
source "$(dirname "$0")/x_input_common.sh"
host="$1"
plugin="$2"
out="$3"
layout="$4"
zp_need_xdotool || exit 1
zp_fresh_dir "$out"
zp_layout "$layout" "$out/layout.txt" lfo0 || exit 1
read -r button_x button_y < <(zp_centre "$out/layout.txt" lfo0)
timeout 90 wine "$host" --vst2 "Z:$plugin" --editor 40000 --editor-until "Z:$out/clicks-done" >"$out/host.txt" 2>&1 &
pid=$!
fail() {
    echo "FAIL: $1"
    touch "$out/clicks-done"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
}
id=$(zp_window_id Editor 30) || fail "no editor window"
sleep 1.5
import -window "$id" "$out/editor.png"
# The middle of "Modulator 1" in the editor's client area, plus Wine's frame.
xdotool mousemove --window "$id" $((button_x + zp_frame_left)) $((button_y + zp_frame_top))
sleep 0.3
xdotool click 1
win=$(zp_window_id "Modulator 1" 15) || fail "the modulators window did not open"
sleep 1
import -window "$win" "$out/window.png"
echo "modulators window: $(identify -format '%wx%h' "$out/window.png")"
xdotool mousemove --window "$win" 150 12
xdotool click 1
sleep 0.2
xdotool key Escape
zp_window_gone "Modulator 1" || fail "Escape did not close the modulators window"
sleep 0.5
touch "$out/clicks-done"
wait "$pid"
rc=$?
tr -d '\r' <"$out/host.txt" >"$out/host-log.txt"
[ $rc -eq 0 ] || { cat "$out/host-log.txt"; echo "FAIL: the host ended with $rc"; exit 1; }
grep -q "^editor open$" "$out/host-log.txt" || { cat "$out/host-log.txt"; echo "FAIL: the editor did not open"; exit 1; }
echo "the modulators window opened from the editor and closed"
