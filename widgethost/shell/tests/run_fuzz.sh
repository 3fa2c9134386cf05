#!/bin/sh
# Runs the command-line fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed. Any finding fails the test.
# Usage: run_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
printf 'VARN_NORMAL_ m100s00302 DEFAULT_ACTION "/My Storage/a b.widget"' > "$work/corpus/start"
printf 'ab"cd ef"gh ""  x' > "$work/corpus/quotes"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -max_len=30000 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work/corpus"
