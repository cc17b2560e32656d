#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Teaching from the screen of the real program: GO, the teach-table view, TEACH DATA TO into three
# rows while the simulated scene changes colour, APPLY FROM ALL, AUTO ADJUST with its zoom view ended
# by a left click on the zoom graph, then SEND. Screenshots of each step stay in WORK.
#   voruv_teach_test.sh BIN_DIR SIM X11TOOL WORK
# shellcheck source=SCRIPTDIR/e2elib.sh
source "$(dirname "$0")/e2elib.sh"

e2e_require_tools
e2e_start_display
e2e_start_sim
e2e_start_voruv
e2e_expect_startup
eval "$(xdotool getwindowgeometry --shell "$WID")"

# Where the controls are in the main window (its layout is fixed by the form).
click() {
    timeout 5 xdotool mousemove $((X + $1)) $((Y + $2)) click "${3:-1}" || e2e_fail "cannot click at $1,$2"
    sleep 0.3
}
VIEW_SWITCH=(83 96)
TEACH_DATA_TO=(346 598)
APPLY_FROM_ALL=(756 127)
AUTO_ADJUST=(864 127)
ZOOM_GRAPH=(720 400)
graph_region() { "$E2E_X11" diff "$1" "$2" $((X + 440)) $((Y + 170)) 560 550; }

click "${VIEW_SWITCH[@]}"
e2e_key F11
e2e_wait_for 5 "data frames after GO" e2e_order_count_at_least 5 5
# The scene shows each target for 3 s: three rows, three colours.
for row in 0 1 2; do
    click "${TEACH_DATA_TO[@]}"
    e2e_log "taught row $row"
    [ $row -lt 2 ] && sleep 3
done
e2e_key F12
sleep 0.5
e2e_screenshot "$E2E_WORK/taught.png"

click "${APPLY_FROM_ALL[@]}"
e2e_screenshot "$E2E_WORK/apply-from-all.png"
drawn=$(graph_region "$E2E_WORK/taught.png" "$E2E_WORK/apply-from-all.png") || e2e_fail "cannot compare"
e2e_log "APPLY FROM ALL changed $drawn pixels of the graph"
[ "$drawn" -ge 300 ] || e2e_fail "no circles appeared after APPLY FROM ALL ($drawn pixels changed)"

before=$(e2e_count_order 5)
click "${AUTO_ADJUST[@]}"
e2e_wait_for 5 "the zoom view's data frames" e2e_order_count_at_least 5 $((before + 5))
e2e_screenshot "$E2E_WORK/zoom.png"
click "${ZOOM_GRAPH[@]}"
sleep 0.5
stopped=$(e2e_count_order 5)
sleep 1
[ "$(e2e_count_order 5)" -eq "$stopped" ] || e2e_fail "the zoom view went on polling after a left click"
e2e_screenshot "$E2E_WORK/auto-adjust.png"
zoomed=$(graph_region "$E2E_WORK/apply-from-all.png" "$E2E_WORK/auto-adjust.png") || e2e_fail "cannot compare"
[ "$zoomed" -ge 1000 ] || e2e_fail "the zoom graph did not come to the front ($zoomed pixels changed)"

e2e_key F9
e2e_wait_for 5 "the taught rows at the sensor" e2e_order_count_at_least 2 31
other=$(e2e_other_windows)
[ -z "$other" ] || e2e_fail "the program shows another window: $(xdotool getwindowname "$(echo "$other" | head -n 1)")"
e2e_log "SEND carried the taught rows: $(e2e_count_order 2) row frames"

e2e_close_and_expect_exit0
echo "PASS"
