#!/bin/bash
# The test product's preset window opened from the editor's "Presets" button in the host, through
# VST 2 and VST 3, with real X input under the Wine session of the win32 tests:
#  1. the window shows the file's top presets; its X screen equals the golden;
#  2. a double click on "Loud" loads it (its gain reaches the saved plug-in state);
#  3. "Add" asks the name in a text entry over the window, typed with real keys; the window closes
#     and the file holds the new preset after the others, every preset packed on opening.
# Usage: preset_window_x_input.sh HOST.exe PLUGIN.dll GOLDEN RESULTS_DIR [update]
set -u
source "$(dirname "$0")/x_input_common.sh"
host="$1"
plugin="$2"
golden="$3"
results="$4"
# ZP_UPDATE_GOLDEN=1 in the environment also writes the shots as the goldens.
update=$(zp_update_flag "${5:-}")
mkdir -p "$results"
zp_need_xdotool || exit 1
failed=0
appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')" 2>/dev/null)"
[ -d "$appdata" ] || mkdir -p "$appdata"
presets="$appdata/ZpTestProductpresets.xml"

for interface in vst2 vst3; do
    log="$results/$interface"
    cat >"$presets" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<ZpTestProductpresets>
  <preset name="Quiet" parameterGain="-12"/>
  <preset name="Loud" parameterGain="12"/>
  <Directory Name="More">
    <preset name="Flat" parameterGain="0"/>
  </Directory>
</ZpTestProductpresets>
XML
    rm -f "$log.done"
    (
        zp_clicks_end "$log.done"
        zp_shown Editor 1.5
        xdotool mousemove 309 33 click 1                  # "Presets" in the editor's caption
        zp_shown Presets 1.5
        import -window root "$log-screen.png"
        rm -f "$log-geometry.txt"
        window=$(xdotool search --onlyvisible --name '^Presets$' | head -1)
        xdotool getwindowgeometry --shell "$window" >"$log-geometry.txt"
        xdotool mousemove 705 383 click --repeat 2 --delay 80 1   # double click on "Loud"
        sleep 1
        xdotool mousemove 808 672 click 1                 # "Add" below the presets
        sleep 1.5                                         # the name's text entry opens
        xdotool type --delay 40 "Mine"
        xdotool key Return                                # the name; the window closes
        sleep 1
    ) &
    clicks=$!
    rm -f "$log.state"
    timeout 60 wine "$host" "--$interface" "$plugin" --editor 30000 --editor-until "Z:$log.done" --save-state "Z:$log.state" 2>&1 |
        tr -d '\r' >"$log.txt"
    wait "$clicks"
    grep -q "^editor open$" "$log.txt" || { echo "FAIL $interface: the editor did not open"; failed=1; }

    # ---- 1. the window as the X server shows it, against the golden.
    geometry=$( . "$log-geometry.txt" 2>/dev/null && echo "${WIDTH}x${HEIGHT}+${X}+${Y}")
    [ -n "$geometry" ] || { echo "FAIL $interface: no preset window was shown"; failed=1; geometry="1x1+0+0"; }
    convert "$log-screen.png" -alpha off -crop "$geometry" +repage "$log-window.png"
    [ "$update" = update ] && cp "$log-window.png" "$golden"
    differing=$(compare -metric AE "$log-window.png" "$golden" null: 2>&1)
    echo "$interface: pixels differing from the golden: $differing"
    [ "$differing" = "0" ] || { echo "FAIL $interface: the preset window differs from the golden"; failed=1; }

    # ---- 2. "Loud" was applied.
    python3 - "$log.state" <<'PY' || { echo "FAIL $interface: the double click did not load the preset"; failed=1; }
import sys, zlib
import xml.etree.ElementTree as ET
data = open(sys.argv[1], "rb").read()
try:
    data = zlib.decompress(data)
except zlib.error:
    pass
gain = ET.fromstring(data).get("parameterGain")
print("gain after the double click:", gain)
sys.exit(0 if gain is not None and abs(float(gain) - 12.0) < 1e-6 else 1)
PY

    # ---- 3. the file: packed, the new preset after the others and the folder (Python's zlib).
    python3 - "$presets" <<'PY' || { echo "FAIL $interface: the presets file is not as expected"; failed=1; }
import sys, zlib
import xml.etree.ElementTree as ET
root = ET.parse(sys.argv[1]).getroot()
found = []
for preset in root.iter("preset"):
    if preset.get("compressed") != "1":
        sys.exit("not packed: %s" % preset.attrib)
    plain = ET.fromstring(zlib.decompress(bytes.fromhex(preset.text.strip())))
    found.append((preset.get("name"), plain.get("parameterGain")))
folders = [d.get("Name") for d in root.iter("Directory")]
print("presets:", found, "folders:", folders)
sys.exit(0 if found == [("Quiet", "-12"), ("Loud", "12"), ("Flat", "0"), ("Mine", "12.000000000000")]
         and folders == ["More"] else 1)
PY
done
rm -f "$presets"
exit $failed
