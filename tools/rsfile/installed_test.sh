#!/bin/sh
# Installs the build tree into a fresh prefix and runs the installed rsfile
# with an empty environment: it must find the library through its rpath.
#   installed_test.sh BUILD_DIR WORKDIR
set -eu
build=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cmake --install "$build" --prefix "$work/prefix" >/dev/null
rsfile=$work/prefix/bin/rsfile
[ -f "$work/prefix/share/man/man1/rsfile.1" ] || { echo "FAIL: no man page installed" >&2; exit 1; }
env -i "$rsfile" --version | grep -q "format version 3" || { echo "FAIL: installed rsfile does not run" >&2; exit 1; }
seq 1 100000 >"$work/input"
env -i "$rsfile" -q encode "$work/input" "$work/input.rs"
env -i "$rsfile" -q decode "$work/input.rs" "$work/output"
cmp "$work/input" "$work/output"
echo "installed rsfile runs"
