#!/bin/sh
# Builds the video kit's fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) and runs it for a bounded time with a fixed seed,
# seeded with small clips made by ffmpeg. Any finding fails the test.
# Usage: run_fuzz.sh CLANGXX SOURCE_DIR WORK_DIR SECONDS
set -eu
clangxx=$1 src=$2 work=$3 seconds=$4

mkdir -p "$work/corpus" "$work/findings"
binary="$work/videokit_fuzz"
newest=$(ls -t "$src"/*.cpp "$src"/*.h "$src"/tests/videokit_fuzz.cpp | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$src" -I"$src"/../include "$src"/engine.cpp "$src"/bitstream.cpp "$src"/tests/videokit_fuzz.cpp \
        $(pkg-config --cflags --libs libavcodec libavutil) -o "$binary"
fi

# Seeds: a few pictures of each codec in start-code form, units cut by "UNIT"
# (the H.264 engine is picked by an odd first byte).
if [ ! -f "$work/corpus/h264" ]; then
    for codec in h264 mpeg4 h263; do
        case $codec in
            h264) args="-c:v libx264 -profile:v baseline -bf 0 -f h264" sel='\001' ;;
            mpeg4) args="-c:v mpeg4 -bf 0 -f m4v" sel='\000' ;;
            h263) args="-c:v h263 -f h263" sel='\000' ;;
        esac
        size=64x48; [ $codec = h263 ] && size=128x96
        ffmpeg -v error -y -f lavfi -i testsrc=size=$size:rate=10:duration=0.3 -pix_fmt yuv420p $args \
            "$work/$codec.raw"
        { printf "$sel"; cat "$work/$codec.raw"; } > "$work/corpus/$codec"
    done
fi

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
