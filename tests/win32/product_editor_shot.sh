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
# ZP_UPDATE_GOLDEN=1 redraws it as "update" does.
update=$(zp_update_flag "${5:-}")
log="${png%.png}.txt"
mkdir -p "$(dirname "$png")"
raw="${png%.png}-window.png"
rm -f "$png" "$raw"
rm -f "${png%.png}.done"
(
    zp_clicks_end "${png%.png}.done"
    id=$(zp_window_id Editor) || exit 1
    # Earlier tests leave the pointer anywhere: beside the window, so that no hover shows.
    zp_pointer_off "$id"
    sleep 1.5
    import -window "$id" "$raw"
) &
shot=$!
timeout 60 wine "$host" "$interface" "Z:$plugin" --editor 30000 --editor-until "Z:${png%.png}.done" 2>&1 | tr -d '\r' >"$log"
wait "$shot" || { echo "no editor window for $plugin"; exit 1; }
grep -q "^editor open$" "$log" || { echo "the editor of $plugin did not open"; cat "$log"; exit 1; }
# Wine draws the frame itself: its client area.
zp_client_shot "$raw" "$png" -define png:exclude-chunks=date,time
rm -f "$raw"
echo "$png: $(identify -format '%wx%h' "$png")"
[ -n "$golden" ] || exit 0
[ "$update" = update ] && cp "$png" "$golden"
differing=$(compare -metric AE "$png" "$golden" null: 2>&1)
echo "pixels differing from $(basename "$golden"): $differing"
[ "$differing" = "0" ] || { echo "FAIL: the editor of $(basename "$plugin") differs from its golden"; exit 1; }
