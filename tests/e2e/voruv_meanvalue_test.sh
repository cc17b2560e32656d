#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The mean-value panel from the screen of the real program: TEACH MEAN VALUE starts the polling,
# three CAPTUREs, TEACH TO TABLE into row 0 with the panel's tolerances, CLOSE, STOP, then SEND to
# EEPROM: the sensor's EEPROM file holds the taught row.
#   voruv_meanvalue_test.sh BIN_DIR SIM X11TOOL WORK
# shellcheck source=SCRIPTDIR/e2elib.sh
source "$(dirname "$0")/e2elib.sh"

e2e_require_tools
e2e_start_display
eeprom=$E2E_WORK/eeprom.txt
# One steady target without noise: the mean of the captures is the frame itself.
e2e_start_sim --noise 0 --dwell 0 --eeprom "$eeprom"
e2e_start_voruv
e2e_expect_startup
eval "$(xdotool getwindowgeometry --shell "$WID")"
MAIN_X=$X MAIN_Y=$Y

click_at() { # X Y: screen position
    timeout 5 xdotool mousemove "$1" "$2" click 1 || e2e_fail "cannot click at $1,$2"
    sleep 0.3
}
TEACH_MEAN_VALUE=(1103 775)
EEPROM_TARGET=(326 775)
CAPTURE=(69 561)
TEACH_TO_TABLE=(687 379)
CLOSE=(767 573)

click_at $((MAIN_X + TEACH_MEAN_VALUE[0])) $((MAIN_Y + TEACH_MEAN_VALUE[1]))
e2e_wait_for 5 "the panel's polling" e2e_order_count_at_least 5 5
panel=$(timeout 5 xdotool search --sync --onlyvisible --name '^Teach Mean Value$' | head -n 1)
[ -n "$panel" ] || e2e_fail "no window \"Teach Mean Value\""
eval "$(xdotool getwindowgeometry --shell "$panel")"
for _ in 1 2 3; do click_at $((X + CAPTURE[0])) $((Y + CAPTURE[1])); done
click_at $((X + TEACH_TO_TABLE[0])) $((Y + TEACH_TO_TABLE[1]))
e2e_screenshot "$E2E_WORK/mean-value.png"
click_at $((X + CLOSE[0])) $((Y + CLOSE[1]))
xdotool search --onlyvisible --name '^Teach Mean Value$' >/dev/null 2>&1 && e2e_fail "CLOSE left the panel open"
polled=$(e2e_count_order 5)
sleep 0.5
[ "$(e2e_count_order 5)" -gt "$polled" ] || e2e_fail "CLOSE stopped the polling"

e2e_key F12
sleep 0.5
click_at $((MAIN_X + EEPROM_TARGET[0])) $((MAIN_Y + EEPROM_TARGET[1]))
e2e_key F9
e2e_wait_for 5 "the store to EEPROM" e2e_order_count_at_least 6 1
e2e_wait_for 5 "the EEPROM file" test -s "$eeprom"

# Row 0 is image words 16-20 (X, Y, CTO, INT, ITO); the file has a comment line first.
row=$(sed -n '18,22p' "$eeprom" | tr '\n' ' ')
read -r x y cto int ito <<<"$row"
e2e_log "row 0 at the sensor: $row"
[ "$cto" = 100 ] && [ "$ito" = 100 ] || e2e_fail "row 0 does not hold the panel's tolerances 100/100: $row"
[ "${x:-0}" -gt 0 ] && [ "${y:-0}" -gt 0 ] && [ "${int:-0}" -gt 0 ] || e2e_fail "row 0 holds no colour: $row"

e2e_close_and_expect_exit0
echo "PASS"
