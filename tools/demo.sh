#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds, starts the simulated sensor on 127.0.0.1:10001 and the operator
# program connected to it. With --calib first, the calibration tool instead, and the sensor looks at a
# white target and keeps its EEPROM in build/sim-eeprom.txt. Further arguments go to the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/tools/bootstrap.sh" "$build"
bin=$build/bin

program=Hue3-Voruv
sim_args=()
if [ "${1:-}" = "--calib" ]; then
    shift
    program=Hue3CalibV60
    sim_args=(--scene 0.9,0.9,0.9 --dwell 0 --eeprom "$build/sim-eeprom.txt")
fi

if [ ! -x "$bin/$program" ]; then
    echo "Built: $(ls "$bin" | tr '\n' ' ')"
    exit 0
fi

"$bin/hue3-sensor-sim" --tcp 127.0.0.1:10001 "${sim_args[@]}" &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
sleep 0.3
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: running under xvfb-run (nothing will be visible)."
    xvfb-run -a "$bin/$program" --tcp 127.0.0.1:10001 "$@"
else
    "$bin/$program" --tcp 127.0.0.1:10001 "$@"
fi
