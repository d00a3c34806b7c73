#!/bin/sh
# Drives rsfile through a protected file's life: round trips, damage that the
# code corrects (bursts of up to 16 bytes per codeword of an interleaved
# block, a damaged header), damage beyond it, and bad input.
#   rsfile_test.sh RSFILE WORKDIR
set -eu
rsfile=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cd "$work"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# expect STATUS COMMAND...: runs the command, output in out.txt and err.txt.
expect() {
  wanted=$1
  shift
  status=0
  "$@" >out.txt 2>err.txt || status=$?
  if [ "$status" -ne "$wanted" ]; then
    cat out.txt err.txt >&2
    fail "'$*' exited with $status, expected $wanted"
  fi
}

mentions() {
  grep -q "$1" err.txt || { cat err.txt >&2; fail "no '$1' in the error output"; }
}

# overwrite FILE OFFSET LENGTH: LENGTH bytes of 'U' from OFFSET on. The
# originals are digits and newlines, so every data byte hit really changes.
overwrite() {
  head -c "$3" /dev/zero | tr '\000' 'U' | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

# slice FILE OFFSET LENGTH
slice() {
  tail -c "+$(($2 + 1))" "$1" | head -c "$3"
}

same() {
  cmp -s "$1" "$2" || fail "$1 and $2 differ"
}

header=255
block=$((255 * 128)) # a full block on disk: 128 codewords
data=$((223 * 128))  # the data bytes at its start

# 348894 bytes: 1565 codewords, 12 full blocks and one of 29 codewords.
seq 1 60000 >input
cp input expected.input
expect 0 "$rsfile" encode input protected
[ "$(wc -c <protected)" -eq $((header + 1565 * 255)) ] || fail "protected file has the wrong size"
expect 0 "$rsfile" decode protected output
same input output
cp protected pristine

: >empty
expect 0 "$rsfile" encode empty empty.rs
expect 0 "$rsfile" decode empty.rs empty.out
same empty empty.out

head -c 1000 input >short
expect 0 "$rsfile" encode short short.rs
expect 0 "$rsfile" decode short.rs short.out
same short short.out

# Correctable: 16 bad header bytes; a 2048-byte burst in block 0; one that
# runs from block 5's data into its parity; 16 * 29 bytes in the last block.
overwrite protected 20 16
overwrite protected $((header + 1000)) 2048
overwrite protected $((header + 5 * block + data - 1000)) 2048
overwrite protected $((header + 12 * block)) $((16 * 29))
expect 0 "$rsfile" decode protected output
same input output
grep -q "symbols corrected" out.txt || fail "decode did not report its corrections"
expect 0 "$rsfile" repair protected
same protected pristine
expect 0 "$rsfile" decode protected output
same input output

# Beyond repair: 17 bad bytes in every codeword of block 3, and a burst that
# can be corrected in block 7. Everything but block 3 comes back.
overwrite protected $((header + 3 * block + 100)) $((17 * 128))
overwrite protected $((header + 7 * block + 5000)) 1500
expect 1 "$rsfile" decode protected output
mentions "could not be corrected"
mentions "block 3: original bytes $((3 * data)) .. $((4 * data - 1))"
[ "$(wc -c <output)" -eq "$(wc -c <input)" ] || fail "decode wrote the wrong length"
slice input 0 $((3 * data)) >expected.head
slice output 0 $((3 * data)) >got.head
same expected.head got.head
tail -c "+$((4 * data + 1))" input >expected.tail
tail -c "+$((4 * data + 1))" output >got.tail
same expected.tail got.tail
expect 1 "$rsfile" repair protected
slice pristine $((header + 7 * block)) "$block" >expected.block
slice protected $((header + 7 * block)) "$block" >got.block
same expected.block got.block

# Bad input and bad usage.
expect 2 "$rsfile" decode input output
mentions "not a file protected by rsfile"
head -c $((header + 3 * block)) pristine >truncated
expect 2 "$rsfile" decode truncated output
mentions "truncated"
cp pristine longer
echo extra >>longer
expect 2 "$rsfile" repair longer
mentions "longer than written"
overwrite pristine 0 17
expect 2 "$rsfile" decode pristine output
mentions "header is damaged beyond repair"
expect 2 "$rsfile" decode missing output
mentions "cannot open missing"
expect 2 "$rsfile" encode input input
mentions "the same file"
same input expected.input
expect 2 "$rsfile" encode input
mentions "usage"
expect 2 "$rsfile" scramble input output
mentions "usage"
echo "rsfile: all checks passed"
