#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A whole calibration with the real calibration tool against the simulated sensor on a white target:
# SEND POWER (F5), STOP (F12), CALCULATE CALIBRATION FACTORS (F6), STOP, FINISH CALIBRATION (F8),
# each popup answered with Return. The sensor's EEPROM file then holds the default parameter set and
# factors that balance its channels.
#   calib_calibration_test.sh BIN_DIR SIM X11TOOL WORK
# shellcheck source=SCRIPTDIR/e2elib.sh
source "$(dirname "$0")/e2elib.sh"

EEPROM=$E2E_WORK/eeprom.txt

e2e_require_tools Hue3CalibV60
e2e_start_display
e2e_start_sim --scene 0.9,0.9,0.9 --dwell 0 --eeprom "$EEPROM"
e2e_start_program Hue3CalibV60 Hue3CalibV60.uir "Hue3-CALIB-Voruv V6.0"

# The connection check at start, nothing else.
e2e_wait_for 15 "the version read at start" e2e_count_at_least 1
sleep 0.3
[ "$(e2e_orders | tr '\n' ' ')" = "7 " ] || e2e_fail "start-up sent orders $(e2e_orders | tr '\n' ' ')"

# Polls until STOP and waits until no more frames come.
stop_polling() {
    e2e_key F12
    local last
    last=$(e2e_count)
    sleep 0.3
    while [ "$(e2e_count)" != "$last" ]; do
        last=$(e2e_count)
        sleep 0.3
    done
}

# SEND POWER with the panel's POWER: order 1, the factors read back (9), then polling (5).
e2e_key F5
e2e_answer_popup "SEND POWER" Return
e2e_wait_for 10 "data frames after SEND POWER" e2e_order_count_at_least 5 10
stop_polling
[ "$(e2e_orders | head -n 3 | tr '\n' ' ')" = "7 1 9 " ] || e2e_fail "SEND POWER sent $(e2e_orders | head -n 3)"
e2e_screenshot "$E2E_WORK/sendpower.png"

# CALCULATE: 100 frames, the factors passed, sent with order 8, then polling with them.
before=$(e2e_count_order 5)
e2e_key F6
e2e_answer_popup "CONFIRM CALCULATION!" Return
e2e_answer_popup "CALIBRATION PASSED!" Return
e2e_wait_for 10 "the factors sent after the calculation" e2e_order_count_at_least 8 1
e2e_wait_for 10 "polling with the new factors" e2e_order_count_at_least 5 $((before + 110))
e2e_screenshot "$E2E_WORK/calibrated.png"
stop_polling

# FINISH: the default set into the EEPROM, the factors, the read-back and a new connection check.
before=$(e2e_count)
e2e_key F8
e2e_answer_popup "INFO!" Return
e2e_wait_for 15 "the frames of FINISH CALIBRATION" e2e_count_at_least $((before + 36))
sleep 0.3
sent=$(e2e_orders | tail -n +$((before + 1)) | tr '\n' ' ')
expected="1 $(printf '2 %.0s' $(seq 31))6 8 9 7 "
[ "$sent" = "$expected" ] || e2e_fail "FINISH sent orders: $sent"

other=$(e2e_other_windows)
[ -z "$other" ] || e2e_fail "the program shows another window: $(xdotool getwindowname "$(echo "$other" | head -n 1)")"
e2e_close_and_expect_exit0

# The EEPROM file: the default parameter set, 31 rows of ones with group 0, then the factors, which
# bring the raw white of this sensor (0.9 reflectance at the POWER of 600 the panel starts with) to
# the SET VALUE 2000.
words=$(grep -v '^#' "$EEPROM" | tr '\n' ' ')
set -- $words
[ $# -eq 205 ] || e2e_fail "the EEPROM file holds $# words"
defaults="250 0 128 0 10 50 1 0 0 0 0 3000 3500 0 0 0 "
params=$(echo "$words" | cut -d' ' -f1-16)
[ "$params " = "$defaults" ] || e2e_fail "EEPROM parameters: $params"
rows=$(echo "$words" | cut -d' ' -f17-202)
[ "$rows " = "$(printf '1 1 1 1 1 0 %.0s' $(seq 31))" ] || e2e_fail "EEPROM teach rows: $rows"
factors=$(echo "$words" | cut -d' ' -f203-205)
e2e_log "factors in the EEPROM: $factors"
echo "$factors" | awk '{
    # Raw white counts of the simulated receiver: reflectance x channel gain x full scale x power.
    split("0.90 1.00 0.85", gain, " ");
    for (c = 1; c <= 3; c++) {
        cal = 0.9 * gain[c] * 3800 * 0.6 * $c / 1024;
        if (cal < 1995 || cal > 2005) { print "channel " c " calibrated to " cal; exit 1 }
    }
}' || e2e_fail "the factors $factors do not balance the sensor"
echo "PASS"
