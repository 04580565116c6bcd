# Sourced by the Wine scripts: one 32-bit prefix in the build tree, quiet, without Mono and Gecko.
_zp_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export WINEPREFIX="${ZP_WINEPREFIX:-$_zp_root/build/wineprefix}"
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset _zp_root
