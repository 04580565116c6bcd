#!/usr/bin/env bash
# Every Windows executable and DLL of the build imports only system DLLs: no libstdc++, libgcc or
# libwinpthread (the build links them statically), nothing from the build tree. The installer
# engine verifies downloads with the system's cryptography (bcrypt, crypt32).
set -uo pipefail
build="${1:?build folder}"
objdump="${OBJDUMP:-i686-w64-mingw32-objdump}"
allowed='^(kernel32|user32|gdi32|msimg32|comctl32|shell32|ole32|oleaut32|advapi32|winmm|wsock32|ws2_32|msvcrt|shlwapi|comdlg32|version|imm32|uxtheme|dwmapi|bcrypt|crypt32|api-ms-win-[a-z0-9-]+)\.dll$'
status=0
count=0
while IFS= read -r -d '' f; do
    count=$((count + 1))
    while read -r dll; do
        lower="$(printf '%s' "$dll" | tr 'A-Z' 'a-z')"
        if ! [[ "$lower" =~ $allowed ]]; then
            echo "$f imports $dll"
            status=1
        fi
    done < <("$objdump" -p "$f" | awk '/DLL Name:/ {print $3}')
done < <(find "$build" -type f \( -name '*.exe' -o -name '*.dll' -o -name '*.vst3' \) -not -path '*/wineprefix*/*' -not -path '*/deps/*' -not -path '*/CMakeFiles/*' -print0)
echo "checked $count binaries"
[ "$count" -gt 0 ] || { echo "no binaries found"; exit 1; }
exit $status
