#!/bin/sh
# Runs the picture converter's fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# for VARN_FUZZ_SECONDS (10 by default) from fixed seeds. Any finding fails.
# Usage: run_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

# Seeds: the decoders' two calls, a turned scaled planar conversion at tier 4, split mode and
# a packed source (format, width, height twice; quality, orientation, tier index, fit, b, c, s, flags).
printf '\017\100\060\005\060\100\001\002\002\000\200\200\200\000' > "$work/corpus/decoder"
printf '\005\060\100\005\060\100\001\005\002\000\200\200\200\002' > "$work/corpus/mirror"
printf '\017\040\040\017\100\100\002\002\003\000\200\200\200\000' > "$work/corpus/tier4"
printf '\017\041\027\005\023\045\002\001\004\001\212\160\220\001' > "$work/corpus/split"
printf '\010\043\021\001\051\031\002\003\001\002\200\200\200\003' > "$work/corpus/packed"
printf '\377\000\010\000\120\031\031\022\037\037\001\004\000\003\200\000\200\001' > "$work/corpus/rawword"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
