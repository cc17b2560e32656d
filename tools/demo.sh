#!/usr/bin/env bash
# Installs what is missing, builds, starts the simulated sensor on 127.0.0.1:10001 and the operator
# program connected to it. Extra arguments go to Hue3-Voruv.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$here/build
"$here/tools/bootstrap.sh" "$build"
bin=$build/bin

if [ ! -x "$bin/Hue3-Voruv" ]; then
    echo "Built: $(ls "$bin" | tr '\n' ' ')"
    exit 0
fi

"$bin/hue3-sensor-sim" --tcp 127.0.0.1:10001 &
sim=$!
trap 'kill $sim 2>/dev/null || true' EXIT
sleep 0.3
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    echo "No display found: running under xvfb-run (nothing will be visible)."
    xvfb-run -a "$bin/Hue3-Voruv" --tcp 127.0.0.1:10001 "$@"
else
    "$bin/Hue3-Voruv" --tcp 127.0.0.1:10001 "$@"
fi
