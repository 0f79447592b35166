#!/bin/sh
# Installs what is missing, builds, and starts the full edition (lexmorix-basic: pass "basic").
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh
tools/build.sh
if [ "${1:-}" = "basic" ]; then exec build/lexmorix-basic; fi
exec build/lexmorix
