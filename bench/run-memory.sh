#!/usr/bin/env bash
# Resident memory of the built program from run to run, as a user makes the runs: in a real X
# server (Xvfb, openbox) of each screen size, F9, about 7 s of the run, Esc, thirty times, with
# busy loops on all cores but one beside it. VmRSS is read from /proc after every run.
# Target: resident memory after the last run, and after every run before it, within 5 % of that
# after the second.
#
# Usage: run-memory.sh <velnara executable> [WIDTHxHEIGHT ...]   (default 1920x1080 3840x2160)
# Environment: RUNS (30), RUN_SECONDS (7), LOAD (busy loops; nproc - 1). Display mode 0.
set -euo pipefail

exe=$(readlink -f "$1")
shift
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1080 3840x2160)
runs=${RUNS:-30}
run_seconds=${RUN_SECONDS:-7}
load=${LOAD:-$(($(nproc) - 1))}

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
app_pid=""
load_pids=()

stop_session() {
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    done
    for pid in "$app_pid" "$wm_pid" "$xvfb_pid"; do
        [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
    done
    app_pid="" wm_pid="" xvfb_pid=""
}

cleanup() {
    stop_session
    for pid in "${load_pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "run-memory: $*" >&2
    cat "$work/velnara.log" >&2 2>/dev/null || true
    exit 1
}

source "$(dirname "$0")/../tests/e2e/x-session.sh"

rss_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$app_pid/status"; }

# Starts Xvfb, openbox and the program at one screen size; the program runs from a folder of its
# own, where it keeps its settings file.
start_session() {
    local size=$1
    start_x "${size}x24"
    cp "$exe" "$work/velnara"
    "$work/velnara" >"$work/velnara.log" 2>&1 &
    app_pid=$!
    main=$(timeout 60 xdotool search --sync --limit 1 --onlyvisible --name '^Velnara$') ||
        fail "the main window did not appear"
}

for ((i = 0; i < load; i++)); do
    (while :; do :; done) &
    load_pids+=($!)
done

echo "run-memory: $runs runs of ${run_seconds} s, $load busy loops beside"
status=0
for size in "${sizes[@]}"; do
    start_session "$size"
    rss=()
    for ((run = 1; run <= runs; run++)); do
        xdotool windowactivate --sync "$main"
        press_until F9 visible '^Execution$' || fail "run $run: F9 did not show the trial window"
        sleep "$run_seconds"
        press_until Escape gone '^Execution$' || fail "run $run: Esc did not hide the trial window"
        sleep 0.5
        rss+=("$(rss_kib)")
    done
    stop_session
    line="run-memory: $size VmRSS MiB after run"
    for run in 1 2 10 20 "$runs"; do
        [ "$run" -le "$runs" ] || continue
        line+=" $run: $(awk -v k="${rss[run - 1]}" 'BEGIN { printf "%.1f", k / 1024 }')"
    done
    # Flat from run to run: the last run, and every run before it, within 5 % of the second.
    peak=$(printf '%s\n' "${rss[@]:1}" | sort -n | tail -1)
    verdict=$(awk -v last="${rss[runs - 1]}" -v second="${rss[1]}" -v peak="$peak" 'BEGIN {
        printf "peak %.1f; last / second %.3f, peak / second %.3f (target <= 1.05): %s",
            peak / 1024, last / second,
            peak / second, peak / second <= 1.05 ? "ok" : "MISSED"
    }')
    echo "$line; $verdict"
    echo "run-memory: $size all runs (KiB): ${rss[*]}"
    [[ $verdict == *ok ]] || status=1
done
exit "$status"
