#!/bin/bash
# The default editor of a product's plug-in file in the host (VST 2, or the interface given first),
# as the X server shows it, with the pointer moved off the window:
# the client area of the host's window, below Wine's caption, saved as a PNG. Runs inside the
# Wine session of the win32 tests (X server, wineserver). With a golden, the shot must equal it
# pixel for pixel ("update" writes the shot as the golden instead).
# Usage: product_editor_shot.sh [--vst2|--vst3] HOST.exe PLUGIN.dll OUT.png [GOLDEN.png [update]]
set -u
source "$(dirname "$0")/x_input_common.sh"
interface=--vst2
case "$1" in --vst2 | --vst3) interface="$1"; shift ;; esac
host="$1"
plugin="$2"
png="$3"
golden="${4:-}"
update="${5:-}"
# ZP_UPDATE_GOLDEN=1 redraws it as "update" does.
[ "${ZP_UPDATE_GOLDEN:-}" = 1 ] && update=update
log="${png%.png}.txt"
mkdir -p "$(dirname "$png")"
raw="${png%.png}-window.png"
rm -f "$png" "$raw"
(
    # The host's window, once on the screen; then the editor paints.
    id=$(timeout 20 xdotool search --sync --onlyvisible --name '^Editor$' 2>/dev/null | head -n 1)
    [ -n "$id" ] || exit 1
    # Earlier tests leave the pointer anywhere: beside the window, so that no hover shows.
    zp_pointer_off "$id"
    sleep 1.5
    import -window "$id" "$raw"
) &
shot=$!
timeout 60 wine "$host" "$interface" "Z:$plugin" --editor 4000 2>&1 | tr -d '\r' >"$log"
wait "$shot" || { echo "no editor window for $plugin"; exit 1; }
grep -q "^editor open$" "$log" || { echo "the editor of $plugin did not open"; cat "$log"; exit 1; }
# Wine draws the frame itself (unmanaged windows): 3 pixels each side, the caption 22 high.
size=$(identify -format '%wx%h' "$raw")
width=$((${size%x*} - 6))
height=$((${size#*x} - 25))
convert "$raw" -alpha off -define png:exclude-chunks=date,time -crop "${width}x${height}+3+22" +repage "$png"
rm -f "$raw"
echo "$png: ${width}x${height}"
[ -n "$golden" ] || exit 0
[ "$update" = update ] && cp "$png" "$golden"
differing=$(compare -metric AE "$png" "$golden" null: 2>&1)
echo "pixels differing from $(basename "$golden"): $differing"
[ "$differing" = "0" ] || { echo "FAIL: the editor of $(basename "$plugin") differs from its golden"; exit 1; }
