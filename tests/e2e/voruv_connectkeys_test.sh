#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Keys during the TCP connect at start: the connect blocks as a call that waits for the network, so
# F11 pressed meanwhile starts nothing on a line half made (no "Server has closed connection!"); it is
# taken once the connect is over: the version is read first, then GO polls.
#   voruv_connectkeys_test.sh BIN_DIR SIM X11TOOL WORK
# shellcheck source=SCRIPTDIR/e2elib.sh
source "$(dirname "$0")/e2elib.sh"

SLOW=$(dirname "$E2E_X11")/hue3-e2e-slowconnect
HOLD_MS=2000 # how long the port holds connects back; the program's connect waits up to 5 s

e2e_require_tools
[ -x "$SLOW" ] || e2e_fail "$SLOW is not built"
e2e_start_display
e2e_start_sim

"$SLOW" "$HOLD_MS" "$SIM_PORT" >"$E2E_WORK/slow.txt" 2>"$E2E_WORK/slow.err" &
E2E_PIDS+=($!)
e2e_wait_for 5 "the slow port" grep -q '^listening on' "$E2E_WORK/slow.txt"
SLOW_PORT=$(sed -n 's/^listening on \([0-9]*\)$/\1/p' "$E2E_WORK/slow.txt")
APP_CONNECT=(--tcp "127.0.0.1:$SLOW_PORT")

e2e_start_voruv
grep -q released "$E2E_WORK/slow.txt" && e2e_fail "the connect was over before a key could be pressed"
e2e_key F11
grep -q released "$E2E_WORK/slow.txt" && e2e_fail "F11 came after the connect"
[ "$(e2e_count)" -eq 0 ] || e2e_fail "frames went out during the connect: $(e2e_orders | tr '\n' ' ')"

e2e_wait_for 10 "GO polling after the connect" e2e_order_count_at_least 5 3
[ "$(e2e_orders | head -n 1)" = 7 ] || e2e_fail "the first frame was not the version request"
if e2e_shows_other_window; then
    e2e_fail "a popup during the start-up: $(xdotool getwindowname "$(e2e_other_windows | head -n 1)")"
fi
e2e_screenshot "$E2E_WORK/polling.png"
e2e_key F12
e2e_wait_for 5 "the start-up's parameter read after STOP" e2e_order_count_at_least 3 1
sleep 0.5
e2e_shows_other_window && e2e_fail "a popup after STOP"
e2e_close_and_expect_exit0
echo "PASS"
