#!/bin/sh
# The desktop entry and the AppStream metadata pass their validators, and the metadata names the
# desktop entry by its file name, which is the reverse-DNS id.
set -eu
desktop=$1
metainfo=$2
command -v desktop-file-validate >/dev/null || { echo "desktop-file-validate is not installed"; exit 77; }
command -v appstreamcli >/dev/null || { echo "appstreamcli is not installed"; exit 77; }
report=$(desktop-file-validate "$desktop" 2>&1) || { echo "$report"; exit 1; }
[ -z "$report" ] || { echo "$report"; exit 1; }
appstreamcli validate --no-net "$metainfo" || exit 1
id=$(basename "$desktop" .desktop)
grep -q "<id>$id</id>" "$metainfo" || { echo "the metadata's id is not $id"; exit 1; }
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  { echo "the metadata does not launch $id.desktop"; exit 1; }
grep -q "<metadata_license>" "$metainfo" || { echo "no metadata licence"; exit 1; }
grep -q '^Exec=/.*/korvelin-desktop$' "$desktop" || { echo "the entry does not start the wrapper"; exit 1; }
# Docks match the window to its launcher by the window's class, the application name the Qt
# front end sets (platform/renderers/qt/QtFrontEnd.cpp).
grep -q '^StartupWMClass=korvelin$' "$desktop" || { echo "the entry names no window class korvelin"; exit 1; }
exit 0
