#!/bin/sh
# Builds the picture converter's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time from fixed seeds. Any finding fails.
# Usage: run_fuzz.sh CLANGXX SOURCE_DIR PORT_DIR WORK_DIR SECONDS
set -eu
clangxx=$1 src=$2 port=$3 work=$4 seconds=$5

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
binary="$work/imgconv_fuzz"
newest=$(ls -t "$src"/*.cpp "$src"/*.h "$src"/arm/*.cpp "$src"/arm/*.h "$src"/tests/imgconv_fuzz.cpp "$port"/*.cpp "$port"/*.h | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$src" -I"$port" "$src"/*.cpp "$src"/arm/*.cpp "$port"/codec_port_layer.cpp "$src"/tests/imgconv_fuzz.cpp \
        -o "$binary" -lunicorn
fi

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
