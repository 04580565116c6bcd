#!/usr/bin/env bash
# Builds the fuzz preset and runs every fuzz target for a while (seconds, default 20), seeded from
# fuzz/corpus/<name>/ when present. Exits non-zero on any finding.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
secs="${1:-20}"
cmake --preset fuzz >build/fuzz.configure.log 2>&1 || { cat build/fuzz.configure.log; exit 1; }
cmake --build build/fuzz -j "$(nproc)" || exit 1
shopt -s nullglob
# AddressSanitizer keeps freed memory in quarantine to catch late uses; its share of the targets'
# memory limit is kept small, so that decoders that allocate and free large images in turn are not
# reported as running out of memory.
export ASAN_OPTIONS="${ASAN_OPTIONS:-quarantine_size_mb=64}"
# Undefined behaviour is a finding, as in the native tests: the build makes it fatal, and the
# report carries its stack.
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:abort_on_error=1:print_stacktrace=1}"
mkdir -p build/fuzz/findings
# The targets are single-threaded: run half as many side by side as there are cores.
parallel=$(( $(nproc) / 2 )); [ "$parallel" -ge 1 ] || parallel=1
run_target() {  # run_target EXE: 0 when the target found nothing
    local exe="$1" name work
    name="${exe##*/zp_fuzz_}"
    work="build/fuzz/corpus-$name"
    mkdir -p "$work"
    local -a seeds=()
    [ -d "fuzz/corpus/$name" ] && seeds+=("fuzz/corpus/$name")
    "$exe" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="build/fuzz/findings/$name-" "$work" "${seeds[@]}" >"build/fuzz/$name.log" 2>&1
}
declare -a names=() pids=()
for exe in build/fuzz/fuzz/zp_fuzz_*; do
    [ -x "$exe" ] || continue
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do sleep 0.2; done
    echo "--- fuzz ${exe##*/zp_fuzz_} (${secs}s)"
    run_target "$exe" &
    names+=("${exe##*/zp_fuzz_}")
    pids+=($!)
done
status=0
for i in "${!names[@]}"; do
    if ! wait "${pids[$i]}"; then
        echo "--- fuzz ${names[$i]}: FINDING"
        tail -n 40 "build/fuzz/${names[$i]}.log"
        status=1
    fi
done
exit $status
