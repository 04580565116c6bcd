#!/usr/bin/env bash
# Installs what is missing, builds both configurations and runs every test:
# native (Debug, AddressSanitizer + UndefinedBehaviorSanitizer), then win32 under Wine and Xvfb.
# Exits non-zero when anything fails. CTest runs last, so its summary closes the output.
#   ZP_SKIP_INSTALL=1  do not call the package installer
#   ZP_SKIP_EXTRA=1    skip the ThreadSanitizer, fuzzing and benchmark phases (the benchmarks are
#                      built and run once in a short mode)
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
jobs="$(nproc)"
status=0
declare -a report=()

phase() {  # phase NAME COMMAND...
    local name="$1"; shift
    local t0=$SECONDS
    echo "=== $name"
    if "$@"; then
        report+=("$(printf '%-28s %5ds  ok' "$name" $((SECONDS - t0)))")
    else
        report+=("$(printf '%-28s %5ds  FAILED' "$name" $((SECONDS - t0)))")
        status=1
    fi
}

install_deps() {
    [ "${ZP_SKIP_INSTALL:-0}" = 1 ] && return 0
    if [ "$(id -u)" = 0 ]; then bash tools/install-deps.sh; else sudo bash tools/install-deps.sh; fi
}


build_preset() {
    cmake --preset "$1" >"build/$1.configure.log" 2>&1 || { cat "build/$1.configure.log"; return 1; }
    cmake --build "build/$1" -j "$jobs"
}

native_tests() {
    rm -rf build/native/test-results
    (cd build/native && ctest -j "$jobs" --output-on-failure --timeout 300)
}

tsan_tests() {
    # Every test under ThreadSanitizer: locks, threads, event queues, lazily built tables, the
    # plug-in's audio and GUI sides.
    (cd build/native-tsan && TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 allocator_may_return_null=1" \
        ctest -j "$jobs" --output-on-failure --timeout 300)
}

fuzz_run() {
    [ -x tools/fuzz.sh ] || return 0
    bash tools/fuzz.sh "${ZP_FUZZ_SECONDS:-20}"
}

bench_build() {
    build_preset native-release
}

bench_smoke() {
    # Every benchmark binary once, briefly and side by side (ZP_BENCH_SHORT=1 shortens the pairs
    # that time themselves), so that none rots: a crash, a
    # non-zero exit, a benchmark that reports an error (a failed self-check) or a time-out fails
    # the phase. The timings mean nothing here. A plain number of seconds for the minimal time is
    # what every Google Benchmark version accepts.
    local dir=build/native-release/bench out=build/native-release/bench-smoke
    rm -rf "$out"
    mkdir -p "$out"
    local -a names=() pids=()
    local exe name
    for exe in "$dir"/zp_bench_*; do
        [ -f "$exe" ] && [ -x "$exe" ] || continue
        name="$(basename "$exe")"
        # The busy session's per-call bound is a timing too: reported here, enforced by a full run.
        ZP_BENCH_SHORT=1 ZP_SESSION_BOUND=0 timeout 150 "$exe" --benchmark_min_time=0.01 --benchmark_out="$out/$name.json" \
            --benchmark_out_format=json >"$out/$name.log" 2>&1 </dev/null &
        names+=("$name")
        pids+=($!)
    done
    [ ${#names[@]} -gt 0 ] || { echo "no benchmark binaries in $dir"; return 1; }
    local i rc failed=0
    for i in "${!names[@]}"; do
        name="${names[$i]}"
        wait "${pids[$i]}"
        rc=$?
        # A binary that times its own pairs and skips Google Benchmark in short mode writes no
        # results file: its exit code says it all.
        if [ $rc -eq 0 ] && [ -s "$out/$name.json" ]; then
            python3 - "$out/$name.json" <<'PY' || rc=1
import json, sys
try:
    runs = json.load(open(sys.argv[1])).get("benchmarks", [])
except (OSError, ValueError) as e:
    sys.exit(f"no readable results: {e}")
bad = [f'{r.get("name")}: {r.get("error_message", "")}' for r in runs if r.get("error_occurred")]
if not runs:
    sys.exit("no benchmark ran")
if bad:
    sys.exit("failed: " + "; ".join(bad))
PY
        fi
        if [ $rc -eq 0 ]; then
            echo "$name ok"
        else
            echo "$name FAILED (exit $rc; 124 is the time-out)"
            tail -n 30 "$out/$name.log"
            failed=1
        fi
    done
    return $failed
}

# wine_lane K ARGS...: CTest with ARGS in build/win32 under an X server and Wine prefix of lane K's
# own (lane 0: build/wineprefix). The real-input tests each hold their X server's pointer, so they
# run one at a time within a lane; the lanes run side by side.
# Wine's own server can die under load; the tests running at that moment then fail or hang.
# Only when the lane's server is gone at the end are its failed tests run once more, under a new
# server; any other failure stands.
wine_lane() {
    local k="$1"
    shift
    # The screen holds the largest product editor whole. The prefix is made under the X server,
    # which gives it its screen.
    ZP_WINE_LANE="$k" xvfb-run -a -n $((90 + 10 * k)) -s "-screen 0 1280x1024x24" bash -c '
        source tools/wine-env.sh
        bash tools/wine-setup.sh || exit 1
        # The persistent server of this prefix: the process whose working folder is the
        # prefix'"'"'s server folder, named after the prefix'"'"'s device and inode.
        server_pid() {
            local id d
            id="$(printf "server-%x-%x" $(stat -c "%d %i" "$WINEPREFIX"))"
            for d in /proc/[0-9]*; do
                [[ "$(readlink "$d/cwd" 2>/dev/null)" == */"$id" ]] && { echo "${d#/proc/}"; return; }
            done
        }
        # What a dead server leaves behind: the processes of this prefix that still run.
        kill_leftovers() {
            local d exe
            for d in /proc/[0-9]*; do
                exe="$(readlink "$d/exe" 2>/dev/null)" || continue
                case "$exe" in /usr/lib/wine/*) ;; *) continue ;; esac
                tr "\0" "\n" <"$d/environ" 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
                    kill -9 "${d#/proc/}" 2>/dev/null
            done
        }
        start_server() {
            wineserver -p
            # Start the prefix services now, detached from CTest: a service that inherited a
            # test'"'"'s output pipe would keep CTest waiting for it to close.
            wine cmd /c exit </dev/null >/dev/null 2>&1
            server="$(server_pid)"
        }
        out="$PWD/build/win32-lane$ZP_WINE_LANE.ctest"
        # CTest with the given arguments; its output also goes to $out, its status to $rc.
        run_ctest() {
            (cd build/win32 && ctest "$@" --output-on-failure --timeout 300) 2>&1 | tee "$out"
            rc=${PIPESTATUS[0]}
        }
        start_server
        run_ctest "$@"
        crashed=0
        # Gone, or a zombie that nobody reaped.
        state="$(sed "s/.*) //" "/proc/$server/stat" 2>/dev/null | cut -c1)"
        [ -n "$server" ] && { [ -z "$state" ] || [ "$state" = Z ]; } && crashed=1
        wineserver -k
        [ "$crashed" = 1 ] && kill_leftovers
        if [ "$rc" != 0 ] && [ "$crashed" = 1 ]; then
            failed="$(sed -n "/The following tests FAILED:/,\$ s/^[[:space:]]*[0-9]* - \([^ ]*\) .*/\1/p" "$out" | paste -sd "|")"
            parallel=()
            [ "${1:-}" = -j ] && parallel=(-j "$2")
            if [ -n "$failed" ]; then
                echo "=== the Wine server crashed in lane $ZP_WINE_LANE; its failed tests once more: $failed"
                sleep 2
                start_server
                run_ctest "${parallel[@]}" -R "^($failed)\$"
                wineserver -k
            fi
        fi
        exit $rc' lane "$@"
}

wine_tests() {
    rm -rf build/win32/test-results
    # Lane 1 takes the products' editor shots and tracker defaults and two long real-input tests,
    # lane 2 the products' real-input edits (no fixtures among them); lane 0 all the rest.
    local trackers='_(tracker_default_x_input|editor_host_vst[23])$|^zp_(clipboard_x|all_controls_x_input)$'
    local edits='_edit_x_input_vst[23]$|^zp_(analyzer_editor|auto_pitch|equalizer_(drag|areas_return|bands|multi_parameter_return)|flanger_(lfo_panel|shape_menu)|oscillator_modulator|utility_value_entry)_x_input$'
    local rc=0 k
    local -a pids=()
    wine_lane 0 -j "$jobs" -E "$trackers|$edits" >build/win32-lane0.log 2>&1 &
    pids+=($!)
    wine_lane 1 -R "$trackers" >build/win32-lane1.log 2>&1 &
    pids+=($!)
    wine_lane 2 -R "$edits" >build/win32-lane2.log 2>&1 &
    pids+=($!)
    for k in 0 1 2; do
        wait "${pids[k]}" || rc=1
        echo "--- lane $k"
        cat "build/win32-lane$k.log"
    done
    return $rc
}

mkdir -p build
phase "install packages" install_deps
phase "win32 dependencies" bash tools/build-win32-deps.sh
phase "build native" build_preset native
phase "build win32" build_preset win32
if [ "${ZP_SKIP_EXTRA:-0}" != 1 ]; then
    phase "build native-tsan" build_preset native-tsan
    phase "build benchmarks" bench_build
    phase "run benchmarks (short)" bench_smoke
    phase "tests native-tsan" tsan_tests
    phase "fuzz targets" fuzz_run
fi
phase "tests native" native_tests
phase "tests win32 (Wine)" wine_tests
phase "real hosts (Ardour, LMMS)" bash tests/hosts/run.sh

echo
echo "=== phases"
printf '%s\n' "${report[@]}"
echo "total ${SECONDS}s"
# Closing line: every test case of both builds (a crashed executable leaves no report and
# fails its CTest entry, which fails the run).
[ $status -eq 0 ] || echo "some phase FAILED"
python3 tools/test-summary.py build/native build/win32
exit $status
