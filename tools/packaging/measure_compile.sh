#!/usr/bin/env bash
# Compiler and linker launcher that appends every step's CPU time and peak memory to
# $TERVOLO_COMPILE_LOG (tab-separated: user s, system s, max RSS KiB, wall s, output).
# Configure with -DCMAKE_CXX_COMPILER_LAUNCHER=<this> (and the C and linker launchers);
# summarise with tools/packaging/compile_stats.py.
out=?
prev=
for arg in "$@"; do
    [ "$prev" = "-o" ] && out=$arg
    prev=$arg
done
[ -n "${TERVOLO_COMPILE_LOG:-}" ] || exec "$@"
exec /usr/bin/time -a -o "$TERVOLO_COMPILE_LOG" -f "%U	%S	%M	%e	$out" "$@"
