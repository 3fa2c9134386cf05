#!/bin/sh
# Runs the toolkit's picture fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with the test pictures. Any finding fails the test.
# Usage: run_fuzz.sh BINARY ROTEL_DIR WORK_DIR
set -eu
binary=$1 rotel=$2 work=$3
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

# Seeds: the scene's pictures behind a few geometry bytes.
for f in "$rotel"/tests/data/scene/*.raw "$rotel"/tests/data/scene/*.png "$rotel"/tests/data/*.gif; do
    printf '\002\001\000\000\006\004\000\000\040\040\377\002\004' | cat - "$f" > "$work/corpus/$(basename "$f")"
done

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
