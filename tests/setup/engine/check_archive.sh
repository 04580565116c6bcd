#!/bin/bash
# Checks an archive of the archive tool with independent programs only: the trailer read with od,
# the directory with bzip2 and xmllint, each entry's byte range with dd, bzip2 -t and bzip2 -dc,
# and every digest with md5sum.
set -euo pipefail
dir=$1
archive="$dir/setup.dat"
size=$(stat -c %s "$archive")
le() { od -An -t u$2 -j "$1" -N "$2" "$archive" | tr -d ' '; }
dirlen=$(le $((size - 12)) 8)
flags=$(le $((size - 4)) 4)
[ "$flags" = 7 ] || { echo "flags $flags, not 7"; exit 1; }
dirstart=$((size - 28 - dirlen))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dd if="$archive" of="$work/dir.bz2" bs=1 skip="$dirstart" count="$dirlen" status=none
bzip2 -t "$work/dir.bz2"
bzip2 -dc "$work/dir.bz2" > "$work/dir.xml"
stored=$(od -An -tx1 -j $((size - 28)) -N 16 "$archive" | tr -d ' \n')
computed=$(md5sum < "$work/dir.xml" | cut -d' ' -f1)
[ "$stored" = "$computed" ] || { echo "directory digest $stored, md5sum $computed"; exit 1; }
xmllint --noout "$work/dir.xml"
mapfile -t starts < <(xmllint --xpath '//*[@filestart]/@filestart' "$work/dir.xml" | grep -o '[0-9]\+')
mapfile -t srcs < <(xmllint --xpath '//*[@filestart]/@src' "$work/dir.xml" | sed 's/.*="\(.*\)"/\1/')
[ "${#starts[@]}" = 5 ] || { echo "${#starts[@]} entries, not 5"; exit 1; }
[ "${starts[0]}" = 0 ] || { echo "first entry at ${starts[0]}"; exit 1; }
for i in "${!starts[@]}"; do
    start=${starts[$i]}
    if [ $((i + 1)) -lt ${#starts[@]} ]; then end=${starts[$((i + 1))]}; else end=$dirstart; fi
    dd if="$archive" of="$work/entry.bz2" bs=1M iflag=skip_bytes,count_bytes skip="$start" count=$((end - start)) status=none
    bzip2 -t "$work/entry.bz2"
    got=$(bzip2 -dc "$work/entry.bz2" | md5sum | cut -d' ' -f1)
    want=$(md5sum < "$dir/${srcs[$i]}" | cut -d' ' -f1)
    [ "$got" = "$want" ] || { echo "entry $i (${srcs[$i]}): $got, source $want"; exit 1; }
done
# Appended to the program: the program's bytes, the same archive, the magic and the length.
sfx="$dir/sfx.exe"
psize=$(stat -c %s "$dir/program.exe")
asize=$(od -An -tu8 -j $(( $(stat -c %s "$sfx") - 8 )) -N 8 "$sfx" | tr -d ' ')
[ "$asize" = "$size" ] || { echo "archive length $asize, setup.dat $size"; exit 1; }
[ "$(tail -c 16 "$sfx" | head -c 8)" = ZSFXZSFX ] || { echo "no magic"; exit 1; }
cmp <(head -c "$psize" "$sfx") "$dir/program.exe"
cmp <(tail -c +$((psize + 1)) "$sfx" | head -c "$size") "$archive"
echo "archive checked: 5 entries, directory digest $computed"
