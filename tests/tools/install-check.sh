#!/usr/bin/env bash
# `cmake --install` into a fresh prefix: the program, its libraries, templates, desktop entry, file
# types and icons land where the program and the desktop look for them, and the installed tools run.
# Usage: install-check.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
fail=0
need() {
  if [ ! -e "$prefix/$1" ]; then echo "missing: $1"; fail=1; fi
}
need bin/KelvoAnalyzer
need bin/kelvo-import
need bin/graphs-png
need lib/libbrellin32.so
need lib/libnotesrt.so
need lib/libplatformui.so
need share/applications/kelvoanalyzer.desktop
need share/mime/packages/kelvoanalyzer.xml
need share/icons/hicolor/scalable/apps/kelvoanalyzer.svg
need share/icons/hicolor/scalable/mimetypes/application-x-kelvo-analysis.svg
need share/icons/hicolor/scalable/mimetypes/application-x-kelvo-settings.svg
need share/kelvoanalyzer/sample/sample.json
ls "$prefix"/bin/Template/*.xlt >/dev/null 2>&1 || { echo "missing: bin/Template/*.xlt"; fail=1; }

entry="$prefix/share/applications/kelvoanalyzer.desktop"
grep -qx "Exec=\"$prefix/bin/KelvoAnalyzer\" %f" "$entry" || { echo "Exec line: $(grep ^Exec "$entry")"; fail=1; }
grep -qx "MimeType=application/x-kelvo-analysis;application/x-kelvo-settings;" "$entry" || {
  echo "MimeType line wrong"; fail=1; }
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$entry" || fail=1; fi
if command -v xmllint >/dev/null; then
  xmllint --noout "$prefix/share/mime/packages/kelvoanalyzer.xml" || fail=1
fi
grep -q 'pattern="\*.awb"' "$prefix/share/mime/packages/kelvoanalyzer.xml" || { echo "no *.awb glob"; fail=1; }
grep -q 'pattern="\*.set"' "$prefix/share/mime/packages/kelvoanalyzer.xml" || { echo "no *.set glob"; fail=1; }

# The installed programs find their libraries beside them, not in the build tree.
for program in KelvoAnalyzer kelvo-import; do
  if ldd "$prefix/bin/$program" | grep -q "not found"; then
    echo "$program: $(ldd "$prefix/bin/$program" | grep 'not found')"; fail=1
  fi
done
"$prefix/bin/kelvo-import" --help >/dev/null || { echo "installed kelvo-import does not run"; fail=1; }
exit $fail
