# Sourced by the Wine scripts: a 32-bit prefix in the build tree, quiet, without Mono and Gecko.
_zp_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Wine records the screen's size in the prefix when a program first opens the display, and keeps
# it: a program run without an X server (a timing program) would leave 1024x768 there, and the X
# tests' windows would then open away from where their scripts look. Without a display the programs
# run in a prefix of their own.
if [ -n "${ZP_WINEPREFIX:-}" ]; then
    export WINEPREFIX="$ZP_WINEPREFIX"
elif [ -n "${DISPLAY:-}" ]; then
    # The win32 tests run in lanes side by side, each with its X server and prefix (ZP_WINE_LANE).
    export WINEPREFIX="$_zp_root/build/wineprefix${ZP_WINE_LANE:+-lane$ZP_WINE_LANE}"
    [ "${ZP_WINE_LANE:-0}" = 0 ] && export WINEPREFIX="$_zp_root/build/wineprefix"
else
    export WINEPREFIX="$_zp_root/build/wineprefix-headless"
fi
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset _zp_root

# A processor list as taskset and /proc print it ("0-3,8"), one number a line.
zp_expand_cpus() {
    tr ',' '\n' | awk -F- 'NF { for (c = $1; c <= (NF > 1 ? $2 : $1); c++) print c }'
}
# The processes of the Wine session of prefix $1: its server and its Windows programs.
zp_wine_prefix_pids() {
    local pid
    for pid in $(pgrep -f 'wineserver|\.exe' || true); do
        { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$1" && echo "$pid"
    done
    return 0
}
