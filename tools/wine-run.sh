#!/usr/bin/env bash
# Runs one Windows program under Wine with the project's prefix and a time-out.
# Used by CTest as the cross-compiling emulator; ZP_WINE_TIMEOUT (seconds) bounds each run.
# ZP_WINE_CPU=N runs the program on processor N alone, for timings: Wine's own processes (its
# server and the services it starts, which boot during a program's first seconds) are started
# first and kept on the other processors. Pinning the whole run instead (taskset around this
# script) puts them on the program's processor, where they take its time and its caches.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ ! -f "$WINEPREFIX/.zp-configured" ]; then
    "$(dirname "$0")/wine-setup.sh"
fi
if [ -n "${ZP_WINE_CPU:-}" ]; then
    cpu="$ZP_WINE_CPU"
    # The processors this script may use, one a line.
    allowed=$(awk '/^Cpus_allowed_list/ { print $2 }' /proc/self/status | zp_expand_cpus)
    others=$(grep -vx "$cpu" <<<"$allowed" | paste -sd, -)
    if ! grep -qx "$cpu" <<<"$allowed" || [ -z "$others" ]; then
        echo "wine-run.sh: ZP_WINE_CPU=$cpu: needs one of the processors $(paste -sd, - <<<"$allowed"), and another" >&2
        exit 2
    fi
    # The server stays for a minute after its last program, so that a series of runs finds it and
    # the services up. An already running server (and what it started) moves over.
    taskset -c "$others" wineserver -p60 >/dev/null 2>&1 || true
    taskset -c "$others" wine wineboot >/dev/null 2>&1 || true
    for pid in $(zp_wine_prefix_pids "$WINEPREFIX"); do
        taskset -a -p -c "$others" "$pid" >/dev/null 2>&1 || true
    done
    exec taskset -c "$cpu" timeout --kill-after=10 "${ZP_WINE_TIMEOUT:-300}" wine "$@"
fi
exec timeout --kill-after=10 "${ZP_WINE_TIMEOUT:-300}" wine "$@"
