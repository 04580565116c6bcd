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
# ZP_UPDATE_GOLDEN=1 in the environment also writes the shots as the goldens.
[ -n "${ZP_UPDATE_GOLDEN:-}" ] && update=update
mkdir -p "$results"
failed=0
appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)"
[ -d "$appdata" ] || mkdir -p "$appdata"
active="$appdata/ZpTestProductpresets.active"
hex() { python3 -c 'import sys; print(sys.argv[1].encode().hex().upper())' "$1"; }
# Waits until the host's window is on the screen (at most 20 s), then lets the editor paint.
shown() { timeout 20 xdotool search --sync --onlyvisible --name '^Editor$' >/dev/null 2>&1; sleep "$1"; }
# The editor's client area on the screen: the host's window at the top left, below Wine's caption.
crop="578x329+3+22"

for interface in vst2 vst3; do
    log="$results/$interface"
    # ---- 1. the golden
    printf '<?xml version="1.0" encoding="utf-8"?><presets><preset Name="Warm">%s</preset><preset Name="Bright">%s</preset><preset Name="Flat">%s</preset></presets>' \
        "$(hex '<settings parameterGain="6"/>')" "$(hex '<settings parameterGain="-6"/>')" \
        "$(hex '<settings parameterGain="0"/>')" >"$active"
    (shown 1.5; import -window root "$log-screen.png") &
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

    # ---- 2. MIDI learn: controller 74 on channel 3 comes 6 s after the editor opened, while the
    # first row learns; OK keeps it.
    (
        shown 1; xdotool mousemove 526 33 click 1     # "Settings"
        sleep 1; xdotool mousemove 600 84 click 1     # "MIDI settings"
        sleep 1.5; xdotool mousemove 179 264 click 1  # "Learn" of the first row
        sleep 3.5; xdotool mousemove 183 835 click 1  # "Ok"
    ) &
    clicks=$!
    rm -f "$log-learn.state"
    timeout 60 wine "$host" "--$interface" "$plugin" --editor 10000 --editor-process --midi 264600:B2,4A,40 \
        --save-state "Z:$log-learn.state" 2>&1 | tr -d '\r' >"$log-learn.txt"
    wait "$clicks"
    grep -q "MIDI messages" "$log-learn.txt" || { echo "FAIL $interface: nothing was processed"; failed=1; }
    # VST 3 hands controllers over as parameters of its MIDI mapping, which carry no channel: the
    # adapter sees them on the first.
    channel=3
    [ "$interface" = vst3 ] && channel=1
    python3 - "$log-learn.state" "$log-drive.state" "$channel" <<'PY' || { echo "FAIL $interface: the first row did not learn"; failed=1; }
import sys, zlib
import xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
try:
    data = zlib.decompress(data)
except zlib.error:
    pass
root = ET.fromstring(data)
row = root.find("Controllers/Controller0")
print("learned:", row.attrib if row is not None else None)
if row is None or row.get("Channel") != sys.argv[3] or row.get("Controller") != "74":
    sys.exit(1)
# The learned row, enabled on "Gain" over the full range, for the next run.
row.set("Enabled", "1")
row.set("ParameterName", "Gain")
row.set("FullRange", "1")
open(sys.argv[2], "wb").write(zlib.compress(ET.tostring(root), 9))
PY

    # ---- 3. the mapping drives "Gain" in the block its message arrives in.
    timeout 60 wine "$host" "--$interface" "$plugin" --load-state "Z:$log-drive.state" --frames 512 \
        --midi 0:B2,4A,7F --save-state "Z:$log-after.state" 2>&1 | tr -d '\r' >"$log-drive.txt"
    python3 - "$log-after.state" <<'PY' || { echo "FAIL $interface: the mapping did not drive the parameter"; failed=1; }
import sys, zlib
import xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
try:
    data = zlib.decompress(data)
except zlib.error:
    pass
gain = ET.fromstring(data).get("parameterGain")
print("gain after the controller:", gain)
sys.exit(0 if gain is not None and abs(float(gain) - 24.0) < 1e-6 else 1)
PY
done
exit $failed
