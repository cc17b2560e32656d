#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages the build needs (only those missing), then configures and builds.
# Usage: tools/bootstrap.sh [build-dir]    (default: build)
#        HUE3_BUILD_TESTS=OFF tools/bootstrap.sh   only the programs (a packaging build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
# The build runs Qt tools (form index, test discovery); give them the private runtime directory Qt
# wants when the machine has none, so their output holds only what matters.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/hue3-runtime.XXXXXX")
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi

packages=(cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-tools-dev
          qt6-tools-dev-tools libqt6opengl6-dev libgl-dev ccache libgtest-dev libgmock-dev xvfb xauth
          xdotool libxcb1-dev   # these two: keys, windows and screenshots of the end-to-end tests
          libxcb-damage0-dev    # the start-up bench sees when a window is first drawn
          dpkg-dev file         # dpkg-shlibdeps and file: the runtime dependencies of the Debian package (cpack)
          clang libclang-rt-14-dev   # libFuzzer for the fuzz targets of tools/fuzz.sh
          clang-format          # the layout check of the sources (tools/check-format.sh)
          pkg-config libmosquitto-dev mosquitto mosquitto-clients  # hue3-bridge (found by pkg-config); the broker and mosquitto_passwd for its tests
          libmodbus-dev mbpoll  # hue3-bridge's Modbus TCP; mbpoll reads it in the tests
          libinih-dev           # hue3-bridge reads its configuration file with inih
          libsystemd-dev        # hue3-bridge tells systemd it is up and feeds its watchdog
          libmicrohttpd-dev     # hue3-bridge's HTTP endpoint (LGPL-2.1+; Qt's HTTP server module is GPL-3 only)
          prometheus chromium chromium-driver    # tests: promtool checks /metrics; headless Chromium drives the overview page
          libprotobuf-c-dev protobuf-c-compiler  # hue3-bridge's Sparkplug B payloads, generated from its schema
          lintian               # the Debian packages are checked with it in the tests
          systemd man-db        # systemd-analyze verify on the installed unit, which looks up its man page
          openssl)              # throw-away certificates for the bridge's TLS tests
# Wanted as commands, from Debian's packages where the machine has none (a Node.js of another source
# brings its own npm, which Debian's npm package would conflict with): PACKAGE:COMMAND.
commands=(nodejs:node npm:npm)  # the Sparkplug tests' npm decoder (tests/sparkplug, installed below)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
for c in "${commands[@]}"; do
    command -v "${c#*:}" >/dev/null || missing+=("${c%%:*}")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The Sparkplug tests' npm decoder, at the versions of its lock file (once): from the npm registry, or
# where it cannot be reached from the same packages' files kept in tests/sparkplug/vendor. Without it
# those tests say so (and fail on CI); the programs do not need it.
if [ "${HUE3_BUILD_TESTS:-ON}" = ON ] && [ ! -d "$here/tests/sparkplug/node_modules/sparkplug-payload" ]; then
    (cd "$here/tests/sparkplug" && npm ci --no-audit --no-fund --loglevel=error) ||
        { echo "tools/bootstrap.sh: npm ci failed; the decoder from tests/sparkplug/vendor" >&2 &&
          bash "$here/tests/sparkplug/unpack-vendored.sh"; } ||
        echo "tools/bootstrap.sh: no Sparkplug decoder: the Sparkplug tests cannot run" >&2
fi

if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DHUE3_BUILD_TESTS="${HUE3_BUILD_TESTS:-ON}" >/dev/null
fi
ninja -C "$build" --quiet 2>/dev/null || ninja -C "$build"
