#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Fails when a C++ source of ours is not as .clang-format lays it out, and names each such file.
# Usage: tools/check-format.sh [clang-format]     (tools/format.sh applies the style)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
clang_format=${1:-clang-format}
cd "$here"
command -v "$clang_format" >/dev/null || { echo "clang-format not found ($clang_format): tools/bootstrap.sh installs it"; exit 1; }
bad=()
while IFS= read -r -d '' f; do
    "$clang_format" --dry-run --Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done < <(find bench bridge calib common ctl link rte scope sim tests tools \
             \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if [ ${#bad[@]} -gt 0 ]; then
    printf 'not formatted (tools/format.sh): %s\n' "${bad[@]}"
    exit 1
fi
