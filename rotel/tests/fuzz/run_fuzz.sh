#!/bin/sh
# Builds the toolkit's picture fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time with a fixed seed, seeded with the test pictures. Any finding fails the test.
# Usage: run_fuzz.sh CLANGXX ROTEL_DIR WORK_DIR SECONDS
set -eu
clangxx=$1 rotel=$2 work=$3 seconds=$4

mkdir -p "$work/corpus" "$work/findings"
binary="$work/rotel_image_fuzz"
newest=$(ls -t "$rotel"/port/varn/pixel_paths.* "$rotel"/tests/fuzz/image_fuzz.cpp | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$rotel/port/varn" "$rotel/port/varn/pixel_paths.cpp" "$rotel/tests/fuzz/image_fuzz.cpp" -o "$binary"
fi

# Seeds: the scene's pictures behind a few geometry bytes.
for f in "$rotel"/tests/data/scene/*.raw "$rotel"/tests/data/scene/*.png "$rotel"/tests/data/*.gif; do
    printf '\002\001\000\000\006\004\000\000\040\040\377\002\004' | cat - "$f" > "$work/corpus/$(basename "$f")"
done

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
