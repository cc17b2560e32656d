# SPDX-License-Identifier: Apache-2.0
# Shared steps of the end-to-end tests: an X server of their own, the simulated sensor with its
# trace, the operator program copied into a folder of its own, keys, windows and screenshots.
# Sourced by the test scripts; every wait is bounded and every child is ended on every way out.
#
# The scripts take: BIN_DIR (the programs, their resource files and logo), SIM (hue3-sensor-sim),
# X11TOOL (hue3-e2e-x11), WORK (a folder for logs and screenshots, emptied first).

set -uo pipefail

if [ $# -ne 4 ]; then
    echo "usage: $0 BIN_DIR SIM X11TOOL WORK" >&2
    exit 2
fi
E2E_BIN=$1
E2E_SIM=$2
E2E_X11=$3
E2E_WORK=$4
E2E_TRACE=$E2E_WORK/trace.txt
E2E_PIDS=()
APP_PID=
SIM_PID=
SIM_PORT=
APP_CONNECT=()
WID=

e2e_log() { echo "[$(date +%T.%N | cut -c1-12)] $*"; }

e2e_diagnose() {
    echo "--- last frames the sensor received:"
    grep '^order' "$E2E_TRACE" 2>/dev/null | tail -n 5
    for f in sim.err app.log xvfb.log; do
        [ -s "$E2E_WORK/$f" ] && { echo "--- $f:"; tail -n 20 "$E2E_WORK/$f"; }
    done
    if [ -n "${DISPLAY:-}" ] && "$E2E_X11" grab "$E2E_WORK/failure.png" 2>/dev/null; then
        echo "--- screen at the failure: $E2E_WORK/failure.png"
    fi
}

e2e_fail() {
    echo "FAIL: $*" >&2
    e2e_diagnose >&2
    exit 1
}

e2e_cleanup() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for _ in $(seq 30); do
        local alive=0
        for pid in "${E2E_PIDS[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ $alive -eq 0 ] && break
        sleep 0.1
    done
    for pid in "${E2E_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
}
trap e2e_cleanup EXIT
trap 'echo "FAIL: interrupted" >&2; exit 1' INT TERM HUP

# e2e_wait_for SECONDS WHAT COMMAND...: runs COMMAND every 50 ms until it succeeds; fails the test
# with WHAT when it has not within SECONDS.
e2e_wait_for() {
    local seconds=$1 what=$2
    shift 2
    local end=$(($(date +%s%N) + seconds * 1000000000))
    while :; do
        "$@" >/dev/null 2>&1 && return 0
        [ "$(date +%s%N)" -gt $end ] && e2e_fail "waited ${seconds} s for $what"
        sleep 0.05
    done
}

# e2e_require_tools [PROGRAM]: the tools and the program under test (Hue3-Voruv unless named).
e2e_require_tools() {
    local t
    for t in Xvfb xdotool; do
        command -v "$t" >/dev/null || e2e_fail "$t is missing (tools/bootstrap.sh installs it)"
    done
    for t in "$E2E_BIN/${1:-Hue3-Voruv}" "$E2E_SIM" "$E2E_X11"; do
        [ -x "$t" ] || e2e_fail "$t is not built"
    done
}

# An X server of our own, also on a desktop, so that the keys go to no one else's windows; 24 bits
# so that screenshots show the colours as drawn.
e2e_start_display() {
    case $E2E_WORK in "" | / | "$HOME") e2e_fail "refusing to empty $E2E_WORK" ;; esac
    rm -rf "$E2E_WORK"
    mkdir -p "$E2E_WORK" || exit 1
    # Qt wants a private runtime folder; CI as root has none.
    export XDG_RUNTIME_DIR=$E2E_WORK/runtime
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    local fdfile=$E2E_WORK/display
    : >"$fdfile"
    Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$fdfile" 2>"$E2E_WORK/xvfb.log" &
    E2E_PIDS+=($!)
    e2e_wait_for 15 "the X server" grep -q '^[0-9]' "$fdfile"
    DISPLAY=":$(head -n 1 "$fdfile")"
    export DISPLAY
    e2e_log "X server on $DISPLAY"
}

# The simulated sensor on a free loopback port; it prints "order N" for every frame it receives.
# Arguments are passed on to it (scene, EEPROM file, ...).
e2e_start_sim() {
    "$E2E_SIM" --tcp 127.0.0.1:0 --trace "$@" >"$E2E_TRACE" 2>"$E2E_WORK/sim.err" &
    SIM_PID=$!
    E2E_PIDS+=("$SIM_PID")
    e2e_wait_for 10 "the simulated sensor" grep -q 'listening on tcp' "$E2E_TRACE"
    SIM_PORT=$(sed -n 's/.*listening on tcp 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$E2E_TRACE")
    [ -n "$SIM_PORT" ] || e2e_fail "no port in: $(head -n 1 "$E2E_TRACE")"
    APP_CONNECT=(--tcp "127.0.0.1:$SIM_PORT")
    e2e_log "simulated sensor on 127.0.0.1:$SIM_PORT"
}

# e2e_start_sim_serial BAUD [ARGS...]: the simulated sensor behind a pseudo-terminal paced at BAUD,
# reached by the program as a serial device (a link in the work folder).
e2e_start_sim_serial() {
    local baud=$1 tty=$E2E_WORK/sensor-tty
    shift
    rm -f "$tty"
    "$E2E_SIM" --pty "$tty" --baud "$baud" --trace "$@" >"$E2E_TRACE" 2>"$E2E_WORK/sim.err" &
    SIM_PID=$!
    E2E_PIDS+=("$SIM_PID")
    e2e_wait_for 10 "the simulated sensor" grep -q 'listening on pty' "$E2E_TRACE"
    APP_CONNECT=(--serial "$tty")
    e2e_log "simulated sensor behind $tty at $baud baud"
}

# Ends the simulated sensor (to start another with other settings).
e2e_stop_sim() {
    kill -TERM "$SIM_PID" 2>/dev/null
    wait "$SIM_PID" 2>/dev/null
    e2e_log "simulated sensor ended"
}

# e2e_start_program PROGRAM RESOURCE TITLE: the program, copied with its resource file and logo into
# a folder of its own so that its address history stays out of the build and away from other tests,
# connected to the simulated sensor; waits for its main window, titled TITLE.
e2e_start_program() {
    local program=$1 resource=$2 title=$3
    local prog=$E2E_WORK/prog
    mkdir -p "$prog"
    cp "$E2E_BIN/$program" "$E2E_BIN/$resource" "$E2E_BIN/hue3logo.png" "$prog/" ||
        e2e_fail "cannot copy $program from $E2E_BIN"
    QT_QPA_PLATFORM=xcb "$prog/$program" "${APP_CONNECT[@]}" >"$E2E_WORK/app.log" 2>&1 &
    APP_PID=$!
    E2E_PIDS+=("$APP_PID")
    local pattern
    pattern="^$(printf '%s' "$title" | sed 's/[.[\*^$()+?{|]/\\&/g')\$"
    WID=$(timeout 20 xdotool search --sync --onlyvisible --name "$pattern" 2>/dev/null | head -n 1)
    [ -n "$WID" ] || e2e_fail "no window \"$title\" within 20 s"
    e2e_log "main window $WID"
}

e2e_start_voruv() { e2e_start_program Hue3-Voruv "Hue3-Voruv V60.uir" "Hue3-Voruv V6.0"; }

# The frame orders the sensor received so far, one a line.
e2e_orders() { grep '^order ' "$E2E_TRACE" | cut -d' ' -f2; }
e2e_count() { e2e_orders | wc -l; }
e2e_count_order() { e2e_orders | grep -cx "$1"; }
e2e_count_at_least() { [ "$(e2e_count)" -ge "$1" ]; }
e2e_order_count_at_least() { [ "$(e2e_count_order "$1")" -ge "$2" ]; }

# The connection attempt at start reads the version (order 7), then the parameters (order 3).
e2e_expect_startup() {
    e2e_wait_for 15 "the version and parameter reads at start" e2e_count_at_least 2
    local first
    first=$(e2e_orders | head -n 2 | tr '\n' ' ')
    [ "$first" = "7 3 " ] || e2e_fail "start-up sent orders $first instead of 7 3"
}

# Presses a key in the main window, as a user does after clicking into it.
e2e_key() {
    timeout 5 xdotool windowfocus --sync "$WID" || e2e_fail "cannot focus the main window"
    timeout 5 xdotool key "$1" || e2e_fail "cannot press $1"
    e2e_log "pressed $1"
}

# e2e_answer_popup TITLE KEY: waits for the program's popup titled TITLE and presses KEY in it.
e2e_answer_popup() {
    local popup
    popup=$(timeout 10 xdotool search --sync --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$popup" ] || e2e_fail "no popup \"$1\" within 10 s"
    timeout 5 xdotool windowfocus --sync "$popup" || e2e_fail "cannot focus the popup \"$1\""
    timeout 5 xdotool key "$2" || e2e_fail "cannot press $2"
    e2e_log "answered \"$1\" with $2"
}

# Windows the program shows besides the main one (an attention popup, a dialog).
e2e_other_windows() {
    xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -vx "$WID"
}
e2e_shows_other_window() { [ -n "$(e2e_other_windows)" ]; }

# The CPU time the program has used so far, in clock ticks (user and system, from /proc).
e2e_cpu_ticks() { awk '{print $14 + $15}' "/proc/$APP_PID/stat"; }
# e2e_cpu_percent TICKS0 NS0: the program's share of one core since TICKS0 (at the time NS0 in ns).
e2e_cpu_percent() {
    local ticks now
    ticks=$(e2e_cpu_ticks)
    now=$(date +%s%N)
    awk -v t="$((ticks - $1))" -v hz="$(getconf CLK_TCK)" -v ns="$((now - $2))" \
        'BEGIN { printf "%.1f", 100 * t / hz / (ns / 1e9) }'
}

e2e_screenshot() {
    "$E2E_X11" grab "$1" || e2e_fail "cannot take a screenshot"
}

# Closes the main window the way its close box does and expects the program to end with 0.
e2e_close_and_expect_exit0() {
    "$E2E_X11" close "$WID" || e2e_fail "cannot close the main window"
    for _ in $(seq 100); do
        kill -0 "$APP_PID" 2>/dev/null || break
        sleep 0.05
    done
    kill -0 "$APP_PID" 2>/dev/null && e2e_fail "the program still runs 5 s after its window was closed"
    wait "$APP_PID"
    local rc=$?
    [ $rc -eq 0 ] || e2e_fail "the program ended with $rc after its window was closed"
    e2e_log "program ended with 0"
}
