#!/bin/sh
# Builds the orbxml fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time with a fixed seed, seeded with small documents. Any finding fails.
# Usage: run_orbxml_fuzz.sh CLANGXX SOURCE_DIR WORK_DIR SECONDS
set -eu
clangxx=$1 src=$2 work=$3 seconds=$4

mkdir -p "$work/corpus" "$work/findings"
binary="$work/orbxml_fuzz"
common="$src/src/common"
newest=$(ls -t "$common"/orbxml*.cpp "$common"/orbxml*.h "$src"/tests/orbxml_fuzz.cpp | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$common" "$common"/orbxml_parse.cpp "$common"/orbxml_write.cpp "$common"/orbxml_tree.cpp \
        "$src"/tests/orbxml_fuzz.cpp -o "$binary"
fi

printf '<?xml version="1.0" encoding="euc-kr"?>\n<r a="1" b="x&amp;y"><c>t &lt; u</c><!-- n --><d/></r>' \
    > "$work/corpus/plain.xml"
printf '<?xml version="1.0"?><w><![CDATA[<raw>]]></w><x>&#65;&#x41;&apos;</x>' > "$work/corpus/cdata.xml"
printf '<?xml ?><!-- lead --><a><b><c k="v">x</c></b></a>' > "$work/corpus/nested.xml"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
