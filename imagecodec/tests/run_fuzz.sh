#!/bin/sh
# Builds the PICTA fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs it for a bounded time, seeded with the test fixtures. Any finding fails the test.
# Usage: run_fuzz.sh CLANGXX SOURCE_DIR WORK_DIR FIXTURE_DIR SECONDS
set -eu
clangxx=$1 src=$2 work=$3 fixtures=$4 seconds=$5

# A fresh corpus each run: the seeded run is the same every time.
rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
binary="$work/picta_fuzz"
newest=$(ls -t "$src"/*.cpp "$src"/*.h "$src"/tests/picta_fuzz.cpp "$src"/tests/display_stub.cpp | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$src" "$src"/*.cpp "$src"/tests/picta_fuzz.cpp "$src"/tests/display_stub.cpp -ljpeg -o "$binary"
fi

# Seeds: every frame of every fixture stream, behind each selector byte kind (exact size and
# scaled) and the frame's index.
awk '$1 == "stream" { print $3, $6 }' "$fixtures/manifest.txt" | while read -r file frames; do
    frame=0
    while [ "$frame" -lt "$frames" ]; do
        index=$(printf '\\%03o' "$frame")
        printf "\\000$index" | cat - "$fixtures/$file" > "$work/corpus/$file.$frame.0"
        printf "\\101$index" | cat - "$fixtures/$file" > "$work/corpus/$file.$frame.1"
        frame=$((frame + 1))
    done
done

for f in "$fixtures"/seed_*.saf; do
    name=$(basename "$f")
    printf '\000\000' | cat - "$f" > "$work/corpus/$name.0"
    printf '\101\000' | cat - "$f" > "$work/corpus/$name.1"
done

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
