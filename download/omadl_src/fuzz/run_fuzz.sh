#!/bin/sh
# Builds the download library's HTTP fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) over the library's own sources and a stand-in platform, and
# runs it for a bounded time with a fixed seed. Any finding fails the test.
# Usage: run_fuzz.sh CLANGXX DOWNLOAD_DIR PLATFORM_INCLUDE WORK_DIR SECONDS
set -eu
clangxx=$1 download=$2 platform=$3 work=$4 seconds=$5
src="$download/omadl_src"

mkdir -p "$work/corpus" "$work/findings"
binary="$work/omadl_http_fuzz"
# Everything but the network layer, which the target stands in for.
sources=$(ls "$src"/*.cpp | grep -v '/dl_net\.cpp$')
newest=$(ls -t $sources "$src"/*.h "$download"/trace/* "$src"/fuzz/http_fuzz.cpp | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DDL_TRACE_BUILD=3 -I"$src" -I"$src/include" -I"$download/trace" -I"$platform" \
        $sources "$download"/trace/*.cpp "$src"/fuzz/http_fuzz.cpp -o "$binary"
fi

# Seeds: whole responses, the first byte choosing the read sizes.
printf '\001HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello' > "$work/corpus/ok"
printf '\050HTTP/1.1 404 Not Found\r\ncontent-length:3\r\nX: y\r\n\r\nno!' > "$work/corpus/404"
printf '\003HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhel' > "$work/corpus/short"
printf '\007HTTP/1.1 206 Partial\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok' > "$work/corpus/twice"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
