#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The program against a bad line: a sensor that trickles its data frames over TCP, one that sends a
# burst of junk before each data frame, and a serial device pulled out while GO polls. Each time GO
# ends in its time-out report within the data frame's wait limit (a pulled device says so first),
# polling stops, and the program waits for the user at well under 5 % of a core, also after the
# device has gone.
#   voruv_badline_test.sh BIN_DIR SIM X11TOOL WORK
# shellcheck source=SCRIPTDIR/e2elib.sh
source "$(dirname "$0")/e2elib.sh"

LIMIT_MS=3000 # the data frame's wait limit
CPU_PERCENT=5

e2e_require_tools
e2e_start_display

below_cpu_limit() { awk -v p="$1" -v l="$CPU_PERCENT" 'BEGIN { exit !(p < l) }'; }

# go_until_report WHAT MAX_MS [waits]: presses GO and waits for the program's report; it must come
# within MAX_MS. With "waits", GO got no frame at all meanwhile: the wait must leave the processor
# alone (frames that do arrive are drawn, which costs what live polling costs).
go_until_report() {
    local what=$1 max_ms=$2 waits=${3:-} t0 c0 ms pct
    c0=$(e2e_cpu_ticks)
    t0=$(date +%s%N)
    e2e_key F11
    e2e_wait_for 10 "the report of $what" e2e_shows_other_window
    ms=$((($(date +%s%N) - t0) / 1000000))
    pct=$(e2e_cpu_percent "$c0" "$t0")
    e2e_log "$what: reported after $ms ms, the program at $pct % of a core meanwhile"
    [ "$ms" -le "$max_ms" ] || e2e_fail "$what was reported after $ms ms (at most $max_ms)"
    if [ "$waits" = waits ]; then
        below_cpu_limit "$pct" || e2e_fail "$pct % of a core while waiting on $what"
    fi
}

# dismiss_popup WHAT [TITLE]: one popup shown (titled TITLE when given); Return closes it.
dismiss_popup() {
    local what=$1 title=${2:-} popups popup
    popups=$(e2e_other_windows | wc -l)
    [ "$popups" -eq 1 ] || e2e_fail "$popups windows at once ($what)"
    popup=$(e2e_other_windows | head -n 1)
    if [ -n "$title" ] && [ "$(xdotool getwindowname "$popup")" != "$title" ]; then
        e2e_fail "the popup of $what is titled \"$(xdotool getwindowname "$popup")\", not \"$title\""
    fi
    timeout 5 xdotool windowfocus --sync "$popup" || e2e_fail "cannot focus the report of $what"
    timeout 5 xdotool key Return || e2e_fail "cannot close the report of $what"
    e2e_wait_for 5 "the report of $what to close" bash -c "! xdotool search --onlyvisible --pid $APP_PID 2>/dev/null | grep -qx $popup"
}

# dismiss_report WHAT: one report only; Return closes it. Then the program is idle.
dismiss_report() {
    dismiss_popup "$1"
    expect_idle "$1"
}

# expect_idle WHAT: the program waits for the user: no request goes out, no report, and it uses
# (almost) no processor time.
expect_idle() {
    local what=$1 c0 t0 sent pct
    sent=$(e2e_count)
    c0=$(e2e_cpu_ticks)
    t0=$(date +%s%N)
    sleep 3
    pct=$(e2e_cpu_percent "$c0" "$t0")
    e2e_log "after $what: the program at $pct % of a core while idle"
    below_cpu_limit "$pct" || e2e_fail "$pct % of a core while idle after $what"
    [ "$(e2e_count)" -eq "$sent" ] || e2e_fail "requests went on after $what was reported"
    e2e_shows_other_window && e2e_fail "another report after $what"
}

# 1. Each data frame trickles in one byte every 150 ms: 32 bytes would take 4.8 s.
e2e_start_sim --trickle 150 --fault-order 5
e2e_start_voruv
e2e_expect_startup
go_until_report "a trickling answer" $((LIMIT_MS + 1000)) waits
dismiss_report "a trickling answer"
e2e_screenshot "$E2E_WORK/trickle.png"
e2e_close_and_expect_exit0
e2e_stop_sim

# 2. Seven junk bytes right before each data frame: too long, not data.
e2e_start_sim --junk-before 7 --fault-order 5
e2e_start_voruv
e2e_expect_startup
go_until_report "junk before the answer" 1500
dismiss_report "junk before the answer"
e2e_screenshot "$E2E_WORK/junk.png"
e2e_close_and_expect_exit0
e2e_stop_sim

# 3. The serial device goes away after 20 answers (start-up's 2 and 18 of GO), as GO's next request
# reaches it, so GO waits for an answer when the line goes: the port is closed, the loss is told once
# in a popup of its own, then GO's time-out report follows; GO again fails at once with its time-out
# report instead of waiting on a device that is not there, and sends nothing.
e2e_start_sim_serial 19200 --close-at 5:19 --hang-up
e2e_start_voruv
e2e_expect_startup
go_until_report "the pulled device" 5000
[ "$(e2e_count_order 5)" -eq 18 ] || e2e_fail "$(e2e_count_order 5) data requests before the device went"
dismiss_popup "the pulled device" "RS-232"
e2e_wait_for 5 "GO's time-out report after the loss" e2e_shows_other_window
dismiss_report "GO's time-out after the loss"
sent=$(e2e_count)
go_until_report "GO on the closed port" 1000
dismiss_report "GO on the closed port"
[ "$(e2e_count)" -eq "$sent" ] || e2e_fail "GO on the closed port sent frames"
e2e_screenshot "$E2E_WORK/pulled.png"
e2e_close_and_expect_exit0
echo "PASS"
