#!/bin/sh
# Runs the store protocol's reply fuzz target (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) for VARN_FUZZ_SECONDS (10 by default) with a fixed
# seed, seeded with the replies of the golden encoder, each behind the byte of
# its kind. Any finding fails the test.
# Usage: run_fuzz.sh BINARY PYTHON ENCODER WORK_DIR
set -eu
binary=$1 python=$2 encoder=$3 work=$4
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
"$python" "$encoder" --seeds "$work/corpus"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=12000 \
    -print_final_stats=1 "$work/corpus"
