#!/usr/bin/env bash
# The oscillator's editor in the host (VST 2) under real X input: a click on the "Modulator 1"
# button opens the modulators window (a top-level window of that title), Escape closes it and the
# host ends normally. Shots of the editor and of the window stay in the output folder.
# Usage: modulator_x_input.sh HOST.exe PLUGIN.dll OUT
set -u
host="$1"
plugin="$2"
out="$3"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
timeout 90 wine "$host" --vst2 "Z:$plugin" --editor 15000 >"$out/host.txt" 2>&1 &
pid=$!
fail() {
    echo "FAIL: $1"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    exit 1
}
id=$(timeout 30 xdotool search --sync --onlyvisible --name '^Editor$' 2>/dev/null | head -n 1)
[ -n "$id" ] || fail "no editor window"
sleep 1.5
import -window "$id" "$out/editor.png"
# The middle of "Modulator 1" in the editor's client area (x 277, y 324, as in the headless
# golden), plus Wine's frame (3 pixels each side, the caption 22 high).
xdotool mousemove --window "$id" 280 346
sleep 0.3
xdotool click 1
win=$(timeout 15 xdotool search --sync --onlyvisible --name '^Modulator 1$' 2>/dev/null | head -n 1)
[ -n "$win" ] || fail "the modulators window did not open"
sleep 1
import -window "$win" "$out/window.png"
echo "modulators window: $(identify -format '%wx%h' "$out/window.png")"
xdotool mousemove --window "$win" 150 12
xdotool click 1
sleep 0.2
xdotool key Escape
for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^Modulator 1$' >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --onlyvisible --name '^Modulator 1$' >/dev/null 2>&1 && fail "Escape did not close the modulators window"
wait "$pid"
rc=$?
tr -d '\r' <"$out/host.txt" >"$out/host-log.txt"
[ $rc -eq 0 ] || { cat "$out/host-log.txt"; echo "FAIL: the host ended with $rc"; exit 1; }
grep -q "^editor open$" "$out/host-log.txt" || { cat "$out/host-log.txt"; echo "FAIL: the editor did not open"; exit 1; }
echo "the modulators window opened from the editor and closed"
