#!/bin/sh
# Runs the content-delivery record fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with a progress, a result and a failure record. Any
# finding fails the test.
# Usage: run_dcd_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
# Words little-endian: not used, kind (101 progress, 103 result), operation, value; then the detail text.
printf '\000\000\000\000\145\000\000\000\003\000\000\000\003\000\005\000pkg\000' > "$work/corpus/progress"
printf '\000\000\000\000\147\000\000\000\001\000\000\000\000\000\000\000done\000' > "$work/corpus/result"
printf '\000\000\000\000\147\000\000\000\015\000\000\000\377\377\377\377x\000' > "$work/corpus/failure"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -max_len=300 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work/corpus"
