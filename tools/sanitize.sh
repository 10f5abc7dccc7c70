#!/usr/bin/env bash
# Builds with sanitizers and runs the tests there; any finding fails the test that caused it.
#
#   tools/sanitize.sh [CMAKE OPTIONS]          AddressSanitizer and UndefinedBehaviorSanitizer
#                                              over the whole test suite, in build-asan/
#   tools/sanitize.sh thread [CMAKE OPTIONS]   ThreadSanitizer, without the window, over the tests
#                                              of everything that works on more than one thread
#                                              (readers, listers ahead of the run, the walk,
#                                              whole runs with any number of readers), in
#                                              build-tsan/
#
# BUILD_DIR chooses another build directory.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=address
if [ "${1:-}" = "thread" ]; then
  mode=thread
  shift
fi

bash tools/setup.sh

werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

if [ "$mode" = thread ]; then
  build_dir=${BUILD_DIR:-build-tsan}
  options=(-DKORVELIN_SANITIZE=thread -DKORVELIN_WITH_QT=OFF)
else
  build_dir=${BUILD_DIR:-build-asan}
  options=(-DKORVELIN_SANITIZE=ON)
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVELIN_WERROR="$werror" -DKORVELIN_TEST_HOOKS=ON "${options[@]}" -DKORVELIN_BENCH=OFF "$@"
cmake --build "$build_dir"

if [ "$mode" = thread ]; then
  export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
  # The test of how long the run waits for its readers measures time, which the sanitizer
  # stretches many times over: it runs in the other builds.
  ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" \
    -R 'SpinThenLock|CheckFileWriters|ReaderPool|ReleaseLater|DirectoryAhead|DirectoryWalk|WholeRun|ComputeChecksum|DirectoryFiles|ParallelCheck|PathComparison|HostileTree|RunDriver|StopSignal|KeptStoredData' \
    -E 'TheRunWaitsForItsReadersInTheMessageLoop'
  exit 0
fi

# intercept_strndup=0: the X keyboard library Qt loads hands strndup a counted buffer without a
# terminator, which the strict string checks would report as an overflow in the window's start-up.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_strndup=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
