#!/bin/sh
# Instructions per codec call on each kernel, a figure that holds on any
# processor, where timings do not:
#   bench/instructions.sh RUKOT_CALLS [EMULATOR...]
# RUKOT_CALLS is a built rukot_calls (built with the tests). Without an
# emulator, callgrind counts (valgrind runs AVX2, SSSE3 and the portable
# code but not AVX-512, so "default" is what an AVX2 machine dispatches);
# with one (e.g. qemu-aarch64 -L /usr/aarch64-linux-gnu), qemu's log of
# executed instructions does. Each figure is the difference between CALLS
# calls and none, divided by CALLS, so set-up is not counted.
set -eu
calls_program=$1
shift
calls=${CALLS:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# count ARGS...: instructions executed by rukot_calls ARGS.
count() {
  if [ -n "$emulator" ]; then
    # One instruction per translated block and no chaining: each executed
    # instruction is one line of the log.
    $emulator -singlestep -d exec,nochain -D "$work/log" "$calls_program" "$@"
    grep -c '^Trace' "$work/log"
  else
    valgrind --tool=callgrind --callgrind-out-file="$work/out" "$calls_program" "$@" 2>/dev/null
    sed -n 's/^summary: //p' "$work/out"
  fi
}

emulator="$*"
# The kernels the counter's processor runs; the software model of the GFNI
# instructions is for the tests, and its count says nothing.
lister=${emulator:-valgrind -q}
kernels="default $($lister "$calls_program" kernels | grep -v -x -e plain -e GFNI512model | tr '\n' ' ')"

# name poly m n k errors erasures
cases='RS(255,223)|0x11D 8 255 223 0 0|encode clean
RS(255,223)|0x11D 8 255 223 16 0|16 errors
RS(255,223)|0x11D 8 255 223 0 32|32 erasures
RS(255,223)|0x11D 8 255 223 8 16|8e+16f
RS(255,247)|0x11D 8 255 247 4 0|4 errors
RS(255,251)|0x11D 8 255 251 2 0|2 errors
RS(64,32)|0x11D 8 64 32 0 0|encode clean
RS(64,32)|0x11D 8 64 32 16 0|16 errors
RS(40,8)|0x11D 8 40 8 16 0|16 errors
RS(15,11)|0x13 4 15 11 2 0|2 errors'

printf '%-26s' "instructions per call"
for kernel in $kernels; do printf ' %10s' "$kernel"; done
printf '\n'
echo "$cases" | while IFS='|' read -r name code label; do
  set -- $code
  for call in $(case $label in "encode clean") echo encode BM EE ;; *) echo BM EE ;; esac); do
    row="$name $label"
    [ "$label" = "encode clean" ] && row="$name $([ "$call" = encode ] && echo encode || echo clean)"
    printf '%-26s' "$row $([ "$call" = encode ] || echo "$call")"
    for kernel in $kernels; do
      none=$(count "$kernel" "$@" "$call" 0)
      many=$(count "$kernel" "$@" "$call" "$calls")
      printf ' %10d' $(((many - none) / calls))
    done
    printf '\n'
  done
done
