#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and libFuzzer in ./build-fuzz and runs each in turn.
#
#   tools/fuzz.sh [seconds per target] [target ...]
#
# Seconds default to 30; targets to all of them (listfile textcodec integer paths datetime rtf).
# The seeds in fuzz/corpus/<target> are only read; the inputs a run finds are kept in
# build-fuzz/corpus/<target>, so a later run goes on from them, and a crashing input is written to
# build-fuzz/<target>-crash-<hash>. Fails when any target crashed.
set -eu
cd "$(dirname "$0")/.."
tools/install-deps.sh fuzz
seconds=${1:-30}
[ $# -gt 0 ] && shift
targets=${*:-listfile textcodec integer paths datetime rtf}

cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DLEXMORIX_FUZZ=ON >/dev/null
cmake --build build-fuzz

crashed=""
for t in $targets; do
  mkdir -p "build-fuzz/corpus/$t"
  echo "fuzz_$t: ${seconds} s"
  if ! build-fuzz/fuzz/fuzz_$t -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$PWD/build-fuzz/$t-" "build-fuzz/corpus/$t" "fuzz/corpus/$t" \
      >"build-fuzz/fuzz_$t.log" 2>&1; then
    tail -n 40 "build-fuzz/fuzz_$t.log"
    crashed="$crashed $t"
  else
    grep -E '^Done|stat::number_of_executed_units' "build-fuzz/fuzz_$t.log" | head -n 1
  fi
done
if [ -n "$crashed" ]; then
  echo "fuzz targets that crashed:$crashed (inputs in build-fuzz/*-crash-*)"
  exit 1
fi
echo "fuzz targets clean: $targets"
