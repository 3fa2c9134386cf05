#!/bin/sh
# Runs the video kit's fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with small clips made by ffmpeg. Any
# finding fails the test.
# Usage: run_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

mkdir -p "$work/corpus" "$work/findings"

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
