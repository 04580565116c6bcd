#!/bin/sh
# Starts (start FILE SERVER.py) or stops (stop FILE) a scripted loopback test server for the Wine
# suite. The server runs detached from CTest's pipes and writes its ports and then its PID, one
# line separated by spaces, to FILE (given to it as --ports-file).
set -u
file="$2"
case "$1" in
start)
    server="$3"
    mkdir -p "$(dirname "$file")"
    rm -f "$file"
    setsid python3 "$server" --ports-file "$file" </dev/null >/dev/null 2>&1 &
    for _ in $(seq 100); do
        [ -s "$file" ] && exit 0
        sleep 0.1
    done
    echo "the test server $(basename "$server") did not start" >&2
    exit 1
    ;;
stop)
    [ -s "$file" ] && kill "$(awk '{ print $NF }' "$file")" 2>/dev/null
    rm -f "$file"
    exit 0
    ;;
esac
exit 2
