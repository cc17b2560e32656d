#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the fuzz targets of tests/fuzz with clang and libFuzzer in their own build directory and runs
# each for SECONDS (default 30), two at a time, starting from the seed corpus in the repository (new
# inputs go to the build directory, never into the repository). Without a clang that has libFuzzer it
# says so and does nothing.
# Usage: tools/fuzz.sh [SECONDS] [more libFuzzer options, e.g. -runs=1000000]
# Environment: FUZZ_BUILD (default build-fuzz), FUZZ_JOBS (targets run at once, default 2),
# FUZZ_TARGETS (a subset, e.g. "tcpreceive"). The file readers' inputs are written to /dev/shm where
# the machine has it (some twenty times faster than a disk), else to TMPDIR.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
shift || true
build=$(realpath -m "${FUZZ_BUILD:-$here/build-fuzz}") # the runs work in folders of their own
jobs=${FUZZ_JOBS:-2}
targets=(parameterfile colorarrayfile startuppath addresshistory comports tcpreceive recordfile bridgeini password
    sensorlist framereader eepromfile serialreceive modbusrequest sparkplugcommand)
if [ -n "${FUZZ_TARGETS:-}" ]; then read -r -a targets <<<"$FUZZ_TARGETS"; fi
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi

cxx=$(command -v clang++ || command -v clang++-14 || true)
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if [ -z "$cxx" ] || ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
    echo "fuzz: no clang with libFuzzer found (packages clang and libclang-rt-14-dev); skipped"
    exit 0
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [ ! -f "$build/build.ninja" ]; then
    cmake -S "$here/tests/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_CXX_COMPILER="$cxx" "${launcher[@]}" >/dev/null
fi
ninja -C "$build" --quiet

mkdir -p "$build/logs"
run_one() {
    local t=$1
    shift
    mkdir -p "$build/corpus/$t"
    # Workers started by -jobs write their logs (fuzz-N.log) into the current folder.
    rm -rf "$build/logs/$t.jobs"
    mkdir -p "$build/logs/$t.jobs"
    cd "$build/logs/$t.jobs" || return 1
    if "$build/fuzz_$t" "$build/corpus/$t" "$here/tests/fuzz/corpus/$t" -max_total_time="$seconds" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/logs/$t-" "$@" \
        >"$build/logs/$t.log" 2>&1 &&
        ! grep -qs '^SUMMARY: ' "$build/logs/$t.jobs"/fuzz-*.log; then
        echo "fuzz $t: $(cat "$build/logs/$t.log" "$build/logs/$t.jobs"/fuzz-*.log 2>/dev/null |
            awk '/^stat::number_of_executed_units/ {n += $2} END {print n + 0}') inputs, clean"
    else
        echo "fuzz $t: FAILED"
        tail -n 40 "$build/logs/$t.log" "$build/logs/$t.jobs"/fuzz-*.log 2>/dev/null
        return 1
    fi
}
export -f run_one
export build here seconds
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$@"
