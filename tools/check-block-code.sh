#!/usr/bin/env bash
# Every block's code lies together (ZP_BLOCK_CODE): in each product DLL and each timing program of
# the win32 build, the pipeline's usual block starts on a page boundary and the products'
# ProcessAudio follow it, with no other function between. No object holds a part of that code as
# COMDAT (an inline function marked so: the linker cuts such a part short). Lists what is out of
# place and fails.
set -uo pipefail
build="${1:?build folder}"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
nm="${NM:-i686-w64-mingw32-nm}"
failed=0

objects=()
for f in "$build/libZpLibrary.a"; do
    [ -f "$f" ] && objects+=("$f")
done
while IFS= read -r -d '' f; do objects+=("$f"); done \
    < <(find "$build/products" "$build/tests/win32" -type f -name '*.obj' -path '*/CMakeFiles/*' -print0 2>/dev/null)
comdat="$("$objdump" -h "${objects[@]}" 2>/dev/null | awk '
    /file format/ { file = $1; sub(/:$/, "", file) }
    $2 ~ /^\.text\$zpblock/ { part = $2; getline; if ($0 ~ /LINK_ONCE/) print file ": " part " is COMDAT" }')"
if [ -n "$comdat" ]; then
    printf '%s\n' "$comdat"
    failed=1
fi

images=()
while IFS= read -r -d '' f; do images+=("$f"); done \
    < <(find "$build/products" -type f -name '*.dll' -print0 2>/dev/null)
for f in "$build/tests/win32/zp_pipeline_overhead.exe" "$build/tests/win32/zp_pipeline_placements.exe"; do
    [ -f "$f" ] && images+=("$f")
done
[ "${#images[@]}" -gt 0 ] || { echo "no product DLLs found under $build"; exit 1; }
for image in "${images[@]}"; do
    # Functions in address order; section names and the cold parts of functions left out.
    report="$("$nm" -C -n "$image" | awk '
        $2 !~ /^[Tt]$/ { next }
        { address = $1; $1 = ""; $2 = ""; name = substr($0, 3) }
        name ~ /^\./ || name ~ /\[clone \.cold\]/ { next }
        { names[n] = name; addresses[n] = address; n++ }
        END {
            for (i = 0; i < n; i++)
                if (names[i] == "ZpAudioPlugin::ProcessUsualBlock(float**, float**, int)") block = i
            if (block == "") { print "no usual block"; exit }
            # The mode write ahead of the block starts the page.
            first = block > 0 && names[block - 1] ~ /WriteMode/ ? block - 1 : block
            if (substr(addresses[first], length(addresses[first]) - 2) != "000") print "the block does not start a page: " addresses[first]
            i = block + 1
            if (names[i] == "ZpAudioPlugin::ProcessAudio(float**, float**, int, bool)") i++
            else print "the block'\''s entry does not follow it"
            for (; i < n && names[i] ~ /::ProcessAudio\(ZpHostTimeInfo\*, float\*\*, float\*\*, int\)$/; i++) beside++
            for (j = 0; j < n; j++)
                if (names[j] ~ /::ProcessAudio\(ZpHostTimeInfo\*, float\*\*, float\*\*, int\)$/ && names[j] !~ /thunk/ &&
                    (j < block || j >= i))
                    print "away from the block: " names[j] " at " addresses[j]
            if (beside == 0) print "no product block beside the usual block"
        }')"
    if [ -n "$report" ]; then
        printf '%s:\n%s\n' "$image" "$report"
        failed=1
    fi
done
echo "checked ${#objects[@]} object files and archives, ${#images[@]} images"
exit "$failed"
