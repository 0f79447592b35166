#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian 12 packages lexmorix needs to build, run and test, if any are missing.
#   tools/install-deps.sh fuzz   also installs clang and libFuzzer for the fuzz targets.
#   tools/install-deps.sh ci     also installs clang-format for the style check.
set -eu
# dpkg-dev and file are for tools/package.sh: CPack's Debian packager needs both.
packages="g++ cmake ninja-build qt6-base-dev qt6-base-private-dev libqt6sql6-sqlite libsqlite3-dev
libgsf-1-dev fonts-dejavu-core dpkg-dev file fonts-liberation2 fonts-comic-neue"
if [ "${1:-}" = "fuzz" ]; then
  # libclang-rt-14-dev holds libFuzzer and the sanitizer runtimes clang links.
  packages="$packages clang libclang-rt-14-dev"
fi
if [ "${1:-}" = "ci" ]; then
  packages="$packages clang-format"
fi
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing:$missing"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends $missing
