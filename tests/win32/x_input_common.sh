# Sourced by the real X input tests: zp_start_driver starts a scripted window's driver under Wine
# and waits for its ready file; zp_finish_driver waits for it to end and compares its trace.

# zp_start_driver DRIVER OUT [ARGUMENTS...]: sets pid; fails when no ready file came.
zp_start_driver() {
    local driver="$1" out="$2"
    shift 2
    command -v xdotool >/dev/null || { echo "xdotool missing"; return 1; }
    rm -rf "$out"
    mkdir -p "$out"
    wine "$driver" "Z:$out" "$@" &
    pid=$!
    for _ in $(seq 150); do
        [ -f "$out/ready" ] && return 0
        sleep 0.1
    done
    echo "the driver did not show its window"
    kill "$pid" 2>/dev/null
    return 1
}

# zp_finish_driver EXPECTED OUT: 0 when the driver ended well and traced what was expected.
zp_finish_driver() {
    wait "$pid"
    local rc=$? status=0
    if [ $rc -ne 0 ]; then
        echo "driver ended with $rc"
        status=1
    fi
    if ! diff -u "$1" "$2/trace.txt"; then
        echo "the trace differs from the headless run's"
        status=1
    fi
    return $status
}

# zp_pointer_off WINDOW: moves the X pointer beside the window (earlier tests leave it anywhere), so
# that no control of it shows a hover in a shot.
zp_pointer_off() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    if [ $((X + WIDTH + 20)) -lt 1280 ]; then
        xdotool mousemove $((X + WIDTH + 20)) $((Y + 10))
    else
        xdotool mousemove $((X + 10)) $((Y + HEIGHT + 20))
    fi
}
