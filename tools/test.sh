#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds, and runs every test (offscreen, no display needed).
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
cd build && ctest --output-on-failure -j2
