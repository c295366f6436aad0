#!/usr/bin/env bash
# Prepares the bundled sample below OUT: its data directory (OUT/sample-data), program settings of
# their own (OUT/sample-config, language de or en) and the settings file the sample opens with
# (OUT/sample-save/beschaffung.set). BIN is the folder of the built tools.
# Usage: sample-setup.sh BIN OUT [de|en]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$1
out=$2
language=g
case "${3:-de}" in
  en|e) language=e ;;
  de|g) language=g ;;
  *) echo "usage: sample-setup.sh BIN OUT [de|en]" >&2; exit 2 ;;
esac
data="$out/sample-data"
config="$out/sample-config"
save="$out/sample-save"
rm -rf "$data"
mkdir -p "$out"
"$bin/make-fixture" "$here/resources/sample/sample.json" "$data"
"$bin/list-data" "$data"

# Program settings of the sample run, apart from the user's own: the language and the answers the
# open dialogs start from.
mkdir -p "$config/KelvoAnalyzer" "$save"
cat > "$config/KelvoAnalyzer/KelvoAnalyzer.ini" <<INI
[ApplicationInfo]
Language=$language
SavePathName=$save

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
# The settings File > Open with settings takes: the sample's database, view and fields, and the
# agent-name filter the import used, so the file opens the sample's view without asking.
"$bin/kelvo-import" --data "$data" --program-settings "$config/KelvoAnalyzer" \
  --db workflow/beschaffung.nsf --view cases --agent Bearbeiter --task Aufgabe --number Nummer \
  --pred Vorgaenger --type Typ --job Auftrag --created Erstellt --modified Geaendert \
  --save-settings "$save/beschaffung.set" --summary
