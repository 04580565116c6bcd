#!/usr/bin/env bash
# Clipboard text between two Wine processes and with the X clipboard (xclip), under the X server
# the Wine tests run in.
set -uo pipefail
driver="$1"
command -v xclip >/dev/null || { echo "xclip missing"; exit 1; }
status=0
text='Gain é€ 12 dB'
wine "$driver" set "$text" || status=1
got="$(wine "$driver" get)"
[ "$got" = "$text" ] || { echo "between processes: got '$got'"; status=1; }
got="$(timeout 10 xclip -o -selection clipboard)"
[ "$got" = "$text" ] || { echo "to X: got '$got'"; status=1; }
# xclip serves the selection in the foreground until it is killed.
printf '%s' 'From X ö' >"${TMPDIR:-/tmp}/zp_clipboard_x.txt"
xclip -quiet -i -selection clipboard "${TMPDIR:-/tmp}/zp_clipboard_x.txt" >/dev/null 2>&1 &
xpid=$!
sleep 0.5
got="$(wine "$driver" get)"
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
[ "$got" = 'From X ö' ] || { echo "from X: got '$got'"; status=1; }
exit $status
