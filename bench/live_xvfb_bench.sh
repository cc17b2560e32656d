#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The live views of the real programs on an X server of their own, polling hue3-sensor-sim over
# TCP: for each view the CPU of the program and of the X server (their own CPU time over wall time,
# from /proc), the data frames per second against the limit of the loop, and, with perf, where the
# program's time goes. Prints figures, never pass or fail; ends with 1 only when a view cannot be
# reached at all.
#   live_xvfb_bench.sh BIN_DIR SIM X11TOOL WORK
# Settings from the environment:
#   BENCH_SECONDS       measured seconds per view (60)
#   BENCH_VIEWS         views to measure, of: xy rgb int zoom mean calib serial (all); serial is GO
#                       in the X/Y view over a pseudo-terminal paced at 19200 baud, after the same
#                       over TCP with each data answer as late as the serial exchange takes
#   BENCH_PERF_SECONDS  seconds of `perf record` per view after its measurement (0 = no profile)
# shellcheck source=../tests/e2e/e2elib.sh
source "$(dirname "$0")/../tests/e2e/e2elib.sh" "$@"

SECONDS_PER_VIEW=${BENCH_SECONDS:-60}
VIEWS=${BENCH_VIEWS:-xy rgb int zoom mean calib serial}
PERF_SECONDS=${BENCH_PERF_SECONDS:-0}
TICKS=$(getconf CLK_TCK)
# GO, the zoom view and the mean-value panel pause 50 ms after each frame; over RS-232 at 19200 baud
# a data exchange also takes its 36 + 32 bytes of 10 bits on the wire.
GO_LIMIT=20
SERIAL_BAUD=19200
SERIAL_LIMIT=$(awk -v b="$SERIAL_BAUD" 'BEGIN { printf "%.2f", 1 / (0.050 + 68 * 10 / b) }')

# Where the controls are in the main window (its layout is fixed by the form).
SOURCE_RING=(538 127)
ZOOM=(958 127)
TEACH_MEAN_VALUE=(1103 775)

now_ns() { date +%s%N; }

# user + system clock ticks of a process so far.
cpu_ticks() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
    stat=${stat##*) }
    # shellcheck disable=SC2086
    set -- $stat
    echo $((${12} + ${13}))
}

# user + system clock ticks of a process's threads so far, summed by thread name ("NAME TICKS" lines).
thread_ticks() {
    local task name stat
    for task in /proc/"$1"/task/*; do
        name=$(cat "$task/comm" 2>/dev/null) || continue
        stat=$(cat "$task/stat" 2>/dev/null) || continue
        stat=${stat##*) }
        # shellcheck disable=SC2086
        set -- $stat
        echo "${name// /_} $((${12} + ${13}))"
    done | awk '{ t[$1] += $2 } END { for (n in t) print n, t[n] }' | sort
}

# CPU time of a process's threads so far in ns, as the scheduler counts it (finer than clock ticks).
cpu_ns() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ n += $1 } END { printf "%.0f", n }'
}

percent() { awk -v n="$1" -v d="$2" 'BEGIN { printf "%.2f", (d > 0 ? 100 * n / d : 0) }'; }

click_at() {
    timeout 5 xdotool mousemove "$1" "$2" click 1 || e2e_fail "cannot click at $1,$2"
    sleep 0.3
}

# Stops the polling with F12 and waits until no more frames come.
stop_polling() {
    e2e_key F12 >/dev/null
    local last
    last=$(e2e_count_order 5)
    sleep 0.3
    while [ "$(e2e_count_order 5)" != "$last" ]; do
        last=$(e2e_count_order 5)
        sleep 0.3
    done
}

# measure VIEW: the program polls already; warms up, then one measured stretch and the profile.
measure() {
    local view=$1 xserver=${E2E_PIDS[0]}
    e2e_wait_for 10 "data frames in view $view" e2e_order_count_at_least 5 $(($(e2e_count_order 5) + 5))
    sleep 1
    local t0 a0 x0 f0 t1 a1 x1 f1
    local threads0 threads1
    t0=$(now_ns) a0=$(cpu_ticks "$APP_PID") x0=$(cpu_ticks "$xserver") f0=$(e2e_count_order 5)
    local n0 n1
    n0=$(cpu_ns "$APP_PID")
    threads0=$(thread_ticks "$APP_PID")
    sleep "$SECONDS_PER_VIEW"
    t1=$(now_ns) a1=$(cpu_ticks "$APP_PID") x1=$(cpu_ticks "$xserver") f1=$(e2e_count_order 5)
    n1=$(cpu_ns "$APP_PID")
    threads1=$(thread_ticks "$APP_PID")
    local wall_ticks fps
    wall_ticks=$(awk -v t="$((t1 - t0))" -v k="$TICKS" 'BEGIN { print t / 1e9 * k }')
    fps=$(awk -v f="$((f1 - f0))" -v t="$((t1 - t0))" 'BEGIN { printf "%.2f", f / (t / 1e9) }')
    local limit=${2:-$GO_LIMIT} ratio="-"
    [ "$limit" != "-" ] && ratio=$(awk -v f="$fps" -v l="$limit" 'BEGIN { printf "%.3f", f / l }')
    local per_frame
    per_frame=$(awk -v n="$((n1 - n0))" -v f="$((f1 - f0))" 'BEGIN { printf "%.3f", (f > 0 ? n / f / 1e6 : 0) }')
    printf '%-6s program %6s %% of a core   X server %6s %% of a core   %7s frames/s   %s of %s/s   %s ms CPU a frame   (load %s)\n' \
        "$view" "$(percent $((a1 - a0)) "$wall_ticks")" "$(percent $((x1 - x0)) "$wall_ticks")" "$fps" \
        "$ratio" "$limit" "$per_frame" "$(cut -d' ' -f1-3 /proc/loadavg)"
    # The program's share by thread: the GUI thread, and helpers such as Qt's painting pool.
    join -a 2 -e 0 -o 0,1.2,2.2 <(echo "$threads0") <(echo "$threads1") |
        awk -v w="$wall_ticks" '$3 > $2 { printf "       thread %-18s %6.2f %% of a core\n", $1, 100 * ($3 - $2) / w }'
    [ "$PERF_SECONDS" -gt 0 ] && profile "$view"
}

# Where the program's time goes while it polls: the shared objects, then the functions.
profile() {
    local data=$E2E_WORK/perf-$1.data
    if ! perf record -q -e cpu-clock -F 997 -p "$APP_PID" -o "$data" -- sleep "$PERF_SECONDS" \
        >/dev/null 2>&1; then
        echo "       (perf record failed: no profile)"
        return
    fi
    echo "       time of the program by shared object:"
    perf report -q -i "$data" --no-children --sort dso --stdio 2>/dev/null | grep '%' | head -n 8 |
        sed 's/^/         /'
    echo "       by function:"
    perf report -q -i "$data" --no-children --sort dso,sym --stdio 2>/dev/null | grep '%' | head -n 25 |
        sed 's/^/         /'
}

# select_source LETTER: opens the SOURCE ring and picks the item that starts with LETTER.
select_source() {
    click_at $((MAIN_X + SOURCE_RING[0])) $((MAIN_Y + SOURCE_RING[1]))
    timeout 5 xdotool type "$1" || e2e_fail "cannot type $1"
    timeout 5 xdotool key Return || e2e_fail "cannot press Return"
    sleep 0.3
}

voruv_views() {
    e2e_start_voruv
    e2e_expect_startup
    eval "$(xdotool getwindowgeometry --shell "$WID")"
    MAIN_X=$X MAIN_Y=$Y
    local view
    for view in $VIEWS; do
        case $view in
        xy | rgb | int)
            case $view in xy) select_source X ;; rgb) select_source R ;; int) select_source I ;; esac
            e2e_key F11 >/dev/null
            measure "$view"
            stop_polling
            ;;
        zoom)
            click_at $((MAIN_X + ZOOM[0])) $((MAIN_Y + ZOOM[1]))
            measure zoom
            stop_polling
            ;;
        mean)
            click_at $((MAIN_X + TEACH_MEAN_VALUE[0])) $((MAIN_Y + TEACH_MEAN_VALUE[1]))
            measure mean
            timeout 5 xdotool windowfocus --sync "$WID" >/dev/null 2>&1
            stop_polling
            ;;
        esac
    done
    e2e_close_and_expect_exit0 >/dev/null
}

# The calibration tool's GO over TCP asks for one frame per screen refresh (60 a second).
calib_view() {
    e2e_start_program Hue3CalibV60 Hue3CalibV60.uir "Hue3-CALIB-Voruv V6.0"
    e2e_wait_for 15 "the version read at start" e2e_count_at_least 1
    e2e_key F11 >/dev/null
    measure calib 60
    stop_polling
    e2e_close_and_expect_exit0 >/dev/null
}

# GO in the X/Y view over RS-232, and before it over TCP at the serial line's pace (every data
# answer as late as the serial exchange takes, "tcp36"): the same drawing and the same idle time a
# frame, so that the CPU a frame compares the lines alone.
serial_view() {
    local late
    late=$(awk -v b="$SERIAL_BAUD" 'BEGIN { t = 68 * 10 / b * 1000; printf "%d", (t == int(t) ? t : int(t) + 1) }')
    local line
    for line in tcp serial; do
        e2e_stop_sim
        if [ "$line" = tcp ]; then
            e2e_start_sim --delay "$late" --fault-order 5 >/dev/null
        else
            e2e_start_sim_serial "$SERIAL_BAUD" >/dev/null
        fi
        e2e_start_voruv
        e2e_expect_startup
        eval "$(xdotool getwindowgeometry --shell "$WID")"
        MAIN_X=$X MAIN_Y=$Y
        select_source X
        e2e_key F11 >/dev/null
        if [ "$line" = tcp ]; then
            measure "tcp$late" "$(awk -v l="$late" 'BEGIN { printf "%.2f", 1 / (0.050 + l / 1000) }')"
        else
            measure serial "$SERIAL_LIMIT"
        fi
        stop_polling
        e2e_close_and_expect_exit0 >/dev/null
    done
}

e2e_require_tools
e2e_require_tools Hue3CalibV60
e2e_start_display >/dev/null
e2e_start_sim >/dev/null
echo "live views on Xvfb, ${SECONDS_PER_VIEW} s each, $(nproc) cores, load at start: $(cut -d' ' -f1-3 /proc/loadavg)"
case " $VIEWS " in *" xy "* | *" rgb "* | *" int "* | *" zoom "* | *" mean "*) voruv_views ;; esac
case " $VIEWS " in *" calib "*) calib_view ;; esac
case " $VIEWS " in *" serial "*) serial_view ;; esac
