#!/usr/bin/env bash
# Writes PNG pictures of Korvelin's windows, drawn by the Qt front end on the offscreen platform
# (no display needed):
#
#   tools/screenshots.sh [OUTDIR]        (default: docs/)
#
#   selection-view.png  the main window as it starts, with a saved path list
#   result-view.png     the main window after a run that found new, deleted, changed and bad files
#   enlarged-list.png   the same, with the Changed list enlarged by a click on its label
#   options-dialog.png, help-dialog.png, about-dialog.png   the three dialogs
#
# Each picture starts from the same small tree in /tmp/korvelin-screenshots (made anew, removed
# at the end): a first unattended run stores its data, then files are added, deleted, changed and
# one is damaged (same name, date, time and size, other bytes). The program is then started with
# the developer option KORVELIN_SCREENSHOT, which delivers the input in KORVELIN_SCREENSHOT_INPUT
# and draws the window into the file.
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$repo/build}
case "$build_dir" in /*) ;; *) build_dir=$repo/$build_dir ;; esac
out=${1:-$repo/docs}
mkdir -p "$out"
out=$(cd "$out" && pwd)

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$repo" -B "$build_dir" -G Ninja -DKORVELIN_TEST_HOOKS=ON >/dev/null
fi
cmake --build "$build_dir" --target korvelin korvelin-drivepath >/dev/null
korvelin=$build_dir/app/korvelin
drivepath=$build_dir/bench/korvelin-drivepath

work=/tmp/korvelin-screenshots
trap 'rm -rf "$work"' EXIT

headless() { (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$korvelin" "$@"); }

write_file() {  # PATH SIZE SEED: a file of SIZE bytes whose content depends on SEED
  mkdir -p "$(dirname "$1")"
  head -c "$2" </dev/zero | tr '\0' "$3" >"$1"
}

prepare() {
  rm -rf "$work"
  mkdir -p "$work"
  local d=$work/documents p=$work/photos s=$work/projects
  write_file "$d/letters/bank.txt" 1800 a
  write_file "$d/letters/insurance.txt" 2400 b
  write_file "$d/tax-2023.pdf" 90000 c
  write_file "$d/tax-2024.pdf" 95000 d
  write_file "$d/recipes.odt" 12000 e
  for n in 0101 0102 0103 0104 0105 0106; do write_file "$p/holiday/img_$n.jpg" 150000 "$n"; done
  write_file "$p/family/birthday.jpg" 210000 f
  write_file "$p/family/garden.jpg" 180000 g
  write_file "$s/korvelin/notes.md" 3000 h
  write_file "$s/korvelin/plan.txt" 800 i
  touch -d '2024-03-01 10:00' "$work"/*/*/* "$work"/*/*.* 2>/dev/null || true
  printf '[KORVELIN]\r\ncrc32=Y\r\ntextout=N\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n' \
    >"$work/korvelin.ini"
  # The first run stores the data of every file.
  printf 'Recursive\r\n3\r\n%s\r\n%s\r\n%s\r\n' "$("$drivepath" "$d")" "$("$drivepath" "$p")" \
    "$("$drivepath" "$s")" >"$work/KORVELIN.PTH"
  headless KORVELIN -a >/dev/null 2>&1
  # Then the user works on the files.
  write_file "$d/tax-2025.pdf" 99000 j
  write_file "$d/letters/pension.txt" 2100 k
  write_file "$p/holiday/img_0107.jpg" 160000 l
  write_file "$p/holiday/img_0108.jpg" 160000 m
  rm "$p/holiday/img_0102.jpg" "$d/recipes.odt"
  write_file "$s/korvelin/notes.md" 3600 n
  # Damaged: same size, date and time, other bytes.
  touch -r "$p/family/garden.jpg" "$work/stamp"
  write_file "$p/family/garden.jpg" 180000 z
  touch -r "$work/stamp" "$p/family/garden.jpg"
  rm "$work/stamp"
}

shoot() {  # NAME INPUT
  prepare
  rm -f "$out/$1.png"
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
    KORVELIN_SCREENSHOT="$out/$1.png" KORVELIN_SCREENSHOT_INPUT="$2" "$korvelin" 2>&1 |
    grep -v -e 'XDG_RUNTIME_DIR' -e 'does not support' || true)
  if [ ! -s "$out/$1.png" ]; then
    echo "screenshots: no picture for $1" >&2
    exit 1
  fi
  echo "$out/$1.png"
}

shoot selection-view ""
shoot result-view "click:102"
shoot enlarged-list "click:102;click:141"
shoot options-dialog "click:138"
shoot help-dialog "click:103"
shoot about-dialog "click:134"
