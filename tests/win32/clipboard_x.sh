#!/usr/bin/env bash
# Clipboard text between two Wine processes and with the X clipboard (xclip), under the X server
# the Wine tests run in. Wine's bridge to the X clipboard runs in a process of its own and follows
# changes on either side some time later: the checks across it wait for the change to arrive.
set -uo pipefail
driver="$1"
command -v xclip >/dev/null || { echo "xclip missing"; exit 1; }
status=0
text='Gain é€ 12 dB'

# Runs the command until it prints the expected text or 20 s have passed; leaves the last output
# in $got.
wait_for() {
    local expected="$1"
    shift
    local deadline=$((SECONDS + 20))
    while :; do
        got="$("$@" 2>/dev/null)"
        [ "$got" = "$expected" ] && return 0
        [ $SECONDS -ge $deadline ] && return 1
        sleep 0.2
    done
}

wine "$driver" set "$text" || status=1
got="$(wine "$driver" get)"
[ "$got" = "$text" ] || { echo "between processes: got '$got'"; status=1; }
wait_for "$text" timeout 10 xclip -o -selection clipboard || { echo "to X: got '$got'"; status=1; }
# xclip serves the selection in the foreground until it is killed or another client takes it.
printf '%s' 'From X ö' >"${TMPDIR:-/tmp}/zp_clipboard_x.txt"
xclip -quiet -i -selection clipboard "${TMPDIR:-/tmp}/zp_clipboard_x.txt" >/dev/null 2>&1 &
xpid=$!
wait_for 'From X ö' wine "$driver" get || { echo "from X: got '$got'"; status=1; }
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
# Leave the clipboard to the next test only once the bridge has taken in that X's clipboard is
# gone: it empties the Windows clipboard then.
wait_for '' wine "$driver" get
exit $status
