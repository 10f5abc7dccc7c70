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
# and in OUTDIR/screenshots the views changed for Linux users:
#
#   focus-at-start.png        the window as it starts: the keyboard focus is drawn at once
#   unreadable-directory.png  a directory the user cannot read: only <..>, and the title says so
#                             (as root only: drawn as the user nobody)
#   small-screen.png          800x600 at scale 1.5: the window fits with a smaller font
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

shoot() {  # NAME INPUT [ENVIRONMENT...]: a picture in $shots (default: OUTDIR)
  local name=$1 input=$2
  shift 2
  local dir=${shots:-$out}
  prepare
  rm -f "$dir/$name.png"
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen "$@" \
    KORVELIN_SCREENSHOT="$dir/$name.png" KORVELIN_SCREENSHOT_INPUT="$input" "$korvelin" 2>&1 |
    grep -v -e 'XDG_RUNTIME_DIR' -e 'does not support' -e 'do not fit' || true)
  if [ ! -s "$dir/$name.png" ]; then
    echo "screenshots: no picture for $name" >&2
    exit 1
  fi
  echo "$dir/$name.png"
}

shoot_as_nobody() {  # NAME INPUT: the same, run as the user nobody over a tree of nobody's
  local name=$1 input=$2 dir=${shots:-$out}
  prepare
  mkdir -p "$work/private/letters"
  chown -R nobody: "$work"
  chmod 000 "$work/private"
  rm -f "$dir/$name.png"
  (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$work" \
    KORVELIN_SCREENSHOT="$work/$name.png" KORVELIN_SCREENSHOT_INPUT="$input" \
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$korvelin" 2>&1 |
    grep -v -e 'XDG_RUNTIME_DIR' -e 'does not support' -e 'do not fit' || true)
  if [ ! -s "$work/$name.png" ]; then
    echo "screenshots: no picture for $name" >&2
    exit 1
  fi
  cp "$work/$name.png" "$dir/$name.png"
  echo "$dir/$name.png"
}

shoot selection-view ""
shoot result-view "click:102"
shoot enlarged-list "click:102;click:141"
shoot options-dialog "click:138"
shoot help-dialog "click:103"
shoot about-dialog "click:134"

# The views the window changed for Linux users, in OUTDIR/screenshots.
shots=$out/screenshots
mkdir -p "$shots"
shoot focus-at-start ""
if [ "$(id -u)" -eq 0 ]; then
  # Root reads every directory; the browser meets one it cannot read only as another user.
  shoot_as_nobody unreadable-directory "choose:104:3"
fi
# 800x600 at a scale of 1.5: the window takes a smaller font and fits.
shoot small-screen "" QT_SCALE_FACTOR=1.5
