# Sourced by the real X input tests: zp_start_driver starts a scripted window's driver under Wine
# and waits for its ready file; zp_finish_driver waits for it to end and compares its trace.

# zp_start_driver DRIVER OUT [ARGUMENTS...]: sets pid; fails when no ready file came.
zp_start_driver() {
    local driver="$1" out="$2"
    shift 2
    zp_need_xdotool || return 1
    zp_fresh_dir "$out"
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

# zp_clicks_end FILE: run first in a clicking job; FILE is touched when the job ends, however it
# ends (after half a second, so that the host takes in the last input), and a host started with
# --editor-until Z:FILE closes its editor then: its --editor time is only the limit. The caller
# removes FILE before it starts the job.
zp_clicks_end() {
    trap "sleep 0.5; touch '$1'" EXIT
}

# zp_host_editor CLICKS ARGUMENTS...: the host on $plugin through VST 2 with ARGUMENTS (60 s at
# most, its output in $results/host.txt), its editor closed when the clicking job CLICKS, begun
# with zp_clicks_end "$results/clicks-done", ends; then the wait for that job. Fails, saying so,
# when it found no editor window or the editor did not open.
zp_host_editor() {
    local clicks="$1"
    shift
    timeout 60 wine "$host" --vst2 "Z:$plugin" --editor-until "Z:$results/clicks-done" "$@" 2>&1 |
        tr -d '\r' >"$results/host.txt"
    wait "$clicks" || { echo "FAIL: no editor window to click in"; return 1; }
    grep -q "^editor open$" "$results/host.txt" ||
        { cat "$results/host.txt"; echo "FAIL: the editor did not open"; return 1; }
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

# The scripts' shared pieces: their results folder and "update" argument, the windows they wait for,
# and Wine's own frame around the host's window (unmanaged windows: 3 pixels each side, a caption
# 22 high).
zp_frame_left=3
zp_frame_top=22

# zp_need_xdotool: fails, saying so, when xdotool is missing.
zp_need_xdotool() {
    command -v xdotool >/dev/null || { echo "xdotool missing"; return 1; }
}

# zp_fresh_dir DIR: DIR made empty.
zp_fresh_dir() {
    rm -rf "$1"
    mkdir -p "$1"
}

# zp_x_input_start HOST PLUGIN LAYOUT RESULTS: the scripts' common start. Sets host, plugin, layout
# and results; fails, saying so, when xdotool is missing; makes the results folder empty.
zp_x_input_start() {
    host="$1"
    plugin="$2"
    layout="$3"
    results="$4"
    zp_need_xdotool || return 1
    zp_fresh_dir "$results"
}

# zp_update_flag [ARG]: prints "update" when ARG is "update" or ZP_UPDATE_GOLDEN is set (the
# shots are then written as the goldens).
zp_update_flag() {
    if [ "${1:-}" = update ] || [ -n "${ZP_UPDATE_GOLDEN:-}" ]; then
        echo update
    fi
}

# zp_window_id TITLE [SECONDS]: waits (20 s unless told) until a visible window of that exact title
# shows and prints its id; fails when none came.
zp_window_id() {
    local id
    id=$(timeout "${2:-20}" xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] || return 1
    echo "$id"
}

# zp_window_gone TITLE: waits (5 s at most) until no visible window has that exact title; fails
# when one still shows.
zp_window_gone() {
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    ! xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1
}

# zp_client_origin WINDOW: sets ox and oy to the screen point of the window's client area.
zp_client_origin() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    ox=$((X + zp_frame_left))
    oy=$((Y + zp_frame_top))
}

# zp_client_shot SHOT.png OUT.png [CONVERT OPTIONS...]: the client area of a shot of a framed window.
zp_client_shot() {
    local shot="$1" out="$2" size
    shift 2
    size=$(identify -format '%wx%h' "$shot") || return 1
    convert "$shot" -alpha off "$@" \
        -crop "$((${size%x*} - 2 * zp_frame_left))x$((${size#*x} - zp_frame_top - zp_frame_left))+${zp_frame_left}+${zp_frame_top}" \
        +repage "$out"
}

# zp_layout LAYOUT.exe OUT.txt NAMES...: the layout driver's rectangles of the named controls in
# OUT.txt (printed too); fails when one has none or the driver failed ("open:NAME" clicks the
# control, "open:NAME@X,Y" at that point from its top left, and the names after it are those of
# the window it opens).
zp_layout() {
    local driver="$1" out="$2"
    shift 2
    wine "$driver" "$@" 2>/dev/null | tr -d '\r' >"$out"
    local rc=${PIPESTATUS[0]}
    cat "$out"
    [ "$rc" = 0 ] || { echo "FAIL: the layout driver ended with $rc"; return 1; }
    local name
    for name in "$@"; do
        name="${name#open:}"
        [ "$name" = "${name#*@}" ] || name="${name%@*}"
        grep "^control $name " "$out" | grep -qv " missing$" ||
            { echo "FAIL: the layout driver found no control \"$name\""; return 1; }
    done
}

# zp_centre OUT.txt NAME: prints the middle of the named control's rectangle, "X Y" in the client
# area the layout driver measured it in.
zp_centre() {
    grep -m1 "^control $2 " "$1" | awk '{print $(NF-4) + int($(NF-2) / 2), $(NF-3) + int($(NF-1) / 2)}'
}

# zp_rect OUT.txt NAME: prints the named control's rectangle, "LEFT TOP WIDTH HEIGHT".
zp_rect() {
    grep -m1 "^control $2 " "$1" | awk '{print $(NF-4), $(NF-3), $(NF-2), $(NF-1)}'
}

# zp_same_size LAYOUT.txt HOST_LOG: fails, saying so, unless the host's editor has the size the
# layout driver measured in.
zp_same_size() {
    local size
    size=$(sed -n 's/^editor size: //p' "$1")
    grep -q "^editor size: $size$" "$2" && return 0
    echo "FAIL: the host's editor is not the layout driver's $size"
    return 1
}

# zp_shown TITLE SECONDS: waits (20 s at most) until a window of that title shows, then lets it
# paint for SECONDS.
zp_shown() {
    zp_window_id "$1" >/dev/null
    sleep "$2"
}

# zp_frame_origin WINDOW: sets fx and fy to the screen point of the window's frame (its top left).
zp_frame_origin() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$1")"
    fx=$X
    fy=$Y
}

# zp_opened_at OUT.txt TITLE: prints where the layout driver's window of that title opened, "X Y"
# of its frame from the point clicked (a menu's title is empty).
zp_opened_at() {
    awk -v title="$2" '$1 == "window" && substr($0, 8, length($0) - 7 - length($(NF-1)) - length($NF) - 2) == title {print $(NF-1), $NF; exit}' "$1"
}

# zp_press_move FROM_X FROM_Y TO_X TO_Y [STEPS]: the left button pressed at the screen point FROM
# and the pointer moved to TO in STEPS (8 unless told) moves 50 ms apart; the button stays down.
zp_press_move() {
    local from_x="$1" from_y="$2" to_x="$3" to_y="$4" steps="${5:-8}" step
    xdotool mousemove "$from_x" "$from_y"
    sleep 0.3
    xdotool mousedown 1
    for step in $(seq "$steps"); do
        sleep 0.05
        xdotool mousemove $((from_x + (to_x - from_x) * step / steps)) $((from_y + (to_y - from_y) * step / steps))
    done
}

# zp_drag FROM_X FROM_Y TO_X TO_Y [STEPS]: zp_press_move, held 0.2 s at TO, then released.
zp_drag() {
    zp_press_move "$@"
    sleep 0.2
    xdotool mouseup 1
}

# zp_visible_windows: the ids of the visible X windows, sorted (for zp_new_windows).
zp_visible_windows() {
    xdotool search --onlyvisible --name '' 2>/dev/null | sort
}

# zp_new_windows BEFORE: the ids of the visible windows that are not in BEFORE (an earlier
# zp_visible_windows), one a line; empty when none.
zp_new_windows() {
    comm -13 <(echo "$1") <(zp_visible_windows)
}

# zp_crop SHOT.png OUT.png LEFT TOP WIDTH HEIGHT: a rectangle of a shot.
zp_crop() {
    convert "$1" -alpha off -crop "${5}x${6}+${3}+${4}" +repage "$2"
}

# zp_same_pixels A.png B.png: 0 when the two images are pixel-identical.
zp_same_pixels() {
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]
}
