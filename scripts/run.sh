#!/usr/bin/env bash
# Sets everything up, builds, prepares the bundled sample data directory and starts the program on
# it: File > Open with settings offers the sample's settings file, which reads its view without the
# field and filter dialogs; File > Open database walks the dialogs. "run.sh en" starts it in English.
# Without a display it writes pictures of the main window instead and prints where they are.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
language=g
case "${1:-de}" in
  en|e) language=e ;;
  de|g) language=g ;;
  *) echo "usage: run.sh [de|en]" >&2; exit 2 ;;
esac
"$here/scripts/setup.sh"
"$here/scripts/build.sh" "$here/build" -DKELVO_TESTS=OFF -DKELVO_BENCH=OFF
"$here/scripts/sample-setup.sh" "$here/build/bin" "$here/build" "${1:-de}"
export XDG_CONFIG_HOME="$here/build/sample-config"
export NOTESRT_DATA="$here/build/sample-data"
cd "$here/build"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$here/build/bin/KelvoAnalyzer"
fi
echo "No display: writing pictures of the main window and the sample's graph views instead."
QT_QPA_PLATFORM=offscreen "$here/build/bin/kelvo-snapshot" "$here/build/pictures-$language" \
  2> >(grep -v 'This plugin does not support' >&2)
