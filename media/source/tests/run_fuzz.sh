#!/bin/sh
# Runs a fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer), the MP4 reader's or
# the demuxer's, for VARN_FUZZ_SECONDS (10 by default) from fixed seeds. Any finding fails.
# Usage: run_fuzz.sh BINARY PYTHON SOURCE_DIR WORK_DIR [FILES_DIR]
set -eu
binary=$1 python=$2 src=$3 work=$4 files=${5:-}
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
"$python" "$src"/tests/m4_seeds.py "$work/corpus" $files

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
