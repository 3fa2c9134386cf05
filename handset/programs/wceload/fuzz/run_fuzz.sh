#!/bin/sh
# Builds the CAB installer's package description fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time with a fixed seed, seeded with descriptions.
# It reads only bytes: nothing is written but its own work folder. Any finding fails the test.
# Usage: run_fuzz.sh CLANGXX WCELOAD_DIR WORK_DIR SECONDS
set -eu
clangxx=$1 src=$2 work=$3 seconds=$4

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
binary="$work/package_fuzz"
newest=$(ls -t "$src"/package.cpp "$src"/package.h "$src"/fuzz/package_fuzz.cpp | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$src" "$src"/package.cpp "$src"/fuzz/package_fuzz.cpp $(pkg-config --cflags --libs libxml-2.0) \
        -o "$binary"
fi

printf '<package name="Puzzle" folder="\\Program Files\\Puzzle"><file source="puzzle.exe"/><file source="d/a.txt" target="data\\a.txt"/><shortcut name="Puzzle" target="puzzle.exe"/></package>' > "$work/corpus/puzzle"
printf '<?xml version="1.0"?><package name="R" folder="\\"><setup library="s.dll"/><pause milliseconds="10"/></package>' > "$work/corpus/root"
printf '<package name="A" folder="/P/"><file source="a" target="x/../y"/></package>' > "$work/corpus/up"
printf '<!DOCTYPE p [<!ENTITY e "x">]><package name="&e;" folder="\\P"/>' > "$work/corpus/entity"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
