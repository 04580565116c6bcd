#!/usr/bin/env bash
# The real-host tests: every product's win32 DLL in LMMS (i386, its VST server under Wine), under
# its own X server. Run from the repository root after the win32 build; results in build/hosts/.
#   ZP_HOSTS_OUT=DIR   where the projects, renders and logs go (default build/hosts)
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
cd "$root"
out="${ZP_HOSTS_OUT:-$root/build/hosts}"
mkdir -p "$out"

command -v lmms >/dev/null || { echo "lmms is not installed (tools/install-deps.sh)"; exit 1; }
[ -f /usr/lib/i386-linux-gnu/lmms/RemoteVstPlugin.exe.so ] ||
    { echo "LMMS's VST server (lmms-vst-server:i386) is not installed"; exit 1; }
mapfile -t dlls < <(ls build/win32/products/zp_*/Zp*.dll 2>/dev/null)
[ ${#dlls[@]} -eq 17 ] || { echo "expected the 17 product DLLs of the win32 build, found ${#dlls[@]}"; exit 1; }

xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    source tools/wine-env.sh
    bash tools/wine-setup.sh >/dev/null || exit 1
    timeout 900 python3 tests/hosts/zp_lmms_host_test.py "$0/lmms" "$@"
    rc=$?
    wineserver -k 2>/dev/null
    exit $rc' "$out" "${dlls[@]}"
