#!/bin/sh
# Instructions per call of the benchmark's grid cases, counted by callgrind:
#   bench/instructions.sh BENCH [CASES [CALLS]]
# BENCH is the built rukot_bench, CASES a regular expression over the case
# names (kernel/code/scenario, as in the grid), CALLS the calls per case.
# Valgrind runs AVX2, SSSE3 and the portable code but not AVX-512, so under
# it the default kernel is what an AVX2 machine would dispatch.
set -eu
bench=$1
cases=${2:-'^(peer|default)/'}
calls=${3:-1000}
dumps=$(mktemp -d)
trap 'rm -rf "$dumps"' EXIT
valgrind --tool=callgrind --callgrind-out-file="$dumps/out.%p" \
  "$bench" --instructions="$calls" --cases="$cases" >/dev/null 2>"$dumps/log" ||
  { cat "$dumps/log" >&2; exit 1; }
printf '%-48s %12s\n' case "instr/call"
for dump in $(ls "$dumps"/out.*.* | awk -F. '{ print $NF, $0 }' | sort -n | cut -d' ' -f2); do
  name=$(sed -n 's/^desc: Trigger: Client Request: //p' "$dump")
  total=$(sed -n 's/^summary: //p' "$dump")
  printf '%-48s %12d\n' "$name" $((total / calls))
done
