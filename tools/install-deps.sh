#!/usr/bin/env bash
# Installs every package the two builds and the tests need on a Debian 12 machine.
# Idempotent: does nothing when everything is present, and asks apt only for what is missing.
# When another package manager holds Debian's lock, waits for it (ZP_APT_LOCK_WAIT seconds,
# default 300) before failing. Run as root.
#   ZP_APT_LOCK_WAIT=N   how long to wait for the lock
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config dpkg-dev git ca-certificates
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  mingw-w64-i686-dev libz-mingw-w64-dev
  wine wine32:i386 xvfb xauth
  googletest libgtest-dev libgmock-dev libbenchmark-dev libexpat1-dev
  libfreetype-dev libpng-dev zlib1g-dev libbz2-dev libssl-dev libfftw3-dev libpixman-1-dev
  fonts-dejavu-core fontconfig
  clang libclang-rt-14-dev
  python3 python3-numpy python3-scipy python3-pil python3-freetype libxml2-utils pngcheck tidy netpbm imagemagick xdotool xclip sox
  aubio-tools
  # The products' free peers, for the side-by-side benchmark only (linked into no deliverable).
  liblilv-dev lsp-plugins-lv2 x42-plugins calf-plugins zam-plugins invada-studio-plugins-lv2
  xz-utils bzip2 patch file procps
  # The real hosts of the host tests: Ardour (its Lua session tool) for the native builds, LMMS
  # with its VST server under Wine (both i386) for the win32 DLLs.
  ardour lmms:i386 lmms-vst-server:i386
)

lock_wait="${ZP_APT_LOCK_WAIT:-300}"

# Runs an apt-get command; while another package manager holds the lock, waits and tries again
# until lock_wait seconds have passed. apt itself waits for dpkg's lock as long; the lists' lock
# of "apt-get update" it does not wait for.
apt_run() {
  local deadline=$((SECONDS + lock_wait)) out rc
  while :; do
    set +e
    out="$(DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout="$lock_wait" "$@" 2>&1)"
    rc=$?
    set -e
    printf '%s\n' "$out"
    [ $rc -eq 0 ] && return 0
    if ! grep -qiE 'Could not get lock|Unable to lock|Unable to acquire the dpkg frontend lock|is another process using it' <<<"$out"; then
      return $rc
    fi
    if [ $SECONDS -ge $deadline ]; then
      echo "install-deps: the package manager's lock stayed held for ${lock_wait}s" >&2
      return $rc
    fi
    echo "install-deps: another package manager holds the lock; waiting" >&2
    sleep 5
  done
}

need_update=0
src="${ZP_APT_SOURCES:-/etc/apt/sources.list.d/debian.sources}"
if [ -f "$src" ] && ! grep -q 'deb-src' "$src"; then
  sed -i 's/^Types: deb$/Types: deb deb-src/' "$src"
  need_update=1
fi
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ] && [ $need_update -eq 0 ]; then
  exit 0
fi
if [ ${#missing[@]} -eq 0 ]; then
  apt_run update -q
  exit 0
fi

echo "installing: ${missing[*]}"
apt_run update -q
apt_run install -y -q --no-install-recommends "${missing[@]}"
