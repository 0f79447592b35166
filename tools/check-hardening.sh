#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks that the programs in build/ carry Debian's hardening (cmake/Hardening.cmake); needs
# hardening-check (devscripts).
#
# hardening-check reads what the linker decided: PIE, the stack protector, RELRO and immediate
# binding. Two of its checks cannot pass here, so the compiler's part is read elsewhere:
# - control-flow protection: Debian 12's C start files carry no IBT/SHSTK mark, so no program
#   linked there has it as a whole; instead every compile unit of the program must record
#   -fcf-protection (with the stack protector and stack-clash protection) in its debug info;
# - _FORTIFY_SOURCE: the checked C library calls appear only where a buffer's size is known when
#   compiling, which the program's code never has; instead every compile command must define it.
set -eu
cd "$(dirname "$0")/.."
flags="-fstack-protector-strong -fstack-clash-protection"
[ "$(uname -m)" = x86_64 ] && flags="$flags -fcf-protection"
for program in build/lexmorix build/lexmorix-basic; do
  hardening-check --nofortify --nocfprotection "$program"
  readelf --debug-dump=info --dwarf-depth=1 "$program" | awk -v program="$program" \
    -v flags="$flags" '
    /DW_AT_producer/ { producer = $0; next }
    /DW_AT_name/ && producer != "" {
      n = split(flags, wanted, " ")
      for (i = 1; i <= n; i++)
        if (index(producer " ", " " wanted[i] " ") == 0 && index(producer, " " wanted[i] "=") == 0) {
          print program ": " $NF " was compiled without " wanted[i] > "/dev/stderr"
          bad = 1
        }
      units++
      producer = ""
    }
    END {
      if (units == 0) { print program ": no debug information to check" > "/dev/stderr"; exit 1 }
      exit bad
    }'
done
unfortified=$(grep '"command"' build/compile_commands.json | grep -vc -- '-D_FORTIFY_SOURCE=2' || true)
[ "$unfortified" -eq 0 ] || {
  echo "$unfortified compile commands in build/ do not define _FORTIFY_SOURCE=2" >&2
  exit 1
}
echo "hardened: build/lexmorix build/lexmorix-basic"
