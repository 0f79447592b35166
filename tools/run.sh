#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the two programs, and starts the full edition (lexmorix-basic:
# pass "basic") in the folder this was run from, where it reads and writes its list files.
set -eu
tools=$(dirname "$0")
"$tools/install-deps.sh"
"$tools/build.sh" lexmorix lexmorix-basic
build=$(cd "$tools/../build" && pwd)
if [ "${1:-}" = "basic" ]; then exec "$build/lexmorix-basic"; fi
exec "$build/lexmorix"
