#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# GO (F11) and STOP (F12) from the keyboard of the real program: the data frames start and stop at
# the sensor, and the live readouts, bars and colour patch on the right of the main window change
# on the screen.
#   voruv_live_test.sh BIN_DIR SIM X11TOOL WORK
# shellcheck source=SCRIPTDIR/e2elib.sh
source "$(dirname "$0")/e2elib.sh"

e2e_require_tools
e2e_start_display
e2e_start_sim
e2e_start_voruv
e2e_expect_startup
sleep 0.5
e2e_screenshot "$E2E_WORK/before-go.png"

e2e_key F11
e2e_wait_for 5 "the first data frames after GO" e2e_order_count_at_least 5 3
sleep 1.5
e2e_key F12
# The loop ends at its next turn: at most the frame in flight follows STOP.
sleep 0.5
stopped=$(e2e_count_order 5)
sleep 1
after=$(e2e_count_order 5)
[ "$after" -eq "$stopped" ] || e2e_fail "data frames went on after STOP: $stopped, then $after"
# GO polls a frame every 50 ms plus the exchange: about 40 in the 2 s it ran.
[ "$stopped" -ge 10 ] || e2e_fail "only $stopped data frames in 2 s of GO"
e2e_log "GO polled $stopped data frames; none after STOP"
e2e_screenshot "$E2E_WORK/after-stop.png"

other=$(e2e_other_windows)
[ -z "$other" ] || e2e_fail "the program shows another window: $(xdotool getwindowname "$(echo "$other" | head -n 1)")"

# The live values sit in the right quarter of the window, below the header and above the
# command bar. The parameter view on the left does not change with a frame; a text cursor that
# blinks in one of its fields may.
eval "$(xdotool getwindowgeometry --shell "$WID")"
region() { "$E2E_X11" diff "$E2E_WORK/before-go.png" "$E2E_WORK/after-stop.png" "$@"; }
live=$(region $((X + WIDTH * 3 / 4)) $((Y + HEIGHT / 8)) $((WIDTH / 4)) $((HEIGHT * 3 / 4))) ||
    e2e_fail "cannot compare the screenshots"
params=$(region $((X + 10)) $((Y + HEIGHT / 4)) $((WIDTH / 5)) $((HEIGHT / 2))) ||
    e2e_fail "cannot compare the screenshots"
e2e_log "window ${WIDTH}x${HEIGHT}+${X}+${Y}: $live pixels of the live values changed, $params of the parameters"
[ "$live" -ge 2000 ] || e2e_fail "the live values look the same before GO and after STOP ($live pixels differ)"
[ "$params" -lt 100 ] || e2e_fail "the parameter view changed during GO ($params pixels differ)"

e2e_close_and_expect_exit0
echo "PASS"
