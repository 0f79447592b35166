#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two programs (if needed) and packages both editions as build/lexmorix_<version>_<arch>.deb.
# Needs dpkg-dev (dpkg-shlibdeps works out the library dependencies) and file (CPack reads the
# kind of each file with it); tools/install-deps.sh installs both.
set -eu
cd "$(dirname "$0")/.."
for need in dpkg-shlibdeps:dpkg-dev file:file; do
  command -v "${need%%:*}" >/dev/null || {
    echo "package.sh: ${need%%:*} is missing: apt-get install ${need#*:}" >&2
    exit 1
  }
done
tools/build.sh lexmorix lexmorix-basic
rm -f build/lexmorix_*.deb
(cd build && cpack -G DEB >/dev/null)
ls build/lexmorix_*.deb
