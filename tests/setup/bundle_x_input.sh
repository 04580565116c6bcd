#!/usr/bin/env bash
# Installs the bundle under Wine with real X input (xdotool) as a user would: builds the installer
# from the win32 build, clicks through the wizard (screenshots of every page in the output folder),
# then checks the installation independently (check_bundle_install.py), the uninstall entry with
# "wine reg query", that the project's host loads an installed plug-in through both interfaces,
# and finally removes the installation with the installed setup program.
set -uo pipefail
source_dir="$1"
build="$2"
out="$3"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
python3 "$source_dir/tools/zp_bundle_installer.py" "$build" "$out" >"$out/build.txt" || { cat "$out/build.txt"; exit 1; }
installer="$out/ZpBundleSetup.exe"
drive="$WINEPREFIX/drive_c"
bundle="$drive/ProgramData/Zephane/Bundle"
appdata="$drive/users/$(whoami)/AppData/Roaming"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\ZpBundle'
# A previous installation of this test leaves nothing behind that could pass for this one.
rm -rf "$bundle" "$drive/Program Files/VSTPlugins" "$drive/Program Files/Common Files/VST3" \
    "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Zephane Bundle"
rm -f "$appdata"/Zp*presets.xml
wine reg delete "$key" /f >/dev/null 2>&1
# The user's own preset library, which the installation must not replace.
mkdir -p "$appdata"
user_preset="$appdata/ZpPhaserpresets.xml"
user_text='<?xml version="1.0" encoding="UTF-8"?>
<ZpPhaserpresets><preset name="Mine"/></ZpPhaserpresets>
'
printf '%s' "$user_text" >"$user_preset"

shot() { import -window root "$out/$1.png"; }
status=0
wine "$installer" >"$out/installer.txt" 2>&1 &
pid=$!
window=""
for _ in $(seq 200); do
    window=$(xdotool search --name "Zephane Bundle installer" 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "the installer did not show its window"
    kill "$pid" 2>/dev/null
    exit 1
fi
sleep 1.5
eval "$(xdotool getwindowgeometry --shell "$window")"
# Points of the window: the Next button in the middle of the row at the bottom, the agreement box
# at the licence page's bottom left.
next_x=$((X + WIDTH / 2)); row_y=$((Y + HEIGHT - 18))
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 1.2; }
shot 1-start
click $next_x $row_y
shot 2-licence
click $((X + 14)) $((Y + HEIGHT - 47))
click $next_x $row_y
shot 3-components
click $next_x $row_y
shot 4-directories
click $next_x $row_y
for _ in $(seq 1200); do
    [ -f "$bundle/setup.state" ] && break
    sleep 0.1
done
sleep 1.5
shot 5-success
# Only Exit is left on the success page, across the whole row; until the install thread has ended
# the processing page shows a disabled Next there, so the click is repeated until the wizard ends.
for _ in $(seq 15); do
    kill -0 "$pid" 2>/dev/null || break
    click $next_x $row_y
    sleep 1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the installer did not end"
    kill "$pid"
    status=1
fi
wait "$pid" 2>/dev/null

if [ ! -f "$bundle/setup.state" ]; then
    echo "no installation log: the wizard did not install"
    exit 1
fi
xmllint --noout "$bundle/setup.state" || status=1
python3 "$source_dir/tests/setup/check_bundle_install.py" "$WINEPREFIX" "$bundle/setup.state" "$user_preset" \
    "$user_text" || status=1
wine reg query "$key" >"$out/uninstall-entry.txt" 2>&1
tr -d '\r' <"$out/uninstall-entry.txt"
for value in DisplayName InstallLocation UninstallString DisplayIcon Publisher URLInfoAbout NoModify NoRepair; do
    grep -q "$value" "$out/uninstall-entry.txt" || { echo "no $value in the uninstall entry"; status=1; }
done
grep -q 'UninstallString.*"C:\\ProgramData\\Zephane\\Bundle\\setup.exe"' "$out/uninstall-entry.txt" ||
    { echo "UninstallString is not the quoted installed program"; status=1; }

# The host loads an installed plug-in from its installed place, through both interfaces.
plugin=$(find "$drive/Program Files/VSTPlugins" -name 'ZpPhaser.dll' | head -1)
host="$build/host/zp_host.exe"
if [ -n "$plugin" ] && [ -f "$host" ]; then
    for iface in vst2 vst3; do
        file="$plugin"
        [ "$iface" = vst3 ] && file="$drive/Program Files/Common Files/VST3/ZpPhaser.vst3"
        if wine "$host" "Z:$file" "--$iface" --info >"$out/host-$iface.txt" 2>&1; then
            echo "== the host loaded the installed ZpPhaser ($iface)"
        else
            echo "the host could not load the installed ZpPhaser ($iface)"; tr -d '\r' <"$out/host-$iface.txt"; status=1
        fi
    done
else
    echo "no installed ZpPhaser or no host"; status=1
fi

# Removal with the installed program: its question (No is the default) answered Yes.
wine "$bundle/setup.exe" >"$out/uninstaller.txt" 2>&1 &
pid=$!
question=""
for _ in $(seq 200); do
    question=$(xdotool search --name "^Question$" 2>/dev/null | head -1)
    [ -n "$question" ] && break
    sleep 0.1
done
if [ -n "$question" ]; then
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$question")"
    shot 6-remove
    click $((X + WIDTH / 4)) $((Y + HEIGHT - 16))
fi
for _ in $(seq 150); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
info=$(xdotool search --name "^Information$" 2>/dev/null | head -1)
if [ -n "$info" ]; then
    # What could not be removed: the running program itself and its folder.
    shot 7-after-remove
    eval "$(xdotool getwindowgeometry --shell "$info")"
    click $((X + WIDTH / 2)) $((Y + HEIGHT - 10))
fi
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the removal did not end"
    kill "$pid"
    status=1
fi
wait "$pid" 2>/dev/null
for gone in "$drive/Program Files/VSTPlugins/Modulation/ZpPhaser.dll" \
    "$drive/Program Files/Common Files/VST3/ZpPhaser.vst3" "$bundle/readme.txt" "$bundle/setup.state"; do
    [ -e "$gone" ] && { echo "still there after removal: $gone"; status=1; }
done
[ "$(cat "$user_preset")" = "${user_text%$'\n'}" ] || { echo "the removal changed the user's presets"; status=1; }
wine reg query "$key" >/dev/null 2>&1 && { echo "the uninstall entry is still there"; status=1; }
[ $status -eq 0 ] && echo "bundle installed, checked and removed"
exit $status
