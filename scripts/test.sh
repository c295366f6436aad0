#!/usr/bin/env bash
# Sets everything up, checks the format of the changed lines, builds the optimised tree (with the
# tests and benchmarks) that the program ships from and the tree with AddressSanitizer and
# UndefinedBehaviorSanitizer, then runs all tests in the second: both builds fail on any warning.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/format-check.sh"
"$here/scripts/build.sh" "$here/build-release" -DCMAKE_BUILD_TYPE=Release -DKELVO_BENCH=ON
"$here/scripts/build.sh" "$here/build-test" -DKELVO_SANITIZE=ON -DKELVO_BENCH=OFF
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export QT_QPA_PLATFORM=offscreen
cd "$here/build-test"
ctest --output-on-failure -j"$(nproc)"
