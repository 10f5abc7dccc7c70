#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan + UBSan) into build-fuzz/ (or BUILD_DIR),
# replays the seed corpus of every target and then fuzzes each target for FUZZ_SECONDS seconds
# (30 by default), all targets at the same time. A finding stops its target and fails the
# script; the input that caused it is kept in the build directory's artifacts/ folder.
#
#   bash tools/fuzz.sh               replay and fuzz every target
#   bash tools/fuzz.sh record_line   only the targets named
#   bash tools/fuzz.sh --seeds       write the seed corpus fuzz/corpus/ afresh and stop
#
# FUZZ_WORKERS=N (1 by default) fuzzes each target in N processes at once (libFuzzer's -jobs and
# -workers), which share the target's corpus; each writes its own log fuzz-K.log in the
# target's folder run/TARGET of the build directory, and the executions are summed over them.
set -euo pipefail
cd "$(dirname "$0")/.."

# The build and test packages, and clang with its libFuzzer run-time.
bash tools/setup.sh clang libclang-rt-14-dev

build_dir=${BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-30}
workers=${FUZZ_WORKERS:-1}
all_targets=(record_line check_file combined_file settings path_list)

werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

CC=clang CXX=clang++ cmake -S fuzz -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVELIN_WERROR="$werror" >/dev/null
cmake --build "$build_dir"

if [ "${1:-}" = "--seeds" ]; then
  rm -rf fuzz/corpus
  "$build_dir/fuzz_seeds" fuzz/corpus
  find fuzz/corpus -type f | wc -l | xargs echo "seed files written:"
  exit 0
fi

targets=("$@")
if ((${#targets[@]} == 0)); then targets=("${all_targets[@]}"); fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$build_dir"
build_dir=$(cd "$build_dir" && pwd)
artifacts="$build_dir/artifacts"
mkdir -p "$artifacts"

run_target() {
  local target=$1
  local binary="$build_dir/fuzz_$target"
  local seeds="$PWD/fuzz/corpus/$target"
  local work="$build_dir/corpus/$target"
  local log="$build_dir/fuzz_$target.log"
  local folder="$build_dir/run/$target"
  # Every seed once, then fuzzing on a copy, so that the checked-in corpus stays as it is.
  "$binary" -artifact_prefix="$artifacts/$target-" "$seeds"/* >"$log" 2>&1 || return 1
  rm -rf "$work" "$folder"
  mkdir -p "$work" "$folder"
  cp "$seeds"/* "$work"/
  local options=(-max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$artifacts/$target-")
  if ((workers > 1)); then options+=(-jobs="$workers" -workers="$workers"); fi
  # In its own folder: the processes of -jobs write their logs where they are started.
  (cd "$folder" && "$binary" "${options[@]}" "$work") >>"$log" 2>&1
}

# The executions of a target: of its one process, or summed over its workers' logs.
executions() {
  local target=$1
  if ((workers > 1)); then
    cat "$build_dir/run/$target"/fuzz-*.log 2>/dev/null
  else
    cat "$build_dir/fuzz_$target.log"
  fi | grep -o 'stat::number_of_executed_units: *[0-9]*' | grep -o '[0-9]*$' | awk '{ n += $1 } END { if (NR) print n }'
}

declare -A pids
for target in "${targets[@]}"; do
  run_target "$target" &
  pids[$target]=$!
done

failed=0
for target in "${targets[@]}"; do
  if wait "${pids[$target]}"; then
    runs=$(executions "$target" || true)
    echo "fuzz_$target: no findings in ${seconds} s (${runs:-?} executions in $workers process(es))"
  else
    failed=1
    echo "fuzz_$target: FINDING, see $build_dir/fuzz_$target.log and $artifacts/"
    tail -n 40 "$build_dir/fuzz_$target.log"
    if ((workers > 1)); then tail -n 40 "$build_dir/run/$target"/fuzz-*.log 2>/dev/null || true; fi
  fi
done
exit "$failed"
