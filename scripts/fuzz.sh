#!/usr/bin/env bash
# The long fuzz run of the analysis-file loader: builds the fuzz target with clang++ in a folder of
# its own and mutates the committed corpus and the test data's analysis and settings files until the
# bound. New inputs collect in that folder's corpus/ and survive for the next run; with --merge, the
# ones that reach new code are added to the committed corpus (tests/model/fuzz/corpus). A crash, a
# sanitizer report or a broken round trip fails the run and leaves the input there as crash-* (or
# leak-*, timeout-*).
# Usage: fuzz.sh (--time SECONDS | --runs COUNT) [--build DIR] [--merge] [--jobs N]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage() {
    echo "usage: $0 (--time SECONDS | --runs COUNT) [--build DIR] [--merge] [--jobs N]" >&2
    exit 2
}

bound=()
build=$here/build-fuzz
merge=0
jobs=4
while [ $# -gt 0 ]; do
    case $1 in
    --time) [ $# -ge 2 ] || usage; bound=(-max_total_time="$2"); shift 2 ;;
    --runs) [ $# -ge 2 ] || usage; bound=(-runs="$2"); shift 2 ;;
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --merge) merge=1; shift ;;
    --jobs) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    *) usage ;;
    esac
done
[ ${#bound[@]} -gt 0 ] || usage

cxx=$(command -v clang++ || command -v clang++-14) || { echo "fuzz.sh: clang++ not found" >&2; exit 1; }
cmake -S "$here/tests/model/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$jobs" | tail -n 1

committed=$here/tests/model/fuzz/corpus
corpus=$build/corpus
mkdir -p "$corpus"
seeds=$(printf '%s,' "$committed"/* "$here"/tests/model/data/*.awb "$here"/tests/model/data/*.set)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
"$build/analysis_file_fuzz" "${bound[@]}" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -seed_inputs="${seeds%,}" -artifact_prefix="$build/" "$corpus"

if [ "$merge" = 1 ]; then
    "$build/analysis_file_fuzz" -merge=1 -rss_limit_mb=2048 "$committed" "$corpus"
fi
