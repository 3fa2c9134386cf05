#!/bin/sh
# Runs the Base64 and SEED text fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with cipher texts, broken lines and foreign bytes.
# Any finding fails.
# Usage: run_cipher_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

printf 'kitkarZWLaXail6UDyN/Ukoy2z/pnmmWzrMM+8OmgTE=' > "$work/corpus/two_blocks.txt"
printf 'CXCO\r\nnaSFATCG\nESRR85ECew==' > "$work/corpus/lines.txt"
printf 'Q\200U\377JD*RE VG!==' > "$work/corpus/foreign.txt"
printf '=' > "$work/corpus/pad.txt"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
