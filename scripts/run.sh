#!/usr/bin/env bash
# Sets everything up, builds, prepares the bundled sample data directory and starts the program on
# it: File > Open with settings offers the sample's settings file, which opens its view at once;
# File > Open database walks the dialogs. "run.sh en" starts it in English.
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
data="$here/build/sample-data"
rm -rf "$data"
"$here/build/bin/make-fixture" "$here/resources/sample/sample.json" "$data"
"$here/build/bin/list-data" "$data"

# Program settings of the sample run, apart from the user's own: the language and the answers the
# open dialogs start from.
export XDG_CONFIG_HOME="$here/build/sample-config"
mkdir -p "$XDG_CONFIG_HOME/KelvoAnalyzer"
cat > "$XDG_CONFIG_HOME/KelvoAnalyzer/KelvoAnalyzer.ini" <<INI
[ApplicationInfo]
Language=$language
SavePathName=$here/build/sample-save

[StandIn]
Database=workflow/beschaffung.nsf
View=cases
AgentField=Bearbeiter
TaskField=Aufgabe
NumberField=Nummer
PredecessorsField=Vorgaenger
TypeField=Typ
JobField=Auftrag
CreatedField=Erstellt
ModifiedField=Geaendert
INI
mkdir -p "$here/build/sample-save"
export NOTESRT_DATA="$data"
# The settings File > Open with settings takes: the sample's database, view and fields.
"$here/build/bin/kelvo-import" --data "$data" --program-settings "$XDG_CONFIG_HOME/KelvoAnalyzer" \
  --db workflow/beschaffung.nsf --view cases --agent Bearbeiter --task Aufgabe --number Nummer \
  --pred Vorgaenger --type Typ --job Auftrag --created Erstellt --modified Geaendert \
  --save-settings "$here/build/sample-save/beschaffung.set" --summary
cd "$here/build"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$here/build/bin/KelvoAnalyzer"
fi
echo "No display: writing pictures of the main window and the sample's graph views instead."
QT_QPA_PLATFORM=offscreen "$here/build/bin/kelvo-snapshot" "$here/build/pictures-$language" \
  2> >(grep -v 'This plugin does not support' >&2)
