#!/usr/bin/env bash
# Installs the Debian packages that building and testing Korvelin needs, only those missing.
# Package names given as arguments are installed as well (tools/fuzz.sh adds its compiler).
#
#   bash tools/setup.sh                    the build and test packages
#   bash tools/setup.sh clang ...          those and the named ones
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libisal-dev
  qt6-base-dev qt6-svg-dev qt6-qpa-plugins fonts-dejavu-core
  libxcb1-dev libwayland-dev xvfb xauth dbus-daemon at-spi2-core
  python3
  "$@"
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if ((${#missing[@]} > 0)); then
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
fi
