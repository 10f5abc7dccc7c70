#!/usr/bin/env bash
# Builds the Debian packages into build-package/ (or the directory given as BUILD_DIR):
#
#   korvelin_VERSION_ARCH.deb         the unattended checker without Qt, its manual page, the
#                                     systemd units and the licence
#   korvelin-window_VERSION_ARCH.deb  the window program, the desktop entry and its wrapper,
#                                     the icon and the AppStream metadata
#
# CPack's DEB generator builds one package per install component; dpkg-shlibdeps finds each
# package's library dependencies. The compiler and linker flags are Debian's (dpkg-buildflags,
# with every hardening feature), and every time stamp is that of the last commit
# (SOURCE_DATE_EPOCH), so that two builds of one commit give the same packages. Further
# arguments go to the CMake configuration.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh dpkg-dev file

build_dir=${BUILD_DIR:-build-package}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 0)}
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
eval "$(dpkg-buildflags --export=sh)"
# CMake reads no CPPFLAGS: the preprocessor's flags (_FORTIFY_SOURCE) go with the compiler's.
export CXXFLAGS="$CPPFLAGS $CXXFLAGS" CFLAGS="$CPPFLAGS $CFLAGS"

# The packages install below /usr; the system units go where this Debian release keeps them.
system_units=/lib/systemd/system
if [ -d /usr/lib/systemd/system ] && [ ! -d /lib/systemd/system ]; then
  system_units=/usr/lib/systemd/system
fi
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
  -DKORVELIN_WERROR="$werror" -DKORVELIN_TESTS=OFF -DKORVELIN_BENCH=OFF \
  -DKORVELIN_SYSTEM_UNIT_DIR="$system_units" -DKORVELIN_USER_UNIT_DIR=/usr/lib/systemd/user "$@"
cmake --build "$build_dir"
rm -f "$build_dir"/*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
for package in "$build_dir"/*.deb; do
  echo "$package"
  dpkg-deb --field "$package" Package Version Installed-Size Depends | sed 's/^/  /'
done
