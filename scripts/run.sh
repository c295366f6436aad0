#!/usr/bin/env bash
# Sets everything up, builds, prepares the bundled sample data directory and runs the main job on it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build" -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF
data="$here/build/sample-data"
rm -rf "$data"
"$here/build/bin/make-fixture" "$here/resources/sample/sample.json" "$data"
"$here/build/bin/list-data" "$data"
