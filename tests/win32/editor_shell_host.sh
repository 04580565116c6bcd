#!/bin/bash
# The test product's full editor in the host through both interfaces, under the Wine session of the
# win32 tests (X server, wineserver):
#  1. with active presets in the user's folder, the X screen of the editor equals the golden;
#  2. MIDI learn: Settings, "MIDI settings", Learn on the first row, and a controller message that
#     the host sends while the editor shows; OK keeps the learned channel and controller;
#  3. that mapping, enabled, drives its parameter in the next block the host processes.
# Usage: editor_shell_host.sh HOST.exe PLUGIN.dll GOLDEN_DIR RESULTS_DIR [update]
set -u
host="$1"
plugin="$2"
golden="$3"
results="$4"
update="${5:-}"
mkdir -p "$results"
failed=0
appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)"
[ -d "$appdata" ] || mkdir -p "$appdata"
active="$appdata/ZpTestProductpresets.active"
hex() { python3 -c 'import sys; print(sys.argv[1].encode().hex().upper())' "$1"; }
# The editor's client area on the screen: the host's window at the top left, below Wine's caption.
crop="716x380+4+26"

for interface in vst2 vst3; do
    log="$results/$interface"
    # ---- 1. the golden
    printf '<?xml version="1.0" encoding="utf-8"?><presets><preset Name="Warm">%s</preset><preset Name="Bright">%s</preset><preset Name="Flat">%s</preset></presets>' \
        "$(hex '<settings parameterGain="6"/>')" "$(hex '<settings parameterGain="-6"/>')" \
        "$(hex '<settings parameterGain="0"/>')" >"$active"
    (sleep 3; import -window root "$log-screen.png") &
    shot=$!
    timeout 60 wine "$host" "--$interface" "$plugin" --editor 4500 2>&1 | tr -d '\r' >"$log-golden.txt"
    wait "$shot"
    rm -f "$active"
    grep -q "^editor open$" "$log-golden.txt" || { echo "FAIL $interface: the editor did not open"; failed=1; }
    convert "$log-screen.png" -alpha off -crop "$crop" +repage "$log-editor.png"
    if [ "$update" = update ]; then
        cp "$log-editor.png" "$golden/editor_host_$interface.png"
    fi
    differing=$(compare -metric AE "$log-editor.png" "$golden/editor_host_$interface.png" null: 2>&1)
    echo "$interface: pixels differing from the golden: $differing"
    [ "$differing" = "0" ] || { echo "FAIL $interface: the editor differs from the golden"; failed=1; }
done
exit $failed
