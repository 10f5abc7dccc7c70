#!/usr/bin/env bash
# Sets up a fresh machine, builds Korvelin and starts it in the current directory (which becomes
# its working directory) with the arguments given. The program is built the way it is installed:
# without tests and without the variables that steer test builds.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${BUILD_DIR:-build-run}

bash "$repo/tools/setup.sh"
BUILD_DIR="$build_dir" bash "$repo/tools/build.sh" \
  -DKORVELIN_TEST_HOOKS=OFF -DKORVELIN_TESTS=OFF -DKORVELIN_BENCH=OFF >/dev/null
exec "$repo/$build_dir/app/korvelin" "$@"
