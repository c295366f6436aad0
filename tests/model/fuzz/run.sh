#!/usr/bin/env bash
# Builds the analysis-file fuzz target with clang++ and runs it for a bounded time on a corpus seeded
# with the test data's analysis and settings files. A crash, a sanitizer report or a broken round
# trip fails the run; the input that did it is left in BUILD_DIR as crash-* (or leak-*, timeout-*).
# Usage: run.sh BUILD_DIR SEED_DIR [SECONDS] [CLANGXX]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
seeds=$2
seconds=${3:-20}
cxx=${4:-clang++}

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j4 | tail -n 1

# New inputs collect in the build folder; the seeds stay as they are.
corpus=$build/corpus
mkdir -p "$corpus"
cp "$seeds"/*.awb "$seeds"/*.set "$corpus"/
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
"$build/analysis_file_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$build/" "$corpus"
