#!/usr/bin/env bash
# Drives the built program in a real X server with real key events: F9 starts a run, Alt+F4
# leaves it on screen, Space records fixations, Esc stops the run, Ctrl+S saves the protocol,
# Alt+F4 closes the program.
# Then checks what the program wrote: the protocol file and the settings file.
# Usage: run-e2e.sh <velnara executable>
set -euo pipefail

exe=$(readlink -f "$1")
work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""

cleanup() {
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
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
    cat "$work/velnara.log" >&2 2>/dev/null || true
    echo "e2e: the window manager said:" >&2
    cat "$work/openbox.log" >&2 2>/dev/null || true
    exit 1
}

source "$(dirname "$0")/x-session.sh"

running() { kill -0 "$app_pid" 2>/dev/null; }
ended() { ! running; }

# The program keeps its settings file beside the executable: run a copy in a folder of our own.
cp "$exe" "$work/velnara"

start_x 1280x800x24

"$work/velnara" >"$work/velnara.log" 2>&1 &
app_pid=$!

main=$(timeout 60 xdotool search --sync --limit 1 --onlyvisible --name '^Velnara$') ||
    fail "the main window did not appear"
xdotool windowactivate --sync "$main"

press_until F9 visible '^Execution$' || fail "F9 did not show the trial window (titled exactly \"Execution\")"
trial=$(xdotool search --limit 1 --onlyvisible --name '^Execution$')
xdotool windowactivate --sync "$trial"

# The window manager turns Alt+F4 into a close request; the run must stay on screen.
xdotool key alt+F4

# A trial shows its scene for 5 s, blinks for 1.5 s and waits 3 to 10 s before the occultation
# begins; in display mode 0 every trial has one. 18 s is past the start line of the first trial.
sleep 18
visible '^Execution' || fail "Alt+F4 closed the trial window"
xdotool key space
xdotool key space
press_until Escape gone '^Execution' || fail "Esc did not hide the trial window"

xdotool windowactivate --sync "$main"
press_until ctrl+s visible 'Save' || fail "Ctrl+S did not open the save dialog"
dialog=$(xdotool search --limit 1 --onlyvisible --name 'Save')
xdotool windowactivate --sync "$dialog"
xdotool type --delay 20 "$work/protocol"
xdotool key Return
wait_until 100 test -s "$work/protocol.txt" || fail "the protocol was not saved"

xdotool windowactivate --sync "$main"
press_until alt+F4 ended || fail "the program did not end"
wait "$app_pid" || fail "the program ended with status $?"
app_pid=""

# The protocol: code page 1251, CR LF after every line, a started occultation.
started=$(printf 'Покрытие началось' | iconv -f UTF-8 -t CP1251)
grep -q -F "$started" "$work/protocol.txt" || fail "the protocol has no occultation start line"
[ "$(tail -c 2 "$work/protocol.txt" | od -An -tx1 | tr -d ' ')" = "0d0a" ] ||
    fail "the protocol's last line does not end in CR LF"
if LC_ALL=C grep -q -P '(?<!\r)\n' "$work/protocol.txt"; then
    fail "the protocol has a line end without CR"
fi

# The settings file, written at the end.
[ -f "$work/velnara.ini" ] || fail "no settings file beside the program"
grep -qx '\[duration\]' "$work/velnara.ini" || fail "settings: no [duration] section"
grep -qx 'minimal=500' "$work/velnara.ini" || fail "settings: minimal is not 500"
grep -qx 'maximal=5000' "$work/velnara.ini" || fail "settings: maximal is not 5000"

echo "e2e: passed"
