#!/bin/bash
# The host's editor mode on the test product through both interfaces: the editor opens in the
# host's window, takes a drag on its first slider with real X input (the change reaches the host
# as automation), follows a resize where the interface allows one, and closes and reopens 200
# times with the GDI and USER object counts steady where the system reports them. Run inside the
# Wine session of the win32 tests (X server, wineserver).
# Usage: editor_host.sh HOST.exe PLUGIN.dll RESULTS_DIR
set -u
host="$1"
plugin="$2"
results="$3"
mkdir -p "$results"
failed=0
for interface in vst2 vst3; do
    log="$results/$interface.txt"
    # The host's window sits at the screen's top left; the first slider ("Gain") is the editor's
    # first row, just below the editor's caption bar.
    (
        sleep 2
        xdotool mousemove 100 59 mousedown 1 mousemove 150 59 mousemove 220 59 mouseup 1
    ) &
    driver=$!
    timeout 90 wine "$host" "--$interface" "$plugin" --editor 3000 --editor-size 400x300 --editor-cycles 200 \
        2>&1 | tr -d '\r' >"$log"
    status=${PIPESTATUS[0]}
    wait "$driver"
    cat "$log"
    # A thread or window of the plug-in left behind would fault once the host unloads it.
    [ "$status" = 0 ] || { echo "FAIL $interface: the host ended with status $status"; failed=1; }
    grep -q "^editor open$" "$log" || { echo "FAIL $interface: the editor did not open"; failed=1; }
    grep -q "^editor cycles: 200$" "$log" || { echo "FAIL $interface: open/close cycles"; failed=1; }
    grep -q "^gui objects: " "$log" || { echo "FAIL $interface: no object counts"; failed=1; }
    if grep -q "^gui objects: gdi" "$log"; then
        line=$(grep "^gui objects: gdi" "$log")
        gdi=$(echo "$line" | sed -E 's/.*gdi ([0-9]+) -> ([0-9]+).*/\1 \2/')
        user=$(echo "$line" | sed -E 's/.*user ([0-9]+) -> ([0-9]+).*/\1 \2/')
        [ "${gdi% *}" = "${gdi#* }" ] && [ "${user% *}" = "${user#* }" ] ||
            { echo "FAIL $interface: object counts changed: $line"; failed=1; }
    fi
    grep -Eq "^(automate 0|performEdit 0) " "$log" ||
        { echo "FAIL $interface: the drag on the slider did not reach the host"; failed=1; }
    if [ "$interface" = vst3 ]; then
        grep -q "^editor resized: 400x300$" "$log" || { echo "FAIL vst3: the view did not take the host's size"; failed=1; }
    fi
done
exit $failed
