#!/usr/bin/env bash
# Drives the built program in a real X server with real key events: Ctrl+Tab goes to the help
# page, which opens the help in the desktop's viewer and comes back, F9 starts a run, Alt+F4
# leaves it on screen, Space records fixations, Esc stops the run, Ctrl+S saves the protocol,
# Alt+F4 closes the program.
# Then checks what the program wrote: the protocol file and the settings file.
# Usage: run-e2e.sh <velnara executable>
set -euo pipefail

source "$(dirname "$0")/harness.sh"
help_project="$(dirname "$(readlink -f "$0")")/../../help/velnara.hhp"

# The program keeps its settings file beside the executable: run a copy in a folder of our own,
# with the help file beside it.
cp "$exe" "$work/velnara"
cp "$(dirname "$exe")/velnara.chm" "$work/velnara.chm"

# The desktop's open action (xdg-open, as no desktop session runs here) opens the help with the
# viewer that install-deps brings, whatever the user's own settings choose; the viewer writes its
# settings here, not into the user's home.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME"
printf '[Default Applications]\napplication/vnd.ms-htmlhelp=xchm.desktop\n' \
    >"$XDG_CONFIG_HOME/mimeapps.list"

start_display

"$work/velnara" >"$work/velnara.log" 2>&1 &
app_pid=$!

main=$(timeout 60 xdotool search --sync --limit 1 --onlyvisible --name '^Velnara$') ||
    fail "the main window did not appear"
xdotool windowactivate --sync "$main"

# What the main window shows, as a checksum of its picture.
picture() {
    xdotool windowactivate --sync "$main" &&
        scrot --overwrite --focused "$work/main.png" &&
        md5sum <"$work/main.png"
}
# The picture once two looks in a row agree: the window has finished painting.
settled_picture() {
    local last now try
    last=$(picture)
    for ((try = 0; try < 20; try++)); do
        sleep 0.2
        now=$(picture)
        [ "$now" = "$last" ] && echo "$now" && return 0
        last=$now
    done
    return 1
}
shows() { [ "$(picture)" = "$1" ]; }
# The window whose title holds the help's title. The name is read as the desktop shows it: in the
# C locale a viewer's plain window name may lack what ASCII cannot spell.
help_window() {
    local id
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
        if xdotool getwindowname "$id" 2>/dev/null | grep -qF "$help_title"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

# Help: from the page "Настройки" on through "О программе" to "Помощь". The viewer opens the help
# file in a window of its own, and the main window goes back to the working page chosen last.
first_page=$(settled_picture) || fail "the main window did not settle"
xdotool key ctrl+Tab ctrl+Tab ctrl+Tab
settings_page=$(settled_picture) || fail "the page \"Настройки\" did not settle"
[ "$settings_page" != "$first_page" ] || fail "Ctrl+Tab did not change the page"
help_title=$(sed -n 's/^Title=//p' "$help_project" | tr -d '\r')
xdotool key ctrl+Tab ctrl+Tab
viewer=$(wait_until 300 help_window) ||
    fail "no window titled \"$help_title\" appeared for the help"
viewer_pid=$(xdotool getwindowpid "$viewer" 2>/dev/null || true)
wait_until 50 shows "$settings_page" ||
    fail "the main window is not back on the page \"Настройки\" after the help"
[ -z "$viewer_pid" ] || kill "$viewer_pid"
viewer_pid=""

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
