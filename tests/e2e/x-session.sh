# Driving the program in a real X server; sourced by harness.sh and bench/run-memory.sh. The
# caller has a scratch folder in $work and a fail function.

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

# Starts Xvfb with one screen of $1 (WIDTHxHEIGHTxDEPTH) and openbox on it; sets DISPLAY,
# xvfb_pid and wm_pid.
start_x() {
    rm -f "$work/displayfd" "$work/wm-ready"
    mkfifo "$work/displayfd"
    Xvfb -displayfd 3 -screen 0 "$1" -nolisten tcp 3>"$work/displayfd" 2>"$work/xvfb.log" &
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
