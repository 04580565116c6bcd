#!/usr/bin/env bash
# tools/install-deps.sh against a fake apt: it asks only for the missing packages, waits while
# another package manager holds the lock, and fails (without installing) when the lock stays held.
set -uo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/tools/install-deps.sh"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/bin"
printf 'Types: deb deb-src\n' >"$work/debian.sources"

# Every package is installed except wine32:i386 and sox.
cat >"$work/bin/dpkg-query" <<'SH'
#!/bin/sh
for a; do p="$a"; done
case "$p" in wine32:i386|sox) exit 1 ;; esac
printf 'install ok installed'
SH
cat >"$work/bin/dpkg" <<'SH'
#!/bin/sh
echo i386
SH
# apt-get: the lock is held for the first $LOCKED calls; every call is logged.
cat >"$work/bin/apt-get" <<'SH'
#!/bin/sh
n=$(cat "$WORK/calls" 2>/dev/null || echo 0); n=$((n + 1)); echo $n >"$WORK/calls"
echo "$*" >>"$WORK/log"
if [ "$n" -le "$LOCKED" ]; then
  echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
  exit 100
fi
exit 0
SH
chmod +x "$work/bin/"*

fail=0
check() {  # check DESCRIPTION CONDITION...
    if "${@:2}"; then echo "ok: $1"; else echo "FAILED: $1"; fail=1; fi
}
run() {  # run LOCKED WAIT
    rm -f "$work/calls" "$work/log"
    PATH="$work/bin:$PATH" WORK="$work" LOCKED="$1" ZP_APT_LOCK_WAIT="$2" ZP_APT_SOURCES="$work/debian.sources" \
        bash "$script" >"$work/out" 2>&1
}

run 2 60
rc=$?
check "waits for the lock and then installs" [ $rc -eq 0 ]
check "tried update again while the lock was held" [ "$(grep -c ' update ' "$work/log")" -eq 3 ]
check "installs only the missing packages" grep -qx 'install -y -q --no-install-recommends wine32:i386 sox' <(sed 's/^-o DPkg::Lock::Timeout=60 //' "$work/log")
check "passes its wait to dpkg's lock" grep -q 'DPkg::Lock::Timeout=60' "$work/log"

run 1000 6
rc=$?
check "fails when the lock stays held" [ $rc -ne 0 ]
check "says why" grep -q "lock stayed held" "$work/out"
check "installs nothing then" [ "$(grep -c 'install' "$work/log")" -eq 0 ]

# Nothing missing: no apt call at all.
cat >"$work/bin/dpkg-query" <<'SH'
#!/bin/sh
printf 'install ok installed'
SH
run 0 60
rc=$?
check "nothing missing: succeeds" [ $rc -eq 0 ]
check "nothing missing: nothing asked" [ ! -e "$work/log" ]

[ $fail -eq 0 ] || cat "$work/out"
exit $fail
