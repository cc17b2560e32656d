#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A recording of the real program against the simulated sensor, driven from the keyboard: the
# recorder opens in place of the main window, the file dialog "FILENAME!" takes a new file name,
# START RECORD records 3 values at 1 s with its questions answered, and the record file holds the
# header and 3 lines while the sensor received 3 recorder requests. Closing the recorder brings the
# main window back; its close box ends the program with 0.
#   voruv_recorder_test.sh BIN_DIR SIM X11TOOL WORK
# shellcheck source=SCRIPTDIR/e2elib.sh
source "$(dirname "$0")/e2elib.sh"

e2e_require_tools
e2e_start_display
e2e_start_sim
e2e_start_voruv
e2e_expect_startup
RECORD=$E2E_WORK/recorded.dat
HEADER=$(printf 'DATE\tTIME\tRED\tGREEN\tBLUE\tX s\tY i\tINT M\tTEMP\t\r')

# A visible window of the program with exactly this title.
window_named() { xdotool search --all --onlyvisible --pid "$APP_PID" --name "^$1\$" 2>/dev/null | head -n 1; }
# Waits for a window titled $1 and presses keys in it.
keys_in() {
    local title=$1 win
    shift
    e2e_wait_for 10 "a window \"$title\"" window_named "$title"
    sleep 0.3 # mapped is not yet ready for keys
    win=$(window_named "$title")
    timeout 5 xdotool windowfocus --sync "$win" || e2e_fail "cannot focus \"$title\""
    timeout 5 xdotool key --delay 50 "$@" || e2e_fail "cannot press $* in \"$title\""
    e2e_log "pressed $* in \"$title\""
}
record_lines() { [ -f "$RECORD" ] && wc -l <"$RECORD" || echo 0; }
has_lines() { [ "$(record_lines)" -eq "$1" ]; }

# RECORDER... is the last control of the main window: one step back from the first.
keys_in 'Hue3-Voruv V6\.0' shift+Tab space
e2e_wait_for 5 "the recorder" window_named Recorder
[ -z "$(xdotool search --onlyvisible --name '^Hue3-Voruv V6\.0$' 2>/dev/null)" ] ||
    e2e_fail "the main window is still shown beside the recorder"

# SELECT FILE follows the mode selector; the dialog starts in the program folder with record.dat.
keys_in Recorder Tab space
keys_in 'FILENAME!' ctrl+a
timeout 10 xdotool type --delay 20 "$RECORD" || e2e_fail "cannot type the file name"
keys_in 'FILENAME!' Return
e2e_wait_for 5 "the header in the new record file" has_lines 1
[ "$(head -n 1 "$RECORD")" = "$HEADER" ] || e2e_fail "the new file begins with: $(head -n 1 "$RECORD" | cat -A)"
e2e_log "the new record file holds the header"
e2e_screenshot "$E2E_WORK/before-record.png"

# INTERVAL stays 1 s; VALUES := 3, taken when the field is left; then START RECORD.
before=$(e2e_count_order 19)
keys_in Recorder Tab Tab ctrl+a 3 Tab space
keys_in 'ATTENTION!' Return # Are you sure, that you have selected the right file name?
sleep 0.5
keys_in 'ATTENTION!' Return # Make sure, that the file is not opened by any other program.
e2e_wait_for 10 "\"File has been saved!\"" window_named 'INFO!'
e2e_screenshot "$E2E_WORK/after-record.png"
keys_in 'INFO!' Return

requests=$(($(e2e_count_order 19) - before))
[ "$requests" -eq 3 ] || e2e_fail "$requests recorder requests for 3 values"
[ "$(record_lines)" -eq 4 ] || e2e_fail "the record file has $(record_lines) lines: $(cat -A "$RECORD")"
tail -n 3 "$RECORD" | grep -qvP '^\d\d-\d\d-\d{4}\t\d\d:\d\d:\d\d(\t\d+){7}\r$' &&
    e2e_fail "a line out of format: $(cat -A "$RECORD")"
e2e_log "3 lines recorded: $(tail -n 1 "$RECORD" | tr '\t\r' '  ')"

# The readouts of the recorder show the frames: the right part of its window changed.
eval "$(xdotool getwindowgeometry --shell "$(window_named Recorder)")"
changed=$("$E2E_X11" diff "$E2E_WORK/before-record.png" "$E2E_WORK/after-record.png" $((X + WIDTH * 3 / 5)) \
    $((Y + HEIGHT / 4)) $((WIDTH * 2 / 5)) $((HEIGHT / 2))) || e2e_fail "cannot compare the screenshots"
[ "$changed" -ge 500 ] || e2e_fail "the recorder's readouts look the same before and after ($changed pixels)"

"$E2E_X11" close "$(window_named Recorder)" || e2e_fail "cannot close the recorder"
e2e_wait_for 5 "the main window back" window_named 'Hue3-Voruv V6\.0'
e2e_close_and_expect_exit0
echo "PASS"
