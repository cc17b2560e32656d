#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# SEND (F9) and GET (F10) from the keyboard of the real program against the simulated sensor, then
# the close box ends the program with 0.
#   voruv_sendget_test.sh BIN_DIR SIM X11TOOL WORK
# shellcheck source=SCRIPTDIR/e2elib.sh
source "$(dirname "$0")/e2elib.sh"

e2e_require_tools
e2e_start_display
e2e_start_sim
e2e_start_voruv
e2e_expect_startup

# F9 with RAM chosen (the start-up target): the parameter words, then the 31 teach rows, no store.
before=$(e2e_count)
e2e_key F9
e2e_wait_for 10 "the 32 frames of SEND" e2e_count_at_least $((before + 32))
sleep 0.3
sent=$(e2e_orders | tail -n +$((before + 1)) | tr '\n' ' ')
expected="1 $(printf '2 %.0s' $(seq 31))"
[ "$sent" = "$expected" ] || e2e_fail "F9 sent orders: $sent"
e2e_log "F9 sent order 1 and 31 order-2 frames"

# SEND keeps the busy state (GET dimmed) for a further 0.5 s; a key pressed then would be lost.
sleep 0.8
before=$(e2e_count)
e2e_key F10
e2e_wait_for 10 "the read of GET" e2e_count_at_least $((before + 1))
sleep 0.5
got=$(e2e_orders | tail -n +$((before + 1)) | tr '\n' ' ')
[ "$got" = "3 " ] || e2e_fail "F10 sent orders: $got instead of one order 3"
e2e_log "F10 read the parameters from RAM"

other=$(e2e_other_windows)
[ -z "$other" ] || e2e_fail "the program shows another window: $(xdotool getwindowname "$(echo "$other" | head -n 1)")"
e2e_close_and_expect_exit0
echo "PASS"
