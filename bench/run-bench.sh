#!/usr/bin/env bash
# Whole-run benchmarks: Korvelin against the read limit and against the tools a user would pick.
#
#   bench/run-bench.sh [--runs N] [--trees "big many mixed"] [DIR]
#   bench/run-bench.sh scale [--runs N] [DIR]
#   bench/run-bench.sh cold [--runs N] [--trees "..."] [DIR]     (root: drops the page cache)
#   bench/run-bench.sh single [--runs N] [--trees "..."] [--baseline COMMIT] [DIR]
#
# DIR holds the trees written by bench/make-trees.sh (default /tmp/korvelin-trees). For each
# tree, with the file cache warm, every command runs N times (default 5) in alternating rounds
# (the order rotates from round to round) and the median counts:
#   - the read limit (korvelin-read-limit over the file list, and over its own listing),
#   - the all-core read loop (korvelin-read-loop: one reader per usable processor over the file
#     list and over its own listing, and 64 readers over its own listing),
#   - the bare walk (korvelin-bare-walk: list, stat and read),
#   - Korvelin unattended ("korvelin -a"), first run (no stored data) and second run (stored
#     and unchanged), in both storage modes (EveryPath, OneFile), CRC on and off,
#   - rhash --crc32 -r, hashdeep -r -c md5 with one thread and with one per core, and cksum
#     over the files of "big".
# The cold mode drops the page cache (echo 3 > /proc/sys/vm/drop_caches) before every command
# and runs, per tree, the all-core read loop with its own listing at several reader counts,
# hashdeep -c md5 -r -j$(nproc) and a later Korvelin OneFile run with CRC on; on a virtual
# machine the host's cache may still serve, hence the read loop in every round. The single mode
# runs everything on one processor (taskset -c 0): a later OneFile run with CRC on of this build
# against the same run of the single-thread program at the baseline commit, interleaved.
# The scale mode runs Korvelin in OneFile mode over the "scale" tree (make-trees.sh scale DIR)
# and reports the peak memory of its first and second run (/usr/bin/time -v), beside the read
# limit, the all-core read loop over the file list and over its own listing, and a first and
# second run in EveryPath mode; the share of the read loop each run reaches (the loop's time
# over the run's, in the same rounds) is printed.
#
# Results go to bench/results.md (between the generated markers; the notes around them stay)
# and the raw timings to DIR/bench-out/. Korvelin runs in DIR/work-every and DIR/work-one,
# its working directories, with its own korvelin.ini and KORVELIN.PTH.
set -euo pipefail
export LC_ALL=C

repo=$(cd "$(dirname "$0")/.." && pwd)

mode=trees
runs=5
trees=(big many mixed)
baseline=5872520
case "${1:-}" in
  scale) mode=scale; runs=1; trees=(scale); shift ;;
  cold) mode=cold; shift ;;
  single) mode=single; shift ;;
esac
while (($# > 0)); do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --trees) read -r -a trees <<<"$2"; shift 2 ;;
    --baseline) baseline=$2; shift 2 ;;
    -*) echo "run-bench: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
dir=${1:-/tmp/korvelin-trees}
dir=$(cd "$dir" && pwd -P)
results=$repo/bench/results.md

# ---- Tools -------------------------------------------------------------------------------------
install_missing() {
  local missing=() package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  ((${#missing[@]} > 0)) || return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
install_missing rhash hashdeep hyperfine time coreutils

# What is measured: the committed HEAD, exported and built on its own (so that half-written work
# in the checkout cannot leak in), or, with BUILD_DIR set, that build of the checkout as it is.
if [ -n "${BUILD_DIR:-}" ]; then
  build_dir=$BUILD_DIR
  case "$build_dir" in /*) ;; *) build_dir=$repo/$build_dir ;; esac
  source_dir=$repo
  measured="checkout $(git -C "$repo" rev-parse --short HEAD)$(git -C "$repo" diff --quiet HEAD 2>/dev/null || echo ' with uncommitted changes') built in $(basename "$build_dir")"
else
  commit=$(git -C "$repo" rev-parse --short HEAD)
  source_dir=$dir/src/$commit
  build_dir=$source_dir/build
  if [ ! -f "$source_dir/CMakeLists.txt" ]; then
    mkdir -p "$source_dir"
    git -C "$repo" archive HEAD | tar -x -C "$source_dir"
  fi
  measured="commit $commit"
fi
if [ ! -f "$build_dir/build.ninja" ]; then
  cmake -S "$source_dir" -B "$build_dir" -G Ninja -DKORVELIN_TESTS=OFF -DKORVELIN_WITH_QT=OFF >/dev/null
fi
cmake --build "$build_dir" --target korvelin korvelin-read-limit korvelin-read-loop korvelin-bare-walk \
  korvelin-drivepath >/dev/null
build_type=$(awk -F= '/^CMAKE_BUILD_TYPE:/ { print $2 }' "$build_dir/CMakeCache.txt")
# The project falls back to RelWithDebInfo when the cache names no build type.
build_type=${build_type:-RelWithDebInfo}
korvelin=$build_dir/app/korvelin
tools=$build_dir/bench
cores=$(nproc)
load_start=$(cut -d' ' -f1 /proc/loadavg)

out=$dir/bench-out
mkdir -p "$out"
times=$out/times-$mode.tsv
: >"$times"
: >"$out/stderr.log"

# ---- Korvelin's working directories -------------------------------------------------------------
work_every=$dir/work-every
work_one=$dir/work-one
mkdir -p "$work_every" "$work_one"

write_settings() {  # WORKDIR Y|N
  printf '[KORVELIN]\r\ncrc32=%s\r\ntextout=N\r\ntimeignore=N\r\nbadignore=N\r\nlogfile=N\r\n' \
    "$2" >"$1/korvelin.ini"
}
write_paths() {  # WORKDIR MODELINE DRIVEPATH
  printf '%s\r\n1\r\n%s\r\n' "$2" "$3" >"$1/KORVELIN.PTH"
}
clean_check_files() {  # TREE: the check files and any temporary the program left beside them
  find "$1" -type f -iname 'korvelin.*' -delete
}
clean_combined() {  # WORKDIR
  find "$1" -maxdepth 1 -type f \( -iname 'korvelin.all' -o -iname 'korvelin.tmp' \) -delete
}

# ---- Timing -------------------------------------------------------------------------------------
# timed TREE LABEL ROUND CWD COMMAND...: wall time from the shell's clock around the command,
# processor times and peak memory from /usr/bin/time; one line in $times.
timed() {
  local tree=$1 label=$2 round=$3 cwd=$4
  shift 4
  local timefile=$out/time.last start end rc=0 output=/dev/null
  # Korvelin's statistics are kept for the check of its run; the other tools' lists are not.
  [[ "$label" == Korvelin* ]] && output=$out/last.out
  : >"$out/last.out"
  start=$EPOCHREALTIME
  (cd "$cwd" && exec /usr/bin/time -f '%U %S %M' -o "$timefile" "$@") >"$output" \
    2>"$out/last.err" || rc=$?
  end=$EPOCHREALTIME
  cat "$out/last.err" >>"$out/stderr.log"
  local user sys rss
  read -r user sys rss < <(tail -n 1 "$timefile")
  if ((rc != 0)); then echo "run-bench: $label on $tree exited with $rc" >&2; fi
  printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$tree" "$label" "$round" \
    "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')" "$user" "$sys" "$rss" "$rc" \
    >>"$times"
}

# ---- One tree -----------------------------------------------------------------------------------
declare -A tree_files tree_bytes tree_dirs korvelin_checks korvelin_figures

# verify_first_run TREE MODE [LABEL ROUND]: whether the run just made really recorded the tree;
# when not, what the run printed is kept in DIR/bench-out/unrecorded-*.txt.
verify_first_run() {
  local tree=$1 storage=$2 path=$dir/$1 found expected
  if [ "$storage" = every ]; then
    found=$(find "$path" -type f -iname 'korvelin.chk' | wc -l)
    expected=${tree_dirs[$tree]}
    [ "$found" -eq "$expected" ] && return 0
    found="$found check files"
  else
    found=$(find "$work_one" -maxdepth 1 -iname 'korvelin.all' -exec cat {} + 2>/dev/null | wc -l)
    expected=${tree_files[$tree]}
    [ "$found" -ge "$expected" ] && return 0
    found="$found lines in the combined file"
  fi
  local keep=$out/unrecorded-$tree-${4:-0}-${3// /_}.txt
  keep=${keep//,/}
  {
    echo "$tree, ${3:-}, round ${4:-}: found $found, expected $expected"
    echo "--- standard output"; cat "$out/last.out"
    echo "--- standard error"; cat "$out/last.err"
  } >"$keep"
  echo "run-bench: $tree ${3:-} round ${4:-}: found $found, expected $expected (see $keep)" >&2
  return 1
}

# verify_stored_figures TREE: whether the combined file just written holds, file after file in
# the walk order, the sizes, byte sums and CRCs that an independent plain computation gives.
verify_stored_figures() {
  local tree=$1
  if [ ! -f "$out/$tree.sums" ]; then
    "$tools/korvelin-bare-walk" --sum "$dir/$tree" 2>/dev/null | awk '{ print $2, $3, $4 }' >"$out/$tree.sums"
  fi
  find "$work_one" -maxdepth 1 -iname 'korvelin.all' -exec cat {} + | tr -d '\r' |
    awk -F'\t' 'NR > 1 && $1 != "" { print $1, $4, $5 }' >"$out/$tree.stored"
  if cmp -s "$out/$tree.sums" "$out/$tree.stored"; then
    korvelin_figures[$tree]=right
  else
    korvelin_figures[$tree]=wrong
    echo "run-bench: the figures Korvelin stored for $tree differ from the plain computation:" >&2
    diff "$out/$tree.sums" "$out/$tree.stored" | head -n 5 >&2 || true
  fi
}

unit_korvelin() {  # TREE ROUND every|one Y|N
  local tree=$1 round=$2 storage=$3 crc=$4 path=$dir/$1 work label
  local drive
  drive=$("$tools/korvelin-drivepath" "$path")
  if [ "$storage" = every ]; then
    work=$work_every
    label="Korvelin EveryPath"
    write_paths "$work" "Recursive" "$drive"
    clean_check_files "$path"
  else
    work=$work_one
    label="Korvelin OneFile"
    write_paths "$work" "Recursive One" "$drive"
    clean_combined "$work"
  fi
  write_settings "$work" "$crc"
  # What removing the old check files left for the disk to write is written before the first run
  # begins: a user's first run does not come right after 100,000 deletions.
  sync
  [ "$crc" = Y ] && label+=", CRC on" || label+=", CRC off"
  timed "$tree" "$label, first run" "$round" "$work" "$korvelin" KORVELIN -a
  if ! verify_first_run "$tree" "$storage" "$label" "$round"; then
    korvelin_checks[$tree]=no
  elif [ "$storage" = one ] && [ "$crc" = Y ] && [ "${korvelin_figures[$tree]}" = unchecked ]; then
    verify_stored_figures "$tree"
  fi
  timed "$tree" "$label, second run" "$round" "$work" "$korvelin" KORVELIN -a
  if [ "$storage" = every ]; then clean_check_files "$path"; else clean_combined "$work"; fi
}

run_unit() {  # TREE ROUND UNIT
  local tree=$1 round=$2 path=$dir/$1
  case "$3" in
    limit) timed "$tree" "read limit (file list)" "$round" "$dir" "$tools/korvelin-read-limit" --list "$out/$tree.list" ;;
    limitwalk) timed "$tree" "read limit (own listing)" "$round" "$dir" "$tools/korvelin-read-limit" "$path" ;;
    loop) timed "$tree" "read loop -j$cores (file list)" "$round" "$dir" "$tools/korvelin-read-loop" -j "$cores" --list "$out/$tree.list" ;;
    loopwalk) timed "$tree" "read loop -j$cores (own listing)" "$round" "$dir" "$tools/korvelin-read-loop" -j "$cores" "$path" ;;
    loop64) timed "$tree" "read loop -j64 (own listing)" "$round" "$dir" "$tools/korvelin-read-loop" -j 64 "$path" ;;
    bare) timed "$tree" "bare walk (list, stat, read)" "$round" "$dir" "$tools/korvelin-bare-walk" "$path" ;;
    rhash) timed "$tree" "rhash --crc32 -r" "$round" "$dir" rhash --crc32 -r "$path" ;;
    hashdeep1) timed "$tree" "hashdeep -r -c md5 -j1" "$round" "$dir" hashdeep -r -c md5 -j1 "$path" ;;
    hashdeepN) timed "$tree" "hashdeep -r -c md5 -j$cores" "$round" "$dir" hashdeep -r -c md5 -j"$cores" "$path" ;;
    # shellcheck disable=SC2046  # the generated names hold no blanks
    cksum) timed "$tree" "cksum" "$round" "$dir" cksum $(cat "$out/$tree.list") ;;
    every-Y) unit_korvelin "$tree" "$round" every Y ;;
    every-N) unit_korvelin "$tree" "$round" every N ;;
    one-Y) unit_korvelin "$tree" "$round" one Y ;;
    one-N) unit_korvelin "$tree" "$round" one N ;;
  esac
}

prepare_tree() {  # TREE: file list in the program's order, counts, caches warmed
  local tree=$1 path=$dir/$1 line
  if [ ! -d "$path" ]; then
    echo "run-bench: no tree $path; write it with bench/make-trees.sh" >&2
    exit 1
  fi
  clean_check_files "$path"
  line=$("$tools/korvelin-bare-walk" --print "$path" 2>&1 >"$out/$tree.list")
  tree_files[$tree]=$(awk '{ print $4 }' <<<"$line")
  tree_bytes[$tree]=$(awk '{ print $6 }' <<<"$line")
  # Directories that hold files: the ones that get a check file.
  tree_dirs[$tree]=$(sed 's|/[^/]*$||' "$out/$tree.list" | sort -u | wc -l)
  korvelin_checks[$tree]=yes
  korvelin_figures[$tree]=unchecked
  "$tools/korvelin-read-limit" "$path" 2>/dev/null
  "$tools/korvelin-bare-walk" "$path" 2>/dev/null
}

machine_lines() {
  local model
  model=$(awk -F': *' '/^model name/ { print $2; exit }' /proc/cpuinfo)
  echo "- Processor: $model, $cores cores (nproc); $(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo) memory"
  echo "- Kernel $(uname -r); file system of the trees: $(df -P -T "$dir" | awk 'NR == 2 { print $2 }')"
  echo "- Korvelin $measured, build type $build_type, $(g++ --version | head -n 1)"
  echo "- $(rhash --version | head -n 1); hashdeep $(hashdeep -V 2>&1 | head -n 1); $(cksum --version | head -n 1)"
  echo "- Measured $(date -u '+%Y-%m-%d %H:%M UTC'), file cache warm, $runs alternating rounds, median"
  echo "- Load average (1 min) of the machine, which other work shares: $load_start at the start, $(cut -d' ' -f1 /proc/loadavg) at the end"
}

# Replaces the block between the markers NAME in results.md by standard input.
replace_block() {
  local name=$1 block begin end
  block=$(cat)
  begin="<!-- run-bench $name: begin -->"
  end="<!-- run-bench $name: end -->"
  if [ ! -f "$results" ]; then
    printf '# Korvelin whole-run benchmarks\n\n<!-- run-bench trees: begin -->\n<!-- run-bench trees: end -->\n\n<!-- run-bench scale: begin -->\n<!-- run-bench scale: end -->\n\n## Notes\n' >"$results"
  fi
  if ! grep -qF "$begin" "$results"; then printf '\n%s\n%s\n' "$begin" "$end" >>"$results"; fi
  BLOCK=$block awk -v begin="$begin" -v end="$end" '
    $0 == begin { print; print ENVIRON["BLOCK"]; skip = 1; next }
    $0 == end { skip = 0 }
    !skip { print }' "$results" >"$results.new"
  mv "$results.new" "$results"
}

# ---- The figures --------------------------------------------------------------------------------
# Medians per tree and label: TREE LABEL MEDIAN MIN MAX CPU(user+sys median) RSS(max, KiB) N
summarize() {
  sort -t $'\t' -k1,1 -k2,2 -k4,4g "$times" | awk -F'\t' '
    function isort(a, n,   i, j, v) {
      for (i = 2; i <= n; i++) { v = a[i]; for (j = i - 1; j >= 1 && a[j] > v; j--) a[j + 1] = a[j]; a[j + 1] = v }
    }
    function flush() {
      if (n == 0) return
      m = (n % 2) ? t[(n + 1) / 2] : (t[n / 2] + t[n / 2 + 1]) / 2
      isort(c, n); mc = (n % 2) ? c[(n + 1) / 2] : (c[n / 2] + c[n / 2 + 1]) / 2
      printf "%s\t%s\t%.4f\t%.4f\t%.4f\t%.4f\t%d\t%d\n", key1, key2, m, t[1], t[n], mc, rss, n
      n = 0; rss = 0; delete t; delete c
    }
    { if ($1 != key1 || $2 != key2) { flush(); key1 = $1; key2 = $2 }
      t[++n] = $4; c[n] = $5 + $6; if ($7 > rss) rss = $7 }
    END { flush() }'
}

tree_table() {  # TREE, with the summary on standard input
  local tree=$1
  awk -F'\t' -v tree="$tree" -v files="${tree_files[$tree]}" -v bytes="${tree_bytes[$tree]}" '
    $1 == tree { label[++n] = $2; med[n] = $3; lo[n] = $4; hi[n] = $5; cpu[n] = $6; rss[n] = $7
                 if ($2 == "read limit (file list)") limit = $3 }
    END {
      order = "read limit (file list)|read limit (own listing)|bare walk (list, stat, read)"
      printf "| Command | Seconds (median) | Min - max | CPU s | Peak MiB | MB/s | Files/s | Ratio to read limit |\n"
      printf "|---|---:|---:|---:|---:|---:|---:|---:|\n"
      for (pass = 1; pass <= 3; pass++)
        for (i = 1; i <= n; i++) {
          isbase = index(order, label[i]) > 0
          iskorv = label[i] ~ /^Korvelin/
          if ((pass == 1 && !isbase) || (pass == 2 && !iskorv) || (pass == 3 && (isbase || iskorv))) continue
          printf "| %s | %.3f | %.3f - %.3f | %.2f | %.1f | %.0f | %.0f | %.3f |\n", label[i], med[i], lo[i], hi[i], cpu[i], rss[i] / 1024, bytes / 1e6 / med[i], files / med[i], limit / med[i]
        }
    }'
}

targets_table() {  # NOT-CHECKED-TREES, with the summary on standard input
  awk -F'\t' -v unchecked=" $1 " '
    { if ($2 ~ /^Korvelin/ && index(unchecked, " " $1 " ")) next
      med[$1 "|" $2] = $3; if ($2 ~ /^hashdeep .*-j[0-9]+$/ && $2 != "hashdeep -r -c md5 -j1") hdn[$1] = $2 }
    function verdict(ok) { return ok ? "met" : "**missed**" }
    END {
      printf "| Target | Tree | Korvelin run | Measured | Verdict |\n|---|---|---|---:|---|\n"
      split("EveryPath OneFile", modes, " ")
      for (mi = 1; mi <= 2; mi++) {
        m = "Korvelin " modes[mi]
        k = "big|" m ", CRC on, first run"
        if (k in med) {
          r = med["big|read limit (file list)"] / med[k]
          printf "| CRC on, big files: >= 0.45 of the read limit | big | %s, CRC on, first run | %.3f | %s |\n", modes[mi], r, verdict(r >= 0.45)
          r = med["big|cksum"] / med[k]
          printf "| CRC on, big files: faster than cksum | big | %s, CRC on, first run | %.2f x cksum | %s |\n", modes[mi], r, verdict(r > 1)
        }
        for (crc = 1; crc <= 2; crc++) {
          c = crc == 1 ? "CRC on" : "CRC off"
          k = "many|" m ", " c ", first run"
          if (k in med) {
            r = med["many|read limit (file list)"] / med[k]
            printf "| many: >= 0.8 of the read limit (files/s) | many | %s, %s, first run | %.3f | %s |\n", modes[mi], c, r, verdict(r >= 0.8)
          }
        }
      }
      for (key in med) {
        split(key, part, "|")
        if (part[2] !~ /^Korvelin .*, first run$/) continue
        second = part[2]; sub(/first run$/, "second run", second)
        if (!((part[1] "|" second) in med)) continue
        r = med[part[1] "|" second] / med[key]
        line[++nl] = sprintf("| second run / first run: <= 1.1 | %s | %s | %.3f | %s |", part[1], substr(part[2], 10, length(part[2]) - 20), r, verdict(r <= 1.1))
        if (part[2] ~ /CRC on/) {
          r = med[part[1] "|rhash --crc32 -r"] / med[key]
          line[++nl] = sprintf("| >= 3 x faster than rhash --crc32 | %s | %s | %.2f x | %s |", part[1], substr(part[2], 10), r, verdict(r >= 3))
          if (part[1] in hdn) {
            r = med[part[1] "|" hdn[part[1]]] / med[key]
            line[++nl] = sprintf("| faster than %s | %s | %s | %.2f x | %s |", hdn[part[1]], part[1], substr(part[2], 10), r, verdict(r > 1))
          }
        }
      }
      # The parallel check: a later OneFile run with CRC on against the all-core tools.
      for (key in med) {
        split(key, part, "|")
        if (part[2] != "Korvelin OneFile, CRC on, second run") continue
        if (part[1] in hdn) {
          r = med[part[1] "|" hdn[part[1]]] / med[key]
          line[++nl] = sprintf("| cached: >= 4 x faster than %s | %s | OneFile, CRC on, second run | %.2f x | %s |", hdn[part[1]], part[1], r, verdict(r >= 4))
        }
        for (lk in med) {
          split(lk, lp, "|")
          if (lp[1] != part[1] || lp[2] !~ /^read loop -j/) continue
          r = med[lk] / med[key]
          line[++nl] = sprintf("| cached: >= 0.4 of the %s | %s | OneFile, CRC on, second run | %.3f | %s |", lp[2], part[1], r, verdict(r >= 0.4))
        }
      }
      fflush()
      for (i = 1; i <= nl; i++) print line[i] | "sort"
      close("sort")
    }'
}

# ---- Cold and single-processor modes -------------------------------------------------------------
# first_one_run TREE KORVELIN: stored data for the later runs (OneFile, CRC on) in work-one.
first_one_run() {
  local tree=$1 program=$2 drive
  drive=$("$tools/korvelin-drivepath" "$dir/$tree")
  write_paths "$work_one" "Recursive One" "$drive"
  write_settings "$work_one" Y
  clean_combined "$work_one"
  (cd "$work_one" && "$program" KORVELIN -a) >/dev/null 2>>"$out/stderr.log" || true
}

if [ "$mode" = cold ]; then
  if [ "$(id -u)" -ne 0 ]; then echo "run-bench cold: dropping the page cache needs root" >&2; exit 2; fi
  drop_caches() { sync; echo 3 >/proc/sys/vm/drop_caches; }
  cold_units=(loopwalk loop64 loop16 hashdeepN korvelin)
  for tree in "${trees[@]}"; do
    prepare_tree "$tree"
    first_one_run "$tree" "$korvelin"
    count=${#cold_units[@]}
    for ((round = 1; round <= runs; round++)); do
      for ((k = 0; k < count; k++)); do
        unit=${cold_units[(k + round - 1) % count]}
        drop_caches
        case "$unit" in
          loop16) timed "$tree" "read loop -j16 (own listing)" "$round" "$dir" "$tools/korvelin-read-loop" -j 16 "$dir/$tree" ;;
          korvelin) timed "$tree" "Korvelin OneFile, CRC on, second run" "$round" "$work_one" "$korvelin" KORVELIN -a ;;
          *) run_unit "$tree" "$round" "$unit" ;;
        esac
      done
      echo "$tree (cold): round $round of $runs done" >&2
    done
    clean_combined "$work_one"
  done
  summary=$(summarize)
  {
    echo "## Cold: page cache dropped before every command"
    echo
    machine_lines | sed 's/file cache warm/page cache dropped before each command/'
    for tree in "${trees[@]}"; do
      echo
      echo "### $tree, cold: ${tree_files[$tree]} files, $(awk -v b="${tree_bytes[$tree]}" 'BEGIN { printf "%.1f MB", b / 1e6 }')"
      echo
      echo "| Command | Seconds (median) | Min - max | CPU s | Peak MiB |"
      echo "|---|---:|---:|---:|---:|"
      awk -F'\t' -v tree="$tree" '$1 == tree { printf "| %s | %.3f | %.3f - %.3f | %.2f | %.1f |\n", $2, $3, $4, $5, $6, $7 / 1024 }' <<<"$summary"
    done
    echo
    echo "| Target (cold) | Tree | Measured | Verdict |"
    echo "|---|---|---:|---|"
    awk -F'\t' '
      { med[$1 "|" $2] = $3; trees[$1] = 1
        if ($2 ~ /^read loop/ && (!($1 in best) || $3 < best[$1])) { best[$1] = $3; bestLabel[$1] = $2 }
        if ($2 ~ /^hashdeep .*-j[0-9]+$/ && $2 != "hashdeep -r -c md5 -j1") hd[$1] = $3 }
      function verdict(ok) { return ok ? "met" : "**missed**" }
      END {
        for (t in trees) {
          k = med[t "|Korvelin OneFile, CRC on, second run"]
          if (k == "") continue
          r = best[t] / k
          printf "| >= 0.8 of the read loop at its best (%s) | %s | %.3f | %s |\n", bestLabel[t], t, r, verdict(r >= 0.8)
          if (t in hd) { r = hd[t] / k; printf "| >= 1.5 x faster than hashdeep -j (cold) | %s | %.2f x | %s |\n", t, r, verdict(r >= 1.5) }
        }
      }' <<<"$summary"
  } | replace_block cold
  awk '/run-bench cold: begin/,/run-bench cold: end/' "$results"
  exit 0
fi

if [ "$mode" = single ]; then
  base_source=$dir/src/$baseline
  base_build=$base_source/build
  if [ ! -f "$base_source/CMakeLists.txt" ]; then
    mkdir -p "$base_source"
    git -C "$repo" archive "$baseline" | tar -x -C "$base_source"
  fi
  if [ ! -f "$base_build/build.ninja" ]; then
    cmake -S "$base_source" -B "$base_build" -G Ninja -DKORVELIN_TESTS=OFF -DKORVELIN_WITH_QT=OFF >/dev/null
  fi
  cmake --build "$base_build" --target korvelin >/dev/null
  base_korvelin=$base_build/app/korvelin
  for tree in "${trees[@]}"; do
    prepare_tree "$tree"
    first_one_run "$tree" "$korvelin"
    for ((round = 1; round <= runs; round++)); do
      # Interleaved, the order alternating from round to round.
      if ((round % 2)); then order=(new base); else order=(base new); fi
      for which in "${order[@]}"; do
        if [ "$which" = new ]; then
          timed "$tree" "Korvelin OneFile, CRC on, second run, one processor" "$round" "$work_one" taskset -c 0 "$korvelin" KORVELIN -a
        else
          timed "$tree" "single-thread program at $baseline, one processor" "$round" "$work_one" taskset -c 0 "$base_korvelin" KORVELIN -a
        fi
      done
    done
    clean_combined "$work_one"
  done
  summary=$(summarize)
  {
    echo "## One processor (taskset -c 0): this build against the single-thread program at $baseline"
    echo
    machine_lines
    echo
    echo "| Tree | Command | Seconds (median) | Min - max | CPU s |"
    echo "|---|---|---:|---:|---:|"
    awk -F'\t' '{ printf "| %s | %s | %.3f | %.3f - %.3f | %.2f |\n", $1, $2, $3, $4, $5, $6 }' <<<"$summary"
    echo
    awk -F'\t' '
      $2 ~ /^Korvelin/ { mine[$1] = $3; cpu[$1] = $6 } $2 ~ /^single-thread/ { base[$1] = $3; basecpu[$1] = $6 }
      END { for (t in mine) if (t in base) printf "- %s: wall time %.3f of the single-thread program (target <= 1.05: %s), CPU time %.3f of it\n", t, mine[t] / base[t], ((mine[t] / base[t] <= 1.05) ? "met" : "**missed**"), ((basecpu[t] > 0) ? cpu[t] / basecpu[t] : 0) }' <<<"$summary"
  } | replace_block single
  awk '/run-bench single: begin/,/run-bench single: end/' "$results"
  exit 0
fi

# ---- Scale mode ---------------------------------------------------------------------------------
if [ "$mode" = scale ]; then
  tree=scale
  prepare_tree "$tree"
  path=$dir/$tree
  drive=$("$tools/korvelin-drivepath" "$path")
  write_paths "$work_one" "Recursive One" "$drive"
  write_settings "$work_one" Y
  report=$out/scale-time.txt
  : >"$report"
  for ((round = 1; round <= runs; round++)); do
    run_unit "$tree" "$round" limit
    run_unit "$tree" "$round" bare
    run_unit "$tree" "$round" loop
    run_unit "$tree" "$round" loopwalk
    run_unit "$tree" "$round" every-Y
    write_paths "$work_one" "Recursive One" "$drive"
    clean_combined "$work_one"
    for which in first second; do
      start=$EPOCHREALTIME
      (cd "$work_one" && exec /usr/bin/time -v "$korvelin" KORVELIN -a) >/dev/null 2>"$out/scale-$which.txt" || true
      end=$EPOCHREALTIME
      rss=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$out/scale-$which.txt")
      printf '%s\tKorvelin OneFile, CRC on, %s run\t%s\t%s\t%s\t%s\t%s\t0\n' "$tree" "$which" "$round" \
        "$(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.4f", e - s }')" \
        "$(awk -F': ' '/User time/ { print $2 }' "$out/scale-$which.txt")" \
        "$(awk -F': ' '/System time/ { print $2 }' "$out/scale-$which.txt")" "$rss" >>"$times"
      if [ "$which" = first ] && ! verify_first_run "$tree" one; then korvelin_checks[$tree]=no; fi
      echo "$which run, round $round: $(grep -E 'Elapsed|Maximum resident' "$out/scale-$which.txt" | tr -s ' \t' ' ' | paste -sd ';')" >>"$report"
    done
    combined_bytes=$(find "$work_one" -maxdepth 1 -iname 'korvelin.all' -printf '%s\n')
  done
  clean_combined "$work_one"
  {
    echo "## Scale: ${tree_files[$tree]} files in ${tree_dirs[$tree]} directories, OneFile mode, CRC on"
    echo
    machine_lines
    echo "- Combined file after the run: ${combined_bytes:-0} bytes"
    summarize | awk -F'\t' '
      $2 ~ /^Korvelin OneFile.*first run$/ { first = $3; firstRss = $7 } $2 ~ /^Korvelin OneFile.*second run$/ { second = $3; secondRss = $7 }
      $2 ~ /^Korvelin EveryPath.*first run$/ { everyFirst = $3 } $2 ~ /^Korvelin EveryPath.*second run$/ { everySecond = $3 }
      $2 ~ /^read loop .*file list/ { loop = $3 } $2 ~ /^read loop .*own listing/ { loopWalk = $3 }
      END {
        if (first > 0) printf "- Second run / first run: %.3f; peak memory %.1f MiB first run, %.1f MiB second run\n", second / first, firstRss / 1024, secondRss / 1024
        if (loop > 0 && second > 0) printf "- Share of the all-core read loop over the file list (its time / the run'"'"'s): OneFile second run %.2f, first run %.2f; EveryPath second run %.2f, first run %.2f\n", loop / second, loop / first, loop / everySecond, loop / everyFirst
        if (second > 0 && everySecond > 0) printf "- EveryPath / OneFile, second runs: %.2f; first runs: %.2f\n", everySecond / second, everyFirst / first
        if (loopWalk > 0 && second > 0) printf "- Share of the read loop that lists for itself: OneFile second run %.2f\n", loopWalk / second
      }' 
    [ "${korvelin_checks[$tree]}" = yes ] || echo "- **Korvelin did not record the tree: its rows show a run that checked nothing.**"
    echo
    summarize | tree_table "$tree"
  } | replace_block scale
  cat "$report"
  summarize | tree_table "$tree"
  exit 0
fi

# ---- Tree mode ----------------------------------------------------------------------------------
units_base=(limit limitwalk loop loopwalk loop64 bare rhash hashdeep1 hashdeepN every-Y every-N one-Y one-N)
for tree in "${trees[@]}"; do
  prepare_tree "$tree"
  units=("${units_base[@]}")
  [ "$tree" = big ] && units+=(cksum)
  count=${#units[@]}
  for ((round = 1; round <= runs; round++)); do
    for ((k = 0; k < count; k++)); do
      run_unit "$tree" "$round" "${units[(k + round - 1) % count]}"
    done
    echo "$tree: round $round of $runs done" >&2
  done
  clean_check_files "$dir/$tree"
done

summary=$(summarize)
{
  echo "## Trees"
  echo
  machine_lines
  echo "- Ratio to read limit: the read limit's time (over the file list) divided by the command's"
  echo "  time, so the same for MB/s and files/s; above 1 is faster than the read limit."
  for tree in "${trees[@]}"; do
    echo
    echo "### $tree: ${tree_files[$tree]} files, $(awk -v b="${tree_bytes[$tree]}" 'BEGIN { printf "%.1f MB", b / 1e6 }'), ${tree_dirs[$tree]} directories with files"
    echo
    if [ "${korvelin_checks[$tree]}" != yes ]; then
      echo "**Korvelin did not record this tree: its rows show runs that checked nothing.**"
      echo
    fi
    case "${korvelin_figures[$tree]}" in
      right) echo "Stored sizes, byte sums and CRCs (OneFile, CRC on) agree with a plain computation."; echo ;;
      wrong) echo "**The sizes, byte sums or CRCs Korvelin stored differ from a plain computation.**"; echo ;;
    esac
    tree_table "$tree" <<<"$summary"
  done
  echo
  echo "### Targets"
  echo
  unchecked=""
  for tree in "${trees[@]}"; do
    [ "${korvelin_checks[$tree]}" = yes ] || unchecked+=" $tree"
  done
  if [ -n "$unchecked" ]; then
    echo "Not judged (Korvelin did not record the tree):$unchecked"
    echo
  fi
  targets_table "$unchecked" <<<"$summary"
} | replace_block trees
awk '/run-bench trees: begin/,/run-bench trees: end/' "$results"
