#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Fails when a source file of ours does not carry the licence line in its first three lines, and names
# each such file. Pictures, the README, the packages' copyright file and the fuzz corpora are not sources.
set -euo pipefail
cd "$(dirname "$0")/.."
tag='SPDX-License-Identifier: Apache-2.0'
bad=()
while IFS= read -r -d '' f; do
    head -3 "$f" | grep -q "$tag" || bad+=("$f")
done < <(find . \( -path './build*' -o -path './.git' -o -path './tests/fuzz/corpus' -o -name node_modules \) -prune -o \
             -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.js' -o -name '*.css' -o -name '*.html' -o -name '*.ui' \
             -o -name '*.svg' -o -name '*.sh' -o -name '*.cmake' -o -name 'CMakeLists.txt' -o -name '*.ini' -o -name '*.in' \
             -o -name '*.desktop' -o -name '*.1' -o -name '*.proto' -o -path './.ci/run' \) -print0 | sort -z)
if [ ${#bad[@]} -gt 0 ]; then
    printf 'no licence line (%s): %s\n' "$tag" "${bad[@]}"
    exit 1
fi
