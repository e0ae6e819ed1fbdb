#!/usr/bin/env bash
# Ends the built program with the signals of a logout or shutdown (SIGTERM, SIGHUP) and of Ctrl+C
# (SIGINT), in a real X server. Each must end it as closing the main window does: exit status 0
# and the settings file written, with the bounds committed on the settings page, also while a
# run is going on.
# Usage: run-signals.sh <velnara executable>
set -euo pipefail

source "$(dirname "$0")/harness.sh"
start_display

# Starts a copy of the program in the folder $work/$1, beside the settings file text $2 (none
# when empty), and activates its main window. The settings file lies beside the executable.
start_program() {
    folder="$work/$1"
    mkdir -p "$folder"
    cp "$exe" "$folder/velnara"
    if [ -n "$2" ]; then printf '%s' "$2" >"$folder/velnara.ini"; fi
    app_log="$folder/velnara.log"
    # A shell starts its background jobs with SIGINT ignored, and the program leaves a signal
    # that was ignored at its start ignored.
    env --default-signal=HUP,INT,TERM "$folder/velnara" >"$app_log" 2>&1 &
    app_pid=$!
    main=$(timeout 60 xdotool search --sync --limit 1 --onlyvisible --name '^Velnara$') ||
        fail "$1: the main window did not appear"
    xdotool windowactivate --sync "$main"
    wait_until 50 test "$(xdotool getwindowfocus)" = "$main" || fail "$1: no focus"
}

# Commits $1 as the minimal duration: Ctrl+Tab three times to "Настройки", Tab into the value
# of the first row, the value, Tab out of the grid onto "Верно", Enter.
commit_minimal() {
    xdotool key --delay 100 ctrl+Tab ctrl+Tab ctrl+Tab Tab
    xdotool type --delay 50 "$1"
    xdotool key --delay 100 Tab Return
}

# Sends signal $1 and waits for the end; the exit status must be 0.
end_with() {
    kill -s "$1" "$app_pid"
    wait_until 200 ended || fail "SIG$1 did not end the program"
    local status=0
    wait "$app_pid" || status=$?
    app_pid=""
    [ "$status" -eq 0 ] || fail "SIG$1 ended the program with status $status"
}

# The settings file in $folder must be exactly $1.
expect_settings() {
    local text
    text=$(cat "$folder/velnara.ini" 2>/dev/null) || fail "no settings file after $2"
    [ "$text" = "$1" ] || fail "after $2 the settings file holds: $text"
}

start_program idle ""
commit_minimal 700
end_with TERM
expect_settings $'[duration]\nminimal=700\nmaximal=5000' "SIGTERM"

# The hexadecimal value is written back in decimal only by the end step.
start_program run $'; kept\n[duration]\nminimal=$2BC\nmaximal=6000\n'
commit_minimal 800
press_until F9 visible '^Execution$' || fail "F9 did not show the trial window"
end_with TERM
expect_settings $'; kept\n[duration]\nminimal=800\nmaximal=6000' "SIGTERM during a run"

for signal in HUP INT; do
    start_program "$signal" $'[duration]\nminimal=$2BC\n'
    end_with "$signal"
    expect_settings $'[duration]\nminimal=700\nmaximal=5000' "SIG$signal"
done

echo "e2e: passed"
