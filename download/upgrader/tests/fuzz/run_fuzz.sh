#!/bin/sh
# Runs the upgrader's answer fuzz target (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) over the answer's reader, the version comparison
# and the upgrader's trace for VARN_FUZZ_SECONDS (10 by default) with a fixed
# seed, seeded with upgrade answers. Any finding fails the test.
# Usage: run_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
# Seeds: the version byte, then an answer (command, result, 42 bytes, product id, version, last byte).
answer() {  # file, version selector, command bytes, version text, length
    { printf "$2$3\000\000"; head -c 45 /dev/zero; printf '0000000042'; printf "$4"; head -c 8 /dev/zero; } |
        head -c "$5" > "$work/corpus/$1"
}
answer newer '\001' '\026\001' '1.18.00' 68
answer same '\001' '\026\001' '1.17.00' 68
answer none '\000' '\046\001' '0.01.00' 68
answer short '\001' '\026\001' '1.18.00' 31
answer command '\002' '\025\001' '1.18.00' 68

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
