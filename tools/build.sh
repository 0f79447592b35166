#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds lexmorix in ./build (Release with debug info): everything, or only the
# targets named (tools/build.sh lexmorix lexmorix-basic).
set -eu
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then cmake --build build --target "$@"; else cmake --build build; fi
