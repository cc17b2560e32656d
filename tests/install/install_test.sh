#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# cmake --install into a temporary prefix: every file in its usual place, and the installed programs
# start from there: they answer --version, find their resource files under share/hue3 (the bridge its
# overview page under share/hue3/www), talk to the
# installed simulated sensor, and keep their configuration in the user's data directory, never
# beside the executables.
#   install_test.sh BUILD_DIR WORK
set -uo pipefail
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
sim_pid=
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cmake --install "$build" --prefix "$prefix" >"$work/install.log" || fail "cmake --install: $(tail -n 5 "$work/install.log")"

for f in bin/Hue3-Voruv bin/Hue3CalibV60 bin/hue3ctl bin/hue3-sensor-sim bin/hue3-bridge \
    lib/systemd/system/hue3-bridge@.service share/doc/hue3/hue3-bridge.example.ini \
    "share/hue3/Hue3-Voruv V60.uir" share/hue3/Hue3CalibV60.uir share/hue3/hue3logo.png \
    share/applications/hue3-voruv.desktop share/applications/hue3calibv60.desktop \
    share/icons/hicolor/scalable/apps/hue3-voruv.svg share/icons/hicolor/scalable/apps/hue3calibv60.svg \
    share/hue3/www/index.html share/hue3/www/overview.css share/hue3/www/overview.js; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# Each menu entry starts an installed program and names an installed icon.
for entry in hue3-voruv:Hue3-Voruv hue3calibv60:Hue3CalibV60; do
    desktop=$prefix/share/applications/${entry%%:*}.desktop
    grep -qx "Exec=${entry#*:}" "$desktop" || fail "$desktop does not start ${entry#*:}"
    grep -qx "Icon=${entry%%:*}" "$desktop" || fail "$desktop does not name its icon"
done

# The service unit starts the program installed with it, wherever the prefix was.
unit=$prefix/lib/systemd/system/hue3-bridge@.service
grep -Fqx "ExecStart=$prefix/bin/hue3-bridge --config /etc/hue3/%i.ini" "$unit" ||
    fail "the unit does not start $prefix/bin/hue3-bridge: $(grep '^ExecStart=' "$unit")"
grep -Fqx "ExecStartPre=$prefix/bin/hue3-bridge --config /etc/hue3/%i.ini --check-config" "$unit" ||
    fail "the unit does not check its configuration with $prefix/bin/hue3-bridge: $(grep '^ExecStartPre=' "$unit")"
grep -q '@[A-Z_]*@' "$unit" && fail "the unit holds an unfilled placeholder: $(grep '@[A-Z_]*@' "$unit")"
[ "$("$prefix/bin/Hue3-Voruv" --version)" = "Hue3-Voruv V6.0" ] || fail "Hue3-Voruv --version"
"$prefix/bin/Hue3CalibV60" --version | grep -q . || fail "Hue3CalibV60 --version"
"$prefix/bin/hue3-bridge" --config "$prefix/share/doc/hue3/hue3-bridge.example.ini" --check-config >/dev/null ||
    fail "the example configuration of hue3-bridge is refused"

export HOME=$work/home XDG_DATA_HOME=$work/data QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"
"$prefix/bin/Hue3-Voruv" --help | grep -q "Here: $XDG_DATA_HOME/Hue3-Voruv\$" ||
    fail "the installed copy does not keep its files in the user's data directory: $("$prefix/bin/Hue3-Voruv" --help | tail -n 1)"

"$prefix/bin/hue3-sensor-sim" --tcp 127.0.0.1:0 --trace >"$work/trace.txt" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 50); do
    grep -q 'listening on tcp' "$work/trace.txt" && break
    sleep 0.1
done
port=$(sed -n 's/.*listening on tcp 127\.0\.0\.1:\([0-9][0-9]*\).*/\1/p' "$work/trace.txt")
[ -n "$port" ] || fail "the installed simulated sensor does not listen: $(cat "$work/sim.err")"

# A program that found its panels runs until it is ended; one that did not ends at once with -1.
for program in Hue3-Voruv Hue3CalibV60; do
    timeout 4 "$prefix/bin/$program" --tcp "127.0.0.1:$port" >"$work/$program.log" 2>&1
    rc=$?
    [ $rc -eq 124 ] || fail "$program ended with $rc instead of running: $(tail -n 3 "$work/$program.log")"
done
[ "$(grep -c '^order 7$' "$work/trace.txt")" -ge 2 ] || fail "the programs did not check the connection"
# The command line needs no display and no resource file.
[ "$(env -u QT_QPA_PLATFORM "$prefix/bin/hue3ctl" --tcp "127.0.0.1:$port" version)" = "Hue3-Voruv SIM V6.0" ] ||
    fail "the installed hue3ctl does not reach the sensor"
# COM port numbers: an installed copy reads comports.ini from the user's configuration folder
# (then /etc/hue3), not from the folder of its executables.
"$prefix/bin/hue3-sensor-sim" --pty "$work/tty" >"$work/pty.txt" 2>&1 &
pty_pid=$!
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null; kill "$pty_pid" 2>/dev/null' EXIT
for _ in $(seq 50); do
    grep -q 'listening on' "$work/pty.txt" && break
    sleep 0.1
done
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/hue3"
echo "7=$work/tty" >"$XDG_CONFIG_HOME/hue3/comports.ini"
[ "$(env -u QT_QPA_PLATFORM "$prefix/bin/hue3ctl" --serial 7 version 2>&1)" = "Hue3-Voruv SIM V6.0" ] ||
    fail "the installed hue3ctl does not take COM7 from $XDG_CONFIG_HOME/hue3/comports.ini"
"$prefix/bin/hue3ctl" --help | grep -Fq "$XDG_CONFIG_HOME/hue3/comports.ini, then /etc/hue3/comports.ini" ||
    fail "hue3ctl --help does not name where it reads comports.ini"
# The installed bridge serves the installed page, not the source tree's (a port taken: another try).
for _ in 1 2 3 4 5; do
    base=$((20000 + RANDOM % 20000))
    printf '[modbus]\nport = %d\n[http]\nport = %d\n[sensor s]\ntcp = 127.0.0.1:%d\n' "$base" "$((base + 1))" "$port" \
        >"$work/bridge.ini"
    timeout -s INT 2 "$prefix/bin/hue3-bridge" --config "$work/bridge.ini" >"$work/bridge.log" 2>&1
    grep -q 'cannot listen' "$work/bridge.log" || break
done
grep -Fq "page from $prefix/share/hue3/www" "$work/bridge.log" ||
    fail "the installed bridge does not serve the installed page: $(grep -e http -e hue3-bridge: "$work/bridge.log" | tail -n 2)"
extra=$(ls -A "$prefix/bin" | grep -vx -e Hue3-Voruv -e Hue3CalibV60 -e hue3ctl -e hue3-sensor-sim -e hue3-bridge)
[ -z "$extra" ] || fail "files written beside the installed programs: $extra"
echo "installed into $prefix and started"
