#!/usr/bin/env bash
# The downloader under Wine with real X input (xdotool): a setup program whose payload names two
# mirrors of the scripted server on 127.0.0.1 (one that does not have the file) finds the one that
# has it, downloads the file in checked chunks beside itself after the user's Yes, and asks whether
# to run it; the file's md5sum equals the mirror's original, and the No leaves it unstarted. A
# second run with a definition whose SHA-256 is not the file's refuses to offer it. A download
# cancelled in its progress window while the mirror holds a chunk stops at once, keeps its
# verified chunks, and the next run continues it.
set -uo pipefail
source_dir="$1"
setup="$2"
out="$3"
command -v xdotool >/dev/null || { echo "xdotool missing"; exit 1; }
rm -rf "$out"
mkdir -p "$out"
ports="$out/server.txt"
sh "$source_dir/tests/support/loopback_server_fixture.sh" start "$ports" \
    "$source_dir/tests/data/setup/update_test_server.py" || exit 1
trap 'sh "$source_dir/tests/support/loopback_server_fixture.sh" stop "$ports"' EXIT
port=$(awk '{ print $1 }' "$ports")
read -r md5 sha256 < <(curl -s "http://127.0.0.1:$port/mirror-digests")
curl -s "http://127.0.0.1:$port/mirror-raw" >"$out/original.bin"
status=0

shot() { import -window root "$out/$1.png"; }
click() { xdotool mousemove "$1" "$2"; sleep 0.2; xdotool click 1; sleep 1; }
# Answers the next message box: Yes (left), No (right) or the OK of a box with one button. The
# waits count seconds, not polls: under a full test run a poll and Wine's start take longer.
answer() {
    local box="" deadline=$((SECONDS + 90))
    while [ "$SECONDS" -lt "$deadline" ]; do
        box=$(xdotool search --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$box" ] && break
        sleep 0.1
    done
    if [ -z "$box" ]; then
        echo "no \"$1\" box for $3"
        status=1
        return
    fi
    sleep 0.8
    shot "$3"
    eval "$(xdotool getwindowgeometry --shell "$box")"
    case "$2" in
    yes) click $((X + WIDTH / 4)) $((Y + HEIGHT - 27)) ;;
    no) click $((X + 3 * WIDTH / 4)) $((Y + HEIGHT - 27)) ;;
    *) click $((X + WIDTH / 2)) $((Y + HEIGHT - 21)) ;;
    esac
}
# run FOLDER DIGEST [MIRROR...]: the downloader of a definition with those mirrors (zero, fast).
run() {
    local folder="$out/$1" digest="$2" mirrors="" name
    shift 2
    for name in ${*:-zero fast}; do
        mirrors="$mirrors    <mirror>http://127.0.0.1:$port/mirror/$name/</mirror>
"
    done
    mkdir -p "$folder"
    cat >"$folder/definition.xml" <<XML
<install name="Zp Downloader">
  <downloadinformation filename="setup-full.exe" sha256="$digest">
$mirrors  </downloadinformation>
</install>
XML
    python3 "$source_dir/tools/zp_setup_archive.py" "$folder/definition.xml" "$folder/Downloader.exe" \
        --program "$setup" >/dev/null || { status=1; return; }
    (cd "$folder" && wine Downloader.exe >"$folder/wine.txt" 2>&1) &
    pid=$!
}
finish() {
    local deadline=$((SECONDS + 90))
    while [ "$SECONDS" -lt "$deadline" ]; do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "$1 did not end"
        kill "$pid"
        status=1
    fi
    wait "$pid" 2>/dev/null
}

run good "$sha256"
answer Question yes 1-confirm
answer Question no 2-run-now
finish "the downloader"
[ "$(md5sum <"$out/good/setup-full.exe" | cut -d' ' -f1)" = "$md5" ] || { echo "the download differs"; status=1; }
cmp -s "$out/good/setup-full.exe" "$out/original.bin" || { echo "the download is not the mirror's file"; status=1; }
[ -f "$out/good/setup.exe" ] || { echo "no setup.exe beside the download"; status=1; }

run wrong "$(printf '0%.0s' $(seq 64))"
answer Question yes 3-confirm
answer Error ok 4-refused
finish "the downloader (wrong digest)"

# Cancel in the progress window: the gated mirror holds chunk 3 until the run has ended, so the
# download stops while chunk 3 is under way, with chunks 0 to 2 on disk. The next run continues
# from there (its first request is chunk 3) and ends with the mirror's file.
curl -s "http://127.0.0.1:$port/mirror-arm?3" >/dev/null
curl -s "http://127.0.0.1:$port/mirror-log" >/dev/null
run resume "$sha256" gated
answer Question yes 5-confirm
if [ "$(curl -s -m 30 "http://127.0.0.1:$port/mirror-held")" = held ]; then
    progress=$(xdotool search --name '^Wait please\.\.\.$' 2>/dev/null | head -1)
    if [ -n "$progress" ]; then
        eval "$(xdotool getwindowgeometry --shell "$progress")"
        shot 6-downloading
        click $((X + WIDTH / 2)) $((Y + HEIGHT - 31))
    else
        echo "no progress window"; status=1
    fi
else
    echo "the download never reached chunk 3"; status=1
fi
answer Question yes 7-cancel
answer Information ok 8-stopped
finish "the cancelled downloader"
curl -s "http://127.0.0.1:$port/mirror-release" >/dev/null
size=$(stat -c %s "$out/resume/setup-full.exe" 2>/dev/null || echo 0)
[ "$size" -eq 196608 ] || { echo "the cancelled download kept $size bytes, not 3 chunks"; status=1; }
cmp -s -n "$size" "$out/resume/setup-full.exe" "$out/original.bin" || { echo "the partial file differs"; status=1; }
curl -s "http://127.0.0.1:$port/mirror-log" >/dev/null
run resume "$sha256" fast
answer Question yes 9-confirm-resume
answer Question no 10-run-now
finish "the resumed downloader"
[ "$(curl -s "http://127.0.0.1:$port/mirror-log" | head -1)" = "chunk 196608" ] ||
    { echo "the second run did not continue at chunk 3"; status=1; }
[ "$(md5sum <"$out/resume/setup-full.exe" | cut -d' ' -f1)" = "$md5" ] || { echo "the resumed download differs"; status=1; }
[ $status -eq 0 ] && echo "downloaded, checked, refused, cancelled and resumed as it should"
exit $status
