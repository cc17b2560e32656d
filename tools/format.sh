#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Lays out every C++ source of ours as .clang-format says.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
find bench bridge calib common ctl link rte scope sim tests tools \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 "${1:-clang-format}" -i
