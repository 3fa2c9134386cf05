#!/bin/sh
# Builds the parse library's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time with a fixed seed, seeded with the
# fixtures and a few broken documents. Any finding fails.
# Usage: run_xmlscn_fuzz.sh CLANGXX SOURCE_DIR PLATFORM_INCLUDE IRRXML_INCLUDE WORK_DIR SECONDS
set -eu
clangxx=$1 src=$2 platform=$3 irrxml=$4 work=$5 seconds=$6

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
binary="$work/xmlscn_fuzz"
newest=$(ls -t "$src"/xmlscn.cpp "$src"/include/xmlscn.h "$src"/tests/xmlscn_fuzz*.cpp | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DXMLSCN_STRICT_WALK -I"$src/include" -I"$platform" -I"$irrxml" "$src"/xmlscn.cpp \
        "$src"/tests/xmlscn_fuzz.cpp "$src"/tests/xmlscn_fuzz_platform.cpp -lIrrlicht -o "$binary"
fi

cp "$src"/tests/corpus/*.xml "$work/corpus/"
printf '<a k="x<y"><b></a>' > "$work/corpus/broken1.xml"
printf '<a><!-- x <b> --><![CDATA[]]>&amp;z</a><c/' > "$work/corpus/broken2.xml"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
