# What the end-to-end scripts share: a work folder, a real X server (Xvfb) with openbox as the
# window manager, waits that poll with a time limit, and the report of a failure.
# Source it after `set -euo pipefail`, with the executable as $1 of the script.

exe=$(readlink -f "$1")
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""
# Another program a script starts (a help viewer, say), ended with the rest.
viewer_pid=""
app_log="$work/velnara.log"

cleanup() {
    for pid in "$viewer_pid" "$app_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "e2e: $*" >&2
    echo "e2e: windows on ${DISPLAY:-}:" >&2
    xdotool search --name . getwindowname %@ >&2 2>/dev/null || true
    echo "e2e: the program said:" >&2
    cat "$app_log" >&2 2>/dev/null || true
    echo "e2e: the window manager said:" >&2
    cat "$work/openbox.log" >&2 2>/dev/null || true
    exit 1
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_until() {
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# A window that closes while xdotool walks the tree makes it fail with BadWindow, which reads
# like "not found": a window counts as gone only when two looks in a row miss it.
visible() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
gone() { ! visible "$1" && sleep 0.2 && ! visible "$1"; }
running() { kill -0 "$app_pid" 2>/dev/null; }
ended() { ! running; }

# Presses a key until the condition holds, again every 3 s, five times at most: a key pressed
# while the window manager is still handing over the focus can go astray.
press_until() {
    local key=$1
    shift
    for ((try = 0; try < 5; try++)); do
        xdotool key "$key"
        wait_until 30 "$@" && return 0
    done
    return 1
}

# Starts Xvfb and openbox and exports DISPLAY.
start_display() {
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
    xvfb_pid=$!
    local display
    read -r display <"$work/displayfd"
    export DISPLAY=":$display"
    unset QT_QPA_PLATFORM

    # A window mapped while the window manager is still starting can be left unmapped for good:
    # start the program only once openbox says it is up.
    openbox --startup "touch $work/wm-ready" >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_until 300 test -e "$work/wm-ready" || fail "the window manager did not start"
}
