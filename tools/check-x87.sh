#!/usr/bin/env bash
# The win32 build's own code does its floating-point arithmetic in SSE registers: no function of
# the library, the host entries or the products uses the x87 unit for an absolute value or a
# classification (mingw-w64's math.h writes fabs, fabsf and the C classification macros as x87
# assembly, a round trip through memory each; std::abs and std::isnan and the like are the
# compiler's SSE forms). Lists every function that has such an instruction and fails.
set -uo pipefail
build="${1:?build folder}"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
objects=()
for f in "$build/libZpLibrary.a" "$build/platform/vst2/libZpVst2.a" "$build/platform/vst3/libZpVst3.a"; do
    [ -f "$f" ] && objects+=("$f")
done
while IFS= read -r -d '' f; do objects+=("$f"); done \
    < <(find "$build/products" "$build/plugin" -type f -name '*.obj' -path '*/CMakeFiles/*' -print0 2>/dev/null)
[ "${#objects[@]}" -gt 0 ] || { echo "no objects found under $build"; exit 1; }
found="$("$objdump" -d -C --no-show-raw-insn "${objects[@]}" 2>/dev/null | awk '
    /^[0-9a-f]+ <.*>:$/ { name = $0; sub(/^[0-9a-f]+ </, "", name); sub(/>:$/, "", name); next }
    $2 ~ /^(fabs|fxam)$/ { hits[name]++ }
    END { for (n in hits) printf "%s: %d x87 instruction(s)\n", n, hits[n] }' | sort)"
echo "checked ${#objects[@]} object files and archives"
if [ -n "$found" ]; then
    printf '%s\n' "$found"
    echo "$(printf '%s\n' "$found" | wc -l) functions use the x87 unit for fabs or a classification"
    exit 1
fi
