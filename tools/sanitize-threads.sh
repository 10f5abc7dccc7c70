#!/usr/bin/env bash
# Builds the engine and its tests with ThreadSanitizer into build-tsan/ (or the directory given
# as BUILD_DIR), without the window, and runs the tests of everything that works on more than one
# thread: the readers, the listers ahead of the run, the walk, and whole runs with any number of
# readers. Any data race fails the test that showed it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build_dir=${BUILD_DIR:-build-tsan}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVELIN_WERROR="$werror" -DKORVELIN_TEST_HOOKS=ON -DKORVELIN_SANITIZE=thread \
  -DKORVELIN_WITH_QT=OFF -DKORVELIN_BENCH=OFF "$@"
cmake --build "$build_dir"

export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}
# The test of how long the run waits for its readers measures time, which the sanitizer
# stretches many times over: it runs in the other builds.
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" \
  -R 'ReaderPool|DirectoryAhead|DirectoryWalk|WholeRun|ComputeChecksum|DirectoryFiles|ParallelCheck|PathComparison|HostileTree|RunDriver|StopSignal|KeptStoredData' \
  -E 'TheRunWaitsForItsReadersInTheMessageLoop'
