#!/usr/bin/env bash
# Configures and builds Korvelin into build/ (or the directory given as BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${BUILD_DIR:-build}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKORVELIN_WERROR="$werror" -DKORVELIN_TEST_HOOKS=ON "$@"
cmake --build "$build_dir"
