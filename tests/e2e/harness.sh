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

source "$(dirname "${BASH_SOURCE[0]}")/x-session.sh"

running() { kill -0 "$app_pid" 2>/dev/null; }
ended() { ! running; }

# Starts Xvfb and openbox and exports DISPLAY.
start_display() { start_x 1280x800x24; }
