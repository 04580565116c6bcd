#!/usr/bin/env bash
# The command line of setup.exe under Wine. "setup.exe md5 [file]": the written file holds the md5sum of the file in upper case and
# one line feed, "setup.dat" is the default name, the argument is matched in any letter case, and
# the console shows the digest. The dialog that shows the digest is closed with Enter (real X input).
# An over-long argument is refused; a loose "setup.dat" whose digest differs from "setup.dat.md5"
# asks, and No ends the program with exit code -1.
set -uo pipefail
program="$1"
out="$2"
tool="${3:-}"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
head -c 300000 /dev/urandom >payload.bin
head -c 1000 /dev/urandom >setup.dat
status=0
run() {
    local expected_file="$1"; shift
    wine "$program" "$@" >console.txt 2>&1 &
    local pid=$!
    for _ in $(seq 200); do
        [ -f "$expected_file" ] && break
        sleep 0.1
    done
    sleep 1.5
    xdotool key Return
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null && { echo "setup.exe $* did not end"; status=1; }
    wait "$pid" 2>/dev/null
}
check() {
    local file="$1"
    local expected
    expected="$(md5sum "$file" | cut -d' ' -f1 | tr a-f A-F)"
    if ! printf '%s\n' "$expected" | cmp -s - "$file.md5"; then
        echo "$file.md5 is not the upper-case md5sum with a line feed:"; od -c "$file.md5" | head -3; status=1
    fi
    grep -q "Resulting hash: $expected" console.txt || { echo "the console does not show the digest"; cat console.txt; status=1; }
}
run payload.bin.md5 MD5 payload.bin
check payload.bin
run setup.dat.md5 md5
check setup.dat
# An argument longer than the program takes is refused with an error box, and nothing is written.
long="$(head -c 2000 /dev/zero | tr '\0' a)"
wine "$program" md5 "$long" >console.txt 2>&1 &
pid=$!
box=""
for _ in $(seq 200); do
    box=$(xdotool search --name "^Error$" 2>/dev/null | head -1)
    [ -n "$box" ] && break
    sleep 0.1
done
if [ -z "$box" ]; then
    echo "no error box for an over-long argument"; status=1
else
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$box")"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 21)) click 1
fi
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
kill "$pid" 2>/dev/null && { echo "setup.exe with an over-long argument did not end"; status=1; }
wait "$pid" 2>/dev/null
ls ./*.md5 | grep -qv "payload.bin.md5\|setup.dat.md5" && { echo "an .md5 file was written for the long name"; status=1; }
if [ -n "$tool" ]; then
    mkdir -p loose
    cp "$program" loose/setup.exe
    printf '<install name="Loose"><onsuccess/><onerror/><onabort/></install>' >loose/definition.xml
    python3 "$tool" loose/definition.xml loose/setup.dat || status=1
    printf '00000000000000000000000000000000\n' >loose/setup.dat.md5
    wine loose/setup.exe >console.txt 2>&1 &
    pid=$!
    box=""
    for _ in $(seq 200); do
        box=$(xdotool search --name "^Question$" 2>/dev/null | head -1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    if [ -z "$box" ]; then
        echo "no question for a corrupt setup.dat"; status=1
    else
        sleep 1
        eval "$(xdotool getwindowgeometry --shell "$box")"
        xdotool mousemove $((X + 3 * WIDTH / 4)) $((Y + HEIGHT - 27)) click 1
    fi
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null && { echo "declining the corrupt installer did not end it"; status=1; }
    wait "$pid"
    rc=$?
    [ $rc -eq 255 ] || { echo "declining the corrupt installer exited with $rc, not -1"; status=1; }
fi
[ $status -eq 0 ] && echo "md5 texts match md5sum"
exit $status
