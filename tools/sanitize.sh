#!/usr/bin/env bash
# Builds the whole test suite with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or the directory given as BUILD_DIR) and runs every test there. Any memory error,
# leak or undefined behaviour fails the test that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh

build_dir=${BUILD_DIR:-build-asan}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVELIN_WERROR="$werror" -DKORVELIN_TEST_HOOKS=ON -DKORVELIN_SANITIZE=ON -DKORVELIN_BENCH=OFF "$@"
cmake --build "$build_dir"

# intercept_strndup=0: the X keyboard library Qt loads hands strndup a counted buffer without a
# terminator, which the strict string checks would report as an overflow in the window's start-up.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_strndup=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
