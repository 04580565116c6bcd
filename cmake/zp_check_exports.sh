#!/bin/bash
# Checks that a plug-in file exports exactly-named entries: the export table of a Windows DLL
# (objdump -p; a .dll, or the .vst3 binary of a bundle) or the dynamic symbols of a shared library
# (nm -D).
set -u
file="$1"
shift
[ -f "$file" ] || { echo "no such file: $file"; exit 1; }
if [[ "$file" == *.dll || "$file" == *.vst3 ]]; then
    names=$("${OBJDUMP:-i686-w64-mingw32-objdump}" -p "$file" | awk '/\[Ordinal\/Name Pointer\] Table/{t=1;next} t&&/^[[:space:]]*\[/{print $NF} t&&/^$/{t=0}')
else
    names=$(nm -D --defined-only "$file" | awk '{print $NF}')
fi
status=0
for name in "$@"; do
    if ! grep -qx -- "$name" <<<"$names"; then
        echo "missing export: $name"
        status=1
    fi
done
# No decorated stdcall name may stand in for an entry.
if grep -q '^GetPluginFactory@' <<<"$names"; then
    echo "decorated GetPluginFactory exported"
    status=1
fi
[ $status -eq 0 ] && echo "all $# entries exported by $(basename "$file")"
exit $status
