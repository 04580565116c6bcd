#!/bin/sh
# Starts (start FILE) or stops (stop FILE) the loopback preset exchange server for the Wine suite.
# The server runs detached from CTest's pipes and writes "PORT PID" to FILE.
set -u
here="$(cd "$(dirname "$0")/../../data/plugin/editor" && pwd)"
file="$2"
case "$1" in
start)
    mkdir -p "$(dirname "$file")"
    rm -f "$file"
    setsid python3 "$here/preset_exchange_server.py" --ports-file "$file" </dev/null >/dev/null 2>&1 &
    for _ in $(seq 100); do
        [ -s "$file" ] && exit 0
        sleep 0.1
    done
    echo "the preset exchange test server did not start" >&2
    exit 1
    ;;
stop)
    [ -s "$file" ] && kill "$(cut -d' ' -f2 "$file")" 2>/dev/null
    rm -f "$file"
    exit 0
    ;;
esac
exit 2
