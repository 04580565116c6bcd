#!/usr/bin/env bash
# Installs every package the two builds and the tests need on a Debian 12 machine.
# Idempotent: does nothing when everything is present. Run as root.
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
  xz-utils bzip2 patch file
)

need_update=0
src=/etc/apt/sources.list.d/debian.sources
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
  apt-get update -q
  exit 0
fi

echo "installing: ${missing[*]}"
apt-get update -q
DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
