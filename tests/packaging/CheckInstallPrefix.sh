#!/bin/sh
# `cmake --install --prefix P` puts every file of the checker under P (a staged or a user's
# install), the systemd units and the logrotate rule included.
set -eu
build=$1
cmake=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
"$cmake" --install "$build" --prefix "$prefix/p" --component checker >"$prefix/log" 2>&1 ||
  { cat "$prefix/log"; exit 1; }
outside=$(sed -n 's/^-- \(Installing\|Up-to-date\): //p' "$prefix/log" | grep -v "^$prefix/p/" || true)
[ -z "$outside" ] || { echo "installed outside the prefix: $outside"; exit 1; }
for file in lib/systemd/system/korvelin@.service lib/systemd/system/korvelin-readonly@.service \
  lib/systemd/user/korvelin@.service lib/tmpfiles.d/korvelin.conf etc/logrotate.d/korvelin \
  share/doc/korvelin/README.md; do
  [ -f "$prefix/p/$file" ] || { echo "no $file under the prefix"; exit 1; }
done
exit 0
