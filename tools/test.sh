#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds everything and runs every test headless.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
# Qt wants a private runtime directory; a headless machine (CI, a container) often has none.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d "${TMPDIR:-/tmp}/hue3-runtime.XXXXXX")   # mode 0700, as Qt asks
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT
fi
"$here/tools/bootstrap.sh" "$build"
export QT_QPA_PLATFORM=offscreen
(cd "$build" && ctest --output-on-failure --timeout 300 -j2)
# Every reader of outside input under libFuzzer for 30 seconds (skipped without clang and libFuzzer).
FUZZ_BUILD="$build-fuzz" "$here/tools/fuzz.sh" 30
