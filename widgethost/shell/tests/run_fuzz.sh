#!/bin/sh
# Builds the command-line fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) and
# runs it for a bounded time with a fixed seed. Any finding fails the test.
# Usage: run_fuzz.sh CLANGXX SOURCE_DIR WORK_DIR SECONDS
set -eu
clangxx=$1 src=$2 work=$3 seconds=$4

mkdir -p "$work/corpus" "$work/findings"
binary="$work/command_line_fuzz"
newest=$(ls -t "$src"/command_line.cpp "$src"/command_line.h "$src"/tests/command_line_fuzz.cpp | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$src" "$src"/command_line.cpp "$src"/tests/command_line_fuzz.cpp -o "$binary"
fi

printf 'VARN_NORMAL_ m100s00302 DEFAULT_ACTION "/My Storage/a b.widget"' > "$work/corpus/start"
printf 'ab"cd ef"gh ""  x' > "$work/corpus/quotes"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -max_len=30000 -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work/corpus"
