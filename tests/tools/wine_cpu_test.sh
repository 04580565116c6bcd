#!/usr/bin/env bash
# tools/wine-run.sh with ZP_WINE_CPU: the program runs on the processor named and nothing else of
# Wine's does (its server and services run on the others), and the program's exit status passes
# through. Argument: a Wine prefix of the test's own (other tests' programs start on every
# processor in theirs).
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
export ZP_WINEPREFIX="$1"
unset ZP_WINE_CPU
source "$root/tools/wine-env.sh"

affinity() {
    taskset -pc "$1" 2>/dev/null | sed 's/.*: //'
}
allowed=$(affinity $$ | zp_expand_cpus)
if [ "$(wc -l <<<"$allowed")" -lt 2 ]; then
    echo "one processor: nothing to check"
    exit 77
fi
cpu=$(tail -n1 <<<"$allowed")
failed=0
declare -A said
fail() {
    [ -n "${said[$*]:-}" ] || echo "FAILED: $*"
    said[$*]=1
    failed=1
}

ZP_WINE_CPU="$cpu" "$root/tools/wine-run.sh" cmd /c "exit 3"
rc=$?
[ "$rc" = 3 ] || fail "exit status $rc, not the program's 3"

# A program that runs for a second or two, watched while it runs.
ZP_WINE_CPU="$cpu" "$root/tools/wine-run.sh" cmd /c "for /l %i in (1,1,300000) do rem" &
run=$!
seen=0
while kill -0 "$run" 2>/dev/null; do
    for pid in $(zp_wine_prefix_pids "$ZP_WINEPREFIX"); do
        name=$(cat "/proc/$pid/comm" 2>/dev/null) || continue
        list=$(affinity "$pid") || continue
        [ -n "$list" ] || continue
        # Wine starts a built-in program through start.exe: both are the program.
        if [ "$name" = cmd.exe ] || [ "$name" = start.exe ]; then
            [ "$name" = cmd.exe ] && seen=1
            [ "$list" = "$cpu" ] || fail "$name runs on $list, not on $cpu alone"
        elif zp_expand_cpus <<<"$list" | grep -qx "$cpu"; then
            fail "$name ($pid) may run on the program's processor $cpu ($list)"
        fi
    done
    sleep 0.1
done
wait "$run"
rc=$?
[ "$rc" = 0 ] || fail "the watched program's exit status was $rc"
[ "$seen" = 1 ] || fail "the program was never seen running"
[ "$failed" = 0 ] && echo "the program on processor $cpu alone, Wine's processes on the others"
exit "$failed"
