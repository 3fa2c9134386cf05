#!/bin/sh
# Builds the downloader's store-answer fuzz target with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) over the readers, the parse
# library and a stand-in platform, and runs it for a bounded time with a fixed
# seed, seeded with store answers and a notification's text. Any finding fails the test.
# Usage: run_fuzz.sh CLANGXX DOWNLOAD_DIR PLATFORM_INCLUDE WORK_DIR SECONDS IRRXML_INCLUDE
set -eu
clangxx=$1 download=$2 platform=$3 work=$4 seconds=$5 irrxml=$6
dl="$download/downloader"
xml="$download/xmlparse"

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
binary="$work/answer_fuzz"
sources="$dl/dl_store_answer.cpp $dl/dl_address.cpp $xml/xmlscn.cpp"
printf '<result><code>0</code><dd_url>http://dd.example/a.dd</dd_url></result>' > "$work/corpus/dd"
printf '<result><code>1</code><dd_url>\nhttp://x\n</dd_url></result>' > "$work/corpus/refused"
printf '<result><code>0</code><ip>10.0.0.1</ip><port>7044</port><pending_info><prchsId>P1</prchsId><prodId>A1</prodId><charge>Y</charge></pending_info><pending_info><prodId>A2</prodId></pending_info></result>' > "$work/corpus/list"
printf '<r><pending_info><pending_info><prodId>x</prodId></pending_info></r>' > "$work/corpus/nested"
printf '\v\v\vl0000zeldl go http://buy.kivo.mrx:7044/dd?x=1\n' > "$work/corpus/push"
newest=$(ls -t $sources "$dl"/*.h "$download"/trace/* "$dl"/tests/fuzz/* | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DDL_TRACE_BUILD=1 -I"$dl" -I"$download/omadl_src/fuzz" -I"$download/trace" -I"$platform" \
        -I"$xml/include" -I"$irrxml" $sources "$download"/trace/*.cpp "$dl/tests/fuzz/answer_fuzz.cpp" -lIrrlicht \
        -o "$binary"
fi

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
