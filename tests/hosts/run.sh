#!/usr/bin/env bash
# The real-host tests, run from the repository root after the builds; results in build/hosts/.
#   Ardour (its Lua session tool, headless) on every product's native VST 3 bundle and VST 2
#   library of the Release build without sanitizers (built here when missing);
#   LMMS (i386, its VST server under Wine, under an X server of its own) on every win32 DLL.
#   ZP_HOSTS_OUT=DIR   where the sessions, projects, renders and logs go (default build/hosts)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
out="${ZP_HOSTS_OUT:-$root/build/hosts}"
mkdir -p "$out"
status=0

products=(ZpAnalyzer ZpAutoPitch ZpAutopan ZpCompressor ZpEqualizer ZpFlanger ZpFreqShifter ZpLimiter ZpOscillator
          ZpPhaser ZpRingModulator ZpStereoExpander ZpTremolo ZpTuner ZpUtility ZpVibrato ZpWaveShaper)

ardour() {
    command -v ardour7-lua >/dev/null || { echo "Ardour's Lua tool (ardour) is not installed"; return 1; }
    local build=build/native-release
    if [ ! -f "$build/build.ninja" ]; then
        cmake --preset native-release >"$out/native-release.configure.log" 2>&1 ||
            { cat "$out/native-release.configure.log"; return 1; }
    fi
    local targets=() p
    for p in "${products[@]}"; do targets+=("${p}Plugin"); done
    cmake --build "$build" -j "$(nproc)" --target "${targets[@]}" >"$out/native-release.build.log" 2>&1 ||
        { tail -n 40 "$out/native-release.build.log"; return 1; }
    local args=() so
    for so in "$build"/products/zp_*/Zp*.so; do
        args+=("$so=$build/vst3/$(basename "$so" .so).vst3")
    done
    timeout 900 python3 tests/hosts/zp_ardour_host_test.py "$out/ardour" "${args[@]}"
}

lmms() {
    command -v lmms >/dev/null || { echo "lmms is not installed (tools/install-deps.sh)"; return 1; }
    [ -f /usr/lib/i386-linux-gnu/lmms/RemoteVstPlugin.exe.so ] ||
        { echo "LMMS's VST server (lmms-vst-server:i386) is not installed"; return 1; }
    local dlls=()
    mapfile -t dlls < <(ls build/win32/products/zp_*/Zp*.dll 2>/dev/null)
    [ ${#dlls[@]} -eq ${#products[@]} ] ||
        { echo "expected the ${#products[@]} product DLLs of the win32 build, found ${#dlls[@]}"; return 1; }
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        source tools/wine-env.sh
        bash tools/wine-setup.sh >/dev/null || exit 1
        timeout 900 python3 tests/hosts/zp_lmms_host_test.py "$0/lmms" "$@"
        rc=$?
        wineserver -k 2>/dev/null
        exit $rc' "$out" "${dlls[@]}"
}

# Each host's report goes to its log too; a failing host's last lines are shown again at the end,
# where a log's tail finds them.
failed=()
for host in Ardour LMMS; do
    echo "=== $host"
    "${host,,}" 2>&1 | tee "$out/${host,,}.log"
    [ "${PIPESTATUS[0]}" -eq 0 ] || { status=1; failed+=("$host"); }
done
for host in "${failed[@]}"; do
    echo "=== $host FAILED; the end of its report ($out/${host,,}.log):"
    tail -n 25 "$out/${host,,}.log"
done
exit $status
