#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the two programs (if needed) and packages both editions as build/lexmorix_<version>_<arch>.deb.
# Needs dpkg-dev (dpkg-shlibdeps works out the library dependencies).
set -eu
cd "$(dirname "$0")/.."
command -v dpkg-shlibdeps >/dev/null || {
  echo "package.sh: dpkg-shlibdeps is missing: apt-get install dpkg-dev" >&2
  exit 1
}
tools/build.sh lexmorix lexmorix-basic
rm -f build/lexmorix_*.deb
(cd build && cpack -G DEB >/dev/null)
ls build/lexmorix_*.deb
