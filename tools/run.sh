#!/usr/bin/env bash
# The main job: installs what is missing, builds the win32 deliverables in Release and runs them
# as far as they exist, under Wine. Prints where its outputs are.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
if [ "${ZP_SKIP_INSTALL:-0}" != 1 ]; then
    if [ "$(id -u)" = 0 ]; then bash tools/install-deps.sh; else sudo bash tools/install-deps.sh; fi
fi
bash tools/build-win32-deps.sh
mkdir -p build
cmake --preset win32 >build/win32.configure.log 2>&1 || { cat build/win32.configure.log; exit 1; }
cmake --build build/win32 -j "$(nproc)"

out="$root/build/out"
mkdir -p "$out"
# The bundle's installer: setup.exe with every product built, from the bundle's setup definition.
python3 tools/zp_bundle_installer.py build/win32 "$out"

# The prefix is made under the X server, which gives it its screen.
run_wine() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
        source tools/wine-env.sh
        bash tools/wine-setup.sh || exit 1
        wineserver -p
        wine cmd /c exit </dev/null >/dev/null 2>&1
        "$@"; rc=$?
        wineserver -k
        exit $rc' run "$@"
}

if [ -x tools/main-job.sh ]; then
    run_wine bash tools/main-job.sh "$root/build/win32" "$out"
else
    echo "no main job yet"
fi

echo
echo "win32 deliverables:"
find build/win32 \( -name '*.dll' -o -name '*.exe' -o -name '*.vst3' \) -not -path '*/CMakeFiles/*' \
    -not -path '*/tests/*' -not -path '*/googletest/*' -printf '  %p\n' | sort
echo "the bundle's installer: $out/ZpBundleSetup.exe"
echo "outputs of the main job: $out"
