#!/usr/bin/env bash
# Runs one Windows program under Wine with the project's prefix and a time-out.
# Used by CTest as the cross-compiling emulator; ZP_WINE_TIMEOUT (seconds) bounds each run.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
if [ ! -f "$WINEPREFIX/.zp-configured" ]; then
    "$(dirname "$0")/wine-setup.sh"
fi
exec timeout --kill-after=10 "${ZP_WINE_TIMEOUT:-300}" wine "$@"
