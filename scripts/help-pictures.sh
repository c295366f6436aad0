#!/usr/bin/env bash
# Draws the pictures of the handbook (resources/help/{de,en}/pictures) with the program itself: the
# sample is set up in each language and kelvo-snapshot draws the main window, the sample's views and
# the dialogs the handbook shows.
# Usage: help-pictures.sh [BUILD_DIR]   (default: build; it must hold kelvo-snapshot and the tools)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each picture below 150 KB: a palette of 256 colours keeps the window's flat colours and text sharp.
shrink() {
  if command -v convert >/dev/null; then
    convert "$1" -strip -colors 256 "PNG8:$2"
  else
    cp "$1" "$2"
  fi
}

for language in de en; do
  out="$work/$language"
  "$here/scripts/sample-setup.sh" "$build/bin" "$out" "$language" >/dev/null
  (
    export XDG_CONFIG_HOME="$out/sample-config"
    export NOTESRT_DATA="$out/sample-data"
    cd "$out"
    QT_QPA_PLATFORM=offscreen "$build/bin/kelvo-snapshot" "$out/pictures" --dialogs >/dev/null \
      2> >(grep -v 'This plugin does not support' >&2)
  )
  target="$here/resources/help/$language/pictures"
  mkdir -p "$target"
  shrink "$out/pictures/main-window.png" "$target/main-window.png"
  shrink "$out/pictures/main-window-opened.png" "$target/main-window-opened.png"
  shrink "$out/pictures/view-mnuViewWorkstepAgent.png" "$target/view-sequence.png"
  shrink "$out/pictures/view-mnuViewSingleAgent.png" "$target/view-interaction.png"
  shrink "$out/pictures/view-mnuViewOneAgent.png" "$target/view-centre.png"
  for dialog in about database filter view-title settings; do
    shrink "$out/pictures/dialog-$dialog.png" "$target/dialog-$dialog.png"
  done
  ls -l "$target"
done
