#!/bin/sh
# Runs the image port's fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with a RAW0 frame and small pictures made by
# ImageMagick. Any finding fails.
# Usage: run_wp_image_fuzz.sh BINARY PICTURE_DIR WORK_DIR
set -eu
binary=$1 pictures=$2 work=$3
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

printf 'RAW0\002\000\000\000\002\000\000\000\030\000\000\000\001\000\002\000\003\000\004\000' > "$work/corpus/raw0"
for picture in quad.png quad.bmp anim.gif; do
    { printf '\003\003'; cat "$pictures/$picture"; } > "$work/corpus/$picture"
done

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
