#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a while (seconds, default 20), seeded from
# fuzz/corpus/<name>/ when present. Exits non-zero on any finding.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
secs="${1:-20}"
cmake --preset fuzz >build/fuzz.configure.log 2>&1 || { cat build/fuzz.configure.log; exit 1; }
cmake --build build/fuzz -j "$(nproc)" || exit 1
status=0
shopt -s nullglob
for exe in build/fuzz/fuzz/zp_fuzz_*; do
    [ -x "$exe" ] || continue
    name="${exe##*/zp_fuzz_}"
    work="build/fuzz/corpus-$name"
    mkdir -p "$work" "build/fuzz/findings"
    seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
    echo "--- fuzz $name (${secs}s)"
    if ! "$exe" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
            -artifact_prefix="build/fuzz/findings/$name-" "$work" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1; then
        tail -n 40 "build/fuzz/$name.log"
        status=1
    fi
done
exit $status
