#!/usr/bin/env bash
# Builds bzip2, libpng and FreeType for i686 Windows as static libraries from Debian's source
# packages into BUILD/deps/win32 (include/, lib/), and single-precision FFTW, the reference of the
# win32 kernel timing program. zlib comes from libz-mingw-w64-dev.
# Skips the work when the stamp names the same source versions.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$root/build/deps}"
prefix="$out/win32"
srcdir="$out/src"
triple=i686-w64-mingw32
cc="$triple-gcc-posix"
ar="$triple-ar"
jobs="$(nproc)"
packages=(bzip2 libpng1.6 freetype fftw3)

# Candidate versions of a source package, newest first.
versions_of() {
    apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}' | sort -u -r -V
}

want=""
for p in "${packages[@]}"; do
    v="$(versions_of "$p" | head -n 1)"
    [ -n "$v" ] || { echo "no source package $p (deb-src lists missing? run tools/install-deps.sh)" >&2; exit 1; }
    want+="$p=$v "
done
# Recipe revision: FreeType uses the mingw zlib (its bundled copy clashes with libz at link time);
# FFTW added.
want+="recipe=3"

if [ -f "$prefix/.stamp" ] && [ "$(cat "$prefix/.stamp")" = "$want" ]; then
    exit 0
fi

rm -rf "$srcdir" "$prefix"
mkdir -p "$srcdir" "$prefix/include" "$prefix/lib"

# Fetches a source package, falling back to older versions when the newest cannot be had.
fetch() {
    local p="$1" v
    for v in $(versions_of "$p"); do
        if (cd "$srcdir" && apt-get source -q --download-only "$p=$v" >/dev/null 2>&1 \
                && dpkg-source --no-check -x "$(ls -t ${p}_*.dsc | head -n 1)" "$p" >/dev/null); then
            echo "$p=$v"
            return 0
        fi
        rm -rf "${srcdir:?}/$p"
        echo "source $p=$v unavailable, trying an older one" >&2
    done
    echo "no source of $p could be downloaded" >&2
    return 1
}

got=""
for p in "${packages[@]}"; do
    got+="$(fetch "$p") "
done

toolchain="$root/cmake/toolchain-mingw32.cmake"
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_C_FLAGS="-O2 -msse2 -mfpmath=sse -mstackrealign"
        -DCMAKE_CROSSCOMPILING_EMULATOR= -DBUILD_SHARED_LIBS=OFF)

# bzip2: a handful of C files.
(
    cd "$srcdir/bzip2"
    objs=()
    for f in blocksort huffman crctable randtable compress decompress bzlib; do
        "$cc" -O2 -msse2 -mfpmath=sse -mstackrealign -D_FILE_OFFSET_BITS=64 -c "$f.c" -o "$f.o"
        objs+=("$f.o")
    done
    "$ar" rcs "$prefix/lib/libbz2.a" "${objs[@]}"
    cp bzlib.h "$prefix/include/"
)

# libpng against the mingw zlib.
cmake -S "$srcdir/libpng1.6" -B "$srcdir/libpng-build" "${common[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF -DPNG_TOOLS=OFF \
    -DZLIB_USE_STATIC_LIBS=ON >/dev/null
cmake --build "$srcdir/libpng-build" -j "$jobs" >/dev/null
cmake --install "$srcdir/libpng-build" >/dev/null

# FreeType without optional dependencies (fonts are plain TrueType/OpenType files), except the
# mingw zlib: with zlib disabled FreeType compiles its own copy of it, which clashes with libz.
cmake -S "$srcdir/freetype" -B "$srcdir/freetype-build" "${common[@]}" \
    -DFT_REQUIRE_ZLIB=ON -DZLIB_USE_STATIC_LIBS=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
cmake --build "$srcdir/freetype-build" -j "$jobs" >/dev/null
cmake --install "$srcdir/freetype-build" >/dev/null

# FFTW in single precision with its SSE2 codelets; its own aligned allocation (the C runtime's
# aligned malloc is not one it knows).
cmake -S "$srcdir/fftw3" -B "$srcdir/fftw3-build" "${common[@]}" \
    -DCMAKE_C_FLAGS="-O2 -msse2 -mfpmath=sse -mstackrealign -DWITH_OUR_MALLOC" \
    -DENABLE_FLOAT=ON -DENABLE_SSE=ON -DENABLE_SSE2=ON -DBUILD_TESTS=OFF -DDISABLE_FORTRAN=ON >/dev/null
cmake --build "$srcdir/fftw3-build" -j "$jobs" >/dev/null
cmake --install "$srcdir/fftw3-build" >/dev/null

echo "$want" > "$prefix/.stamp"
echo "win32 dependencies built: $got"
