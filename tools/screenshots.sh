#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Remakes the pictures of the README: each program's main window with live data from the simulated
# sensor, on an Xvfb display of its own, cropped to the window.
#   tools/screenshots.sh [build-dir]      (default: build; writes docs/hue3-voruv.png,
#                                          docs/hue3-voruv-separation.png, docs/hue3calibv60.png)
# Uses the end-to-end tests' steps (tests/e2e/e2elib.sh): Xvfb, xdotool, hue3-e2e-x11.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
bin=$build/bin
docs=$here/docs
mkdir -p "$docs"

# The window of WID as a PNG of its own.
grab_window() {
    local X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    "$E2E_X11" grab "$1" "$X" "$Y" "$WIDTH" "$HEIGHT" || e2e_fail "cannot grab the window"
    e2e_log "wrote $1 (${WIDTH}x${HEIGHT})"
}

# Hue3-Voruv: GO (F11) polls the sensor; the readouts, the patch and the graph then show live data.
(
    set -- "$bin" "$bin/hue3-sensor-sim" "$bin/hue3-e2e-x11" "$build/screenshots/voruv"
    # shellcheck source=../tests/e2e/e2elib.sh
    source "$here/tests/e2e/e2elib.sh"
    e2e_require_tools
    e2e_start_display
    e2e_start_sim
    e2e_start_voruv
    e2e_expect_startup
    e2e_key F11
    e2e_wait_for 10 "data frames after GO" e2e_order_count_at_least 5 20
    sleep 1
    grab_window "$docs/hue3-voruv.png"
    e2e_key F12
) || exit 1

# Hue3-Voruv's SEPARATION list: the shipped rows of the simulated sensor and four more, some too close
# to them, MAXCOL-No. 8; the list in the teach view after GO, the circles drawn, the first pair chosen.
(
    set -- "$bin" "$bin/hue3-sensor-sim" "$bin/hue3-e2e-x11" "$build/screenshots/separation"
    # shellcheck source=../tests/e2e/e2elib.sh
    source "$here/tests/e2e/e2elib.sh"
    e2e_require_tools
    e2e_start_display
    e2e_start_sim --dwell 0
    set_file=$E2E_WORK/separation.dat
    "$bin/hue3ctl" "${APP_CONNECT[@]}" get "$set_file" || e2e_fail "cannot read the sensor's set"
    # Line 7 is MAXCOL-No.; word c of row r is on line 17 + 6 r + c.
    awk 'BEGIN {
        v[7] = 8
        split("3060 720 60 760 100 4 800 2560 40 1300 100 5 560 960 80 760 150 6 2000 1700 40 1150 100 7", w, " ")
        for (i = 1; i <= 24; i++) v[17 + 24 + i - 1] = w[i]
    }
    { printf "%10d\r\n", (NR in v) ? v[NR] : $1 + 0 }' "$set_file" >"$set_file.new" && mv "$set_file.new" "$set_file"
    "$bin/hue3ctl" "${APP_CONNECT[@]}" send "$set_file" || e2e_fail "cannot send the set"
    sent=$(e2e_count)
    e2e_start_voruv
    # The program's start: the version, then the set it shows.
    e2e_wait_for 15 "the start-up exchanges" e2e_count_at_least $((sent + 2))
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    click() {
        timeout 5 xdotool mousemove $((X + $1)) $((Y + $2)) click 1 || e2e_fail "cannot click at $1,$2"
        sleep 0.3
    }
    click 83 96   # the view switch: the teach view
    click 216 96  # SEPARATION
    e2e_key F11
    e2e_wait_for 10 "data frames after GO" e2e_order_count_at_least 5 20
    sleep 2       # the noise of 100 frames in SIGNAL QUALITY
    e2e_key F12
    click 756 127 # APPLY FROM ALL: the circles
    click 60 208  # the first pair, marked on the graph
    sleep 0.5
    grab_window "$docs/hue3-voruv-separation.png"
) || exit 1

# Hue3CalibV60: SEND POWER (F5) sends the power and polls; raw and calibrated data then show.
(
    set -- "$bin" "$bin/hue3-sensor-sim" "$bin/hue3-e2e-x11" "$build/screenshots/calib"
    # shellcheck source=../tests/e2e/e2elib.sh
    source "$here/tests/e2e/e2elib.sh"
    e2e_require_tools Hue3CalibV60
    e2e_start_display
    e2e_start_sim --scene 0.9,0.9,0.9 --dwell 0
    e2e_start_program Hue3CalibV60 Hue3CalibV60.uir "Hue3-CALIB-Voruv V6.0"
    e2e_wait_for 15 "the version read at start" e2e_count_at_least 1
    e2e_key F5
    e2e_answer_popup "SEND POWER" Return
    e2e_wait_for 10 "data frames after SEND POWER" e2e_order_count_at_least 5 20
    sleep 1
    grab_window "$docs/hue3calibv60.png"
    e2e_key F12
) || exit 1
