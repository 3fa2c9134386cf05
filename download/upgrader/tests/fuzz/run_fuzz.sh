#!/bin/sh
# Builds the upgrader's answer fuzz target with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) over the answer's reader, the
# version comparison and the upgrader's trace, and runs it for a bounded time
# with a fixed seed, seeded with upgrade answers. Any finding fails the test.
# Usage: run_fuzz.sh CLANGXX DOWNLOAD_DIR PLATFORM_INCLUDE WORK_DIR SECONDS
set -eu
clangxx=$1 download=$2 platform=$3 work=$4 seconds=$5
up="$download/upgrader"

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
binary="$work/upgrade_answer_fuzz"
sources="$up/upgrade_answer.cpp $download/common/dl_version.cpp"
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
newest=$(ls -t $sources "$up"/*.h "$download"/common/*.h "$download"/trace/* "$up"/tests/fuzz/* | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DDL_TRACE_BUILD=2 -I"$up" -I"$download/common" -I"$download/trace" -I"$download/downloader" \
        -I"$download/omadl_src/include" -I"$platform" \
        $sources "$download"/trace/*.cpp "$up/tests/fuzz/answer_fuzz.cpp" -o "$binary"
fi

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
