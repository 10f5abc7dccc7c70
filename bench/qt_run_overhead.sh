#!/usr/bin/env bash
# What the window costs a run: the same unattended run ("korvelin KORVELIN -a") with the Qt front
# end on the offscreen platform and with the headless one, over the same tree.
#
#   bench/qt_run_overhead.sh [--runs N] [TREE]
#
# TREE defaults to /tmp/korvelin-trees/many (bench/make-trees.sh writes it; when it is missing,
# only that tree is generated). Korvelin works in OneFile mode, CRC off, in a working directory
# of its own outside the repository. Three cases:
#   - new: no stored data, so every path becomes one entry of the New list;
#   - unchanged: stored and unchanged (the front end only sees the pumps after every block);
#   - changed: the stored times of every file differ (the tree itself is not touched), so every
#     file becomes an entry of the Changed list: the most work for a front end, one list entry,
#     a selection and a repaint request per file.
# Each case runs N times (default 5) in alternating order with the file cache warm; the medians
# of the wall-clock time and of the processor time (user + system, less disturbed by other work
# on the machine) and the ratios Qt / headless are printed (target: at most 1.1).
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-$repo/build}
case "$build_dir" in /*) ;; *) build_dir=$repo/$build_dir ;; esac

runs=5
while (($# > 0)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    -*) echo "qt_run_overhead: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
tree=${1:-/tmp/korvelin-trees/many}

if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$repo" -B "$build_dir" -G Ninja >/dev/null
fi
cmake --build "$build_dir" --target korvelin korvelin-drivepath korvelin-make-tree >/dev/null
korvelin=$build_dir/app/korvelin
if ! ldd "$korvelin" | grep -q Qt6Widgets; then
  echo "qt_run_overhead: $korvelin is built without the Qt front end" >&2
  exit 2
fi

if [ ! -d "$tree" ]; then
  mkdir -p "$(dirname "$tree")"
  "$build_dir/bench/korvelin-make-tree" "$(basename "$tree")" "$(dirname "$tree")"
fi
tree=$(cd "$tree" && pwd -P)
drive=$("$build_dir/bench/korvelin-drivepath" "$tree")

work=$(mktemp -d "${TMPDIR:-/tmp}/korvelin-qt-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '[KORVELIN]\r\ncrc32=N\r\ntextout=N\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n' \
  >"$work/korvelin.ini"
write_paths() { printf 'Recursive One\r\n1\r\n%s\r\n' "$drive" >"$work/KORVELIN.PTH"; }

run_once() {  # FRONTEND: prints the wall-clock and the processor seconds (user + system) of one run
  local timing frontend_env=(-u QT_QPA_PLATFORM)
  if [ "$1" = qt ]; then frontend_env=(QT_QPA_PLATFORM=offscreen); fi
  write_paths
  timing=$({ TIMEFORMAT='%R %U %S'; time (cd "$work" && env -u DISPLAY -u WAYLAND_DISPLAY \
    "${frontend_env[@]}" "$korvelin" KORVELIN -a >/dev/null 2>>"$work/stderr.log"); } 2>&1)
  echo "$timing" | awk '{ printf "%.3f %.3f\n", $1, $2 + $3 }'
}

median() {  # COLUMN of the times read
  awk -v c="$1" '{ print $c }' | sort -g |
    awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

files=$(find "$tree" -type f | wc -l)
echo "tree: $tree ($files files), $runs runs per case"
# Warm the file cache and make the stored data; a copy with other times makes every file changed.
run_once headless >/dev/null
cp "$work/KORVELIN.ALL" "$work/unchanged.ALL"
awk -F'\t' -v OFS='\t' 'NF >= 6 && $1 != "" { $3 = ($3 == "1:02:04 AM") ? "1:02:06 AM" : "1:02:04 AM" } { print }' \
  "$work/unchanged.ALL" >"$work/changed.ALL"

for case in new unchanged changed; do
  : >"$work/qt.times"
  : >"$work/headless.times"
  for ((round = 0; round < runs; ++round)); do
    order=(qt headless)
    if ((round % 2 == 1)); then order=(headless qt); fi
    for frontend in "${order[@]}"; do
      rm -f "$work/KORVELIN.ALL" "$work/KORVELIN.TMP"
      if [ "$case" != new ]; then cp "$work/$case.ALL" "$work/KORVELIN.ALL"; fi
      run_once "$frontend" >>"$work/$frontend.times"
    done
  done
  qt=$(median 1 <"$work/qt.times")
  headless=$(median 1 <"$work/headless.times")
  qt_cpu=$(median 2 <"$work/qt.times")
  headless_cpu=$(median 2 <"$work/headless.times")
  printf '%-9s wall: headless %.3f s, Qt offscreen %.3f s, ratio %.3f;' \
    "$case" "$headless" "$qt" "$(echo "$qt / $headless" | bc -l)"
  printf ' processor: headless %.3f s, Qt %.3f s, ratio %.3f\n' \
    "$headless_cpu" "$qt_cpu" "$(echo "$qt_cpu / $headless_cpu" | bc -l)"
done
if [ -s "$work/stderr.log" ]; then
  echo "standard error of the runs:"
  sort "$work/stderr.log" | uniq -c | head -20
fi
