#!/bin/bash
# The test product's full editor in the host through both interfaces, under the Wine session of the
# win32 tests (X server, wineserver):
#  1. with active presets in the user's folder, the X screen of the editor equals the golden;
#  2. MIDI learn: Settings, "MIDI settings", Learn on the first row, and a controller message that
#     the host sends while the editor shows; OK keeps the learned channel and controller;
#  3. that mapping, enabled, drives its parameter in the next block the host processes.
# The editor's size and the places of its "Settings" caption button, the menu's "MIDI settings"
# and the controllers window's controls come from the layout driver built from the test
# product's objects.
# Usage: editor_shell_host.sh HOST.exe PLUGIN.dll GOLDEN_DIR RESULTS_DIR LAYOUT.exe [update]
set -u
source "$(dirname "$0")/x_input_common.sh"
host="$1"
plugin="$2"
golden="$3"
results="$4"
layout="$5"
# ZP_UPDATE_GOLDEN=1 in the environment also writes the shots as the goldens.
update=$(zp_update_flag "${6:-}")
mkdir -p "$results"
zp_need_xdotool || exit 1
zp_layout "$layout" "$results/layout.txt" open:settings "open:MIDI settings" Learn0 okbutton || exit 1
read -r settings_x settings_y < <(zp_centre "$results/layout.txt" settings)
read -r menu_x menu_y < <(zp_opened_at "$results/layout.txt" "")
read -r midi_x midi_y < <(zp_centre "$results/layout.txt" "MIDI settings")
read -r learn_x learn_y < <(zp_centre "$results/layout.txt" Learn0)
read -r ok_x ok_y < <(zp_centre "$results/layout.txt" okbutton)
failed=0
appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)"
[ -d "$appdata" ] || mkdir -p "$appdata"
active="$appdata/ZpTestProductpresets.active"
hex() { python3 -c 'import sys; print(sys.argv[1].encode().hex().upper())' "$1"; }
# The editor's client area on the screen: the host's window at the top left, below Wine's caption.
crop="$(sed -n 's/^editor size: //p' "$results/layout.txt")+${zp_frame_left}+${zp_frame_top}"

for interface in vst2 vst3; do
    log="$results/$interface"
    # ---- 1. the golden
    printf '<?xml version="1.0" encoding="utf-8"?><presets><preset Name="Warm">%s</preset><preset Name="Bright">%s</preset><preset Name="Flat">%s</preset></presets>' \
        "$(hex '<settings parameterGain="6"/>')" "$(hex '<settings parameterGain="-6"/>')" \
        "$(hex '<settings parameterGain="0"/>')" >"$active"
    rm -f "$log-golden.done"
    (zp_clicks_end "$log-golden.done"; zp_shown Editor 1.5; import -window root "$log-screen.png") &
    shot=$!
    timeout 60 wine "$host" "--$interface" "$plugin" --editor 30000 --editor-until "Z:$log-golden.done" 2>&1 | tr -d '\r' >"$log-golden.txt"
    wait "$shot"
    rm -f "$active"
    grep -q "^editor open$" "$log-golden.txt" || { echo "FAIL $interface: the editor did not open"; failed=1; }
    zp_same_size "$results/layout.txt" "$log-golden.txt" || failed=1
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
        id=$(zp_window_id Editor) || exit 1
        sleep 1
        zp_client_origin "$id"
        x=$((ox + settings_x)) y=$((oy + settings_y))
        xdotool mousemove "$x" "$y" click 1                                    # "Settings"
        # The menu opens where the pointer is.
        sleep 1; xdotool mousemove $((x + menu_x + midi_x)) $((y + menu_y + midi_y)) click 1  # "MIDI settings"
        window=$(zp_window_id Controllers 10) || exit 1
        zp_frame_origin "$window"
        sleep 1.5; xdotool mousemove $((fx + learn_x)) $((fy + learn_y)) click 1  # "Learn" of the first row
        sleep 3.5; xdotool mousemove $((fx + ok_x)) $((fy + ok_y)) click 1        # "Ok"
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
