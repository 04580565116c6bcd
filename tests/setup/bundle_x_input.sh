#!/usr/bin/env bash
# Installs the bundle under Wine with real X input (xdotool) as a user would: builds the installer
# from the win32 build, clicks through the wizard (screenshots of every page in the output folder),
# then checks the installation independently (check_bundle_install.py), the uninstall entry with
# "wine reg query", that the project's host loads an installed plug-in through both interfaces,
# then updates it with the installed program's update manager from a scripted server on 127.0.0.1
# that the installer was built for (a log naming another key refused as damaged, a tampered index
# refused, the signed one applied, the uninstaller's Update handing over to it), and finally
# removes the installation through the uninstaller window (an edited log refused, the user's
# changed read-me kept).
set -uo pipefail
source_dir="$1"
build="$2"
out="$3"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
# The scripted update server on 127.0.0.1 first: the installer is built for it (its address and
# its publisher key are build settings, which the installed program carries).
ports="$out/update-server.txt"
update="$out/update"
mkdir -p "$update"
ZP_UPDATE_INDEX_DIR="$update" sh "$source_dir/tests/support/loopback_server_fixture.sh" start "$ports" \
    "$source_dir/tests/data/setup/update_test_server.py" || exit 1
trap 'sh "$source_dir/tests/support/loopback_server_fixture.sh" stop "$ports"' EXIT
port=$(awk '{ print $1 }' "$ports" 2>/dev/null)
server() { curl -s "http://127.0.0.1:$port$1"; }
python3 "$source_dir/tools/zp_bundle_installer.py" "$build" "$out" --update-address "127.0.0.1:$port/local" \
    --update-key "$(server /publickey)" >"$out/build.txt" || { cat "$out/build.txt"; exit 1; }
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
# Points of the window, inside its 12 px margin: the Next button in the middle of the row at the bottom, the agreement box
# at the licence page's bottom left.
next_x=$((X + WIDTH / 2)); row_y=$((Y + HEIGHT - 29))
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 1.2; }
shot 1-start
click $next_x $row_y
shot 2-licence
click $((X + 25)) $((Y + HEIGHT - 58))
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

# The installed program's end: waits up to $1 tenths of a second, else kills it and fails.
await_end() {
    for _ in $(seq "$1"); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "$2 did not end"
        kill "$pid"
        status=1
    fi
    wait "$pid" 2>/dev/null
}
# A top-level window by its exact title, waited for up to 20 s.
find_window() {
    local found=""
    for _ in $(seq 200); do
        found=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$found" ] && break
        sleep 0.1
    done
    echo "$found"
}
# Presses the OK of the message box with this title; its text is kept in the screenshot.
press_box() {
    local box
    box=$(find_window "$1")
    if [ -z "$box" ]; then
        echo "no \"$1\" box"
        status=1
        return
    fi
    sleep 0.8
    shot "$2"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    click $((X + WIDTH / 2)) $((Y + HEIGHT - 21))
}

# In the window with this title (waited for), after the screenshot SHOT when given, clicks the
# button row at NUM/DEN of the width and presses the information box that follows:
# click_row TITLE NUM DEN BOX-SHOT [SHOT].
click_row() {
    local window
    window=$(find_window "$1")
    if [ -z "$window" ]; then
        echo "no \"$1\" window"
        status=1
        return
    fi
    sleep 1.5
    [ -n "${5:-}" ] && shot "$5"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    click $((X + WIDTH * $2 / $3)) $((Y + HEIGHT - 39))
    press_box Information "$4"
}

# The update manager against the scripted update server on 127.0.0.1: its index signed with the
# server's key, one update a day newer than the installation that adds a note file.
made=$(python3 "$source_dir/tests/setup/make_bundle_update.py" "$bundle/setup.state" "$update" \
    "$source_dir/tools/zp_setup_archive.py" update-note) || status=1
note_folder=$(sed -n 1p <<<"$made")
update_time=$(sed -n 2p <<<"$made")
# A log edited to name another server and another key (whose owner signs their own index).
point_log() {
    python3 - "$bundle/setup.state" "127.0.0.1:$port/$1" "$(server /otherpublickey)" <<'PY'
import re
import sys
from xml.sax.saxutils import quoteattr
path, address, key = sys.argv[1:4]
text = open(path, encoding="utf-8").read()
# The root's start tag gains (or changes) the two attributes; the rest stays as the program wrote it.
start = re.search(r"<install\b[^>]*", text)
tag = re.sub(r'\s(updateaddress|updatekey)="[^"]*"', "", start.group(0))
tag += " updateaddress=%s updatekey=%s" % (quoteattr(address), quoteattr(key))
open(path, "w", encoding="utf-8", newline="").write(text[:start.start()] + tag + text[start.end():])
PY
}
# The whole tree of the installation's folders and its registry entry, for before-and-after checks.
snapshot() {
    (cd "$drive" && find ProgramData/Zephane "Program Files/VSTPlugins" "Program Files/Common Files/VST3" \
        -type f -exec md5sum {} + 2>/dev/null | sort)
    wine reg query "$key" 2>/dev/null | tr -d '\r' | sort
}
if [ -n "$port" ]; then
    # A log pointed at another server and key: damaged, the server is not asked, nothing changes.
    saved_log="$out/setup.state.saved"
    cp "$bundle/setup.state" "$saved_log"
    point_log localtampered
    before=$(snapshot)
    server /log >/dev/null
    wine "$bundle/setup.exe" update >"$out/update-other-key.txt" 2>&1 &
    pid=$!
    press_box Error 7-update-log-damaged
    await_end 150 "the update manager (a log naming another key)"
    [ "$(snapshot)" = "$before" ] || { echo "a log naming another key changed the installation"; status=1; }
    grep -q 'op=getindex' <(server /log) && { echo "a log naming another key made a request"; status=1; }
    cp "$saved_log" "$bundle/setup.state"

    # A tampered index: refused with a message, the installation unchanged.
    server "/localmode?tampered" >/dev/null
    before=$(snapshot)
    server /log >/dev/null
    wine "$bundle/setup.exe" update >"$out/update-tampered.txt" 2>&1 &
    pid=$!
    press_box Error 8-update-refused
    await_end 150 "the update manager (tampered index)"
    [ "$(snapshot)" = "$before" ] || { echo "a tampered index changed the installation"; status=1; }
    grep -q 'GET /local/?op=getindexsignature HTTP/1.0' <(server /log) ||
        { echo "the index's signature was not asked for"; status=1; }
    server "/localmode?signed" >/dev/null

    # The signed index: listed, then downloaded, verified and applied by a click on its button.
    wine "$bundle/setup.exe" update >"$out/update.txt" 2>&1 &
    pid=$!
    click_row "Update installer" 1 4 10-updated 9-update-manager
    await_end 150 "the update manager"
    requests=$(server /log | tr -d '\r')
    for line in "GET /local/?op=getindex HTTP/1.0" "Host: 127.0.0.1:$port" "Connection: Close" \
        "GET /local/?op=getupdate&updatename=update%2Dnote HTTP/1.0"; do
        grep -qxF "$line" <<<"$requests" || { echo "no request line \"$line\""; status=1; }
    done
    note_file="$drive/${note_folder#C:/}/update-note.txt"
    [ "$(md5sum <"$note_file" 2>/dev/null)" = "$(md5sum <"$update/update-note.txt")" ] ||
        { echo "the update did not install its file ($note_file)"; status=1; }
    grep -q "time=\"$update_time\"" "$bundle/setup.state" || { echo "the log's time is not the update's"; status=1; }

    # Update in the uninstaller window (the middle button) hands over to the update manager, which
    # asks the server and finds nothing newer; nothing is removed.
    server /log >/dev/null
    wine "$bundle/setup.exe" >"$out/uninstaller-update.txt" 2>&1 &
    pid=$!
    click_row Uninstaller 1 2 10a-nothing-newer
    await_end 150 "the update manager opened by the uninstaller"
    grep -qxF "GET /local/?op=getindex HTTP/1.0" <(server /log | tr -d '\r') ||
        { echo "Update in the uninstaller did not open the update manager"; status=1; }
    [ -f "$bundle/setup.state" ] || { echo "Update in the uninstaller removed the installation"; status=1; }
fi
sh "$source_dir/tests/support/loopback_server_fixture.sh" stop "$ports"

# An update-package installer whose package names a file outside the installation after every
# other entry: refused whole, the tree and the registry as before, the log unchanged.
python3 "$source_dir/tests/setup/make_bundle_update.py" "$bundle/setup.state" "$update" \
    "$source_dir/tools/zp_setup_archive.py" package-hostile "$build/setup/setup.exe" >/dev/null || status=1
before=$(snapshot)
wine "$update/package-hostile.exe" >"$out/package-hostile.txt" 2>&1 &
pid=$!
window=$(find_window "Update installer")
if [ -n "$window" ]; then
    sleep 1.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    click $((X + WIDTH / 4)) $((Y + HEIGHT - 39))
    press_box Error 10b-package-refused
else
    echo "no Update installer window (hostile package)"; status=1
fi
await_end 150 "the update-package installer (hostile package)"
[ "$(snapshot)" = "$before" ] || { echo "a refused package changed the installation"; status=1; }
[ -e "$drive/evil.dll" ] || [ -e "$drive/ProgramData/evil.dll" ] && { echo "the hostile entry was written"; status=1; }

# An update-package installer (setup.exe with a package appended) finds the installation through
# its uninstall entry and applies itself there with the update manager's window.
made=$(python3 "$source_dir/tests/setup/make_bundle_update.py" "$bundle/setup.state" "$update" \
    "$source_dir/tools/zp_setup_archive.py" package-note "$build/setup/setup.exe") || status=1
package_time=$(sed -n 2p <<<"$made")
wine "$update/package-note.exe" >"$out/package-installer.txt" 2>&1 &
pid=$!
click_row "Update installer" 1 4 10c-package-installed 10b-package-installer
await_end 150 "the update-package installer"
package_file="$drive/${note_folder#C:/}/package-note.txt"
[ "$(md5sum <"$package_file" 2>/dev/null)" = "$(md5sum <"$update/package-note.txt")" ] ||
    { echo "the update-package installer did not install its file"; status=1; }
grep -q "time=\"$package_time\"" "$bundle/setup.state" || { echo "the log's time is not the package's"; status=1; }

# A log edited to move the plug-ins' list onto a folder of the user's that holds files of the same
# names: the uninstaller refuses it as damaged and removes nothing, there or in the installation.
decoy="$drive/decoy"
mkdir -p "$decoy/Modulation"
printf 'the user'"'"'s own file\n' >"$decoy/Modulation/ZpPhaser.dll"
cp "$bundle/setup.state" "$out/setup.state.saved"
sed -i 's|currentpath="C:/Program Files/VSTPlugins"|currentpath="C:/decoy"|' "$bundle/setup.state"
grep -q 'currentpath="C:/decoy"' "$bundle/setup.state" || { echo "the log could not be edited"; status=1; }
before=$(snapshot)
wine "$bundle/setup.exe" >"$out/uninstaller-damaged.txt" 2>&1 &
pid=$!
window=$(find_window Uninstaller)
if [ -n "$window" ]; then
    sleep 1.5
    eval "$(xdotool getwindowgeometry --shell "$window")"
    click $((X + WIDTH / 6)) $((Y + HEIGHT - 39))
    press_box Error 11a-uninstall-refused
else
    echo "no Uninstaller window (damaged log)"; status=1
fi
await_end 150 "the uninstaller (damaged log)"
[ "$(cat "$decoy/Modulation/ZpPhaser.dll")" = "the user's own file" ] || { echo "the decoy was removed"; status=1; }
[ "$(snapshot)" = "$before" ] || { echo "a damaged log changed the installation"; status=1; }
cp "$out/setup.state.saved" "$bundle/setup.state"

# Removal through the uninstaller window: Uninstall without a reason, then the completion box. The
# read-me the user has rewritten since is theirs and stays.
printf 'my own notes\n' >"$bundle/readme.txt"
wine "$bundle/setup.exe" >"$out/uninstaller.txt" 2>&1 &
pid=$!
click_row Uninstaller 1 6 12-uninstalled 11-uninstaller
await_end 150 "the uninstaller"
[ "$(cat "$bundle/readme.txt" 2>/dev/null)" = "my own notes" ] || { echo "the user's read-me was removed"; status=1; }
for file in "${note_file:-}" "${package_file:-}"; do
    [ -n "$file" ] && [ -e "$file" ] && { echo "an update's file is still there: $file"; status=1; }
done
for gone in "$drive/Program Files/VSTPlugins/Modulation/ZpPhaser.dll" \
    "$drive/Program Files/Common Files/VST3/ZpPhaser.vst3" "$bundle/licence.txt" "$bundle/setup.state"; do
    [ -e "$gone" ] && { echo "still there after removal: $gone"; status=1; }
done
[ "$(cat "$user_preset")" = "${user_text%$'\n'}" ] || { echo "the removal changed the user's presets"; status=1; }
wine reg query "$key" >/dev/null 2>&1 && { echo "the uninstall entry is still there"; status=1; }
[ $status -eq 0 ] && echo "bundle installed, checked and removed"
exit $status
