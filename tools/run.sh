#!/usr/bin/env bash
# Sets up a fresh machine, builds Korvelin and starts it in the current directory (which becomes
# its working directory) with the arguments given.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

bash "$repo/tools/setup.sh"
bash "$repo/tools/build.sh" >/dev/null
exec "$repo/${BUILD_DIR:-build}/app/korvelin" "$@"
