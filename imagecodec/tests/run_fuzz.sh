#!/bin/sh
# Runs the PICTA fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with the test fixtures. Any finding
# fails the test.
# Usage: run_fuzz.sh BINARY WORK_DIR FIXTURE_DIR
set -eu
binary=$1 work=$2 fixtures=$3
seconds=${VARN_FUZZ_SECONDS:-10}

# A fresh corpus each run: the seeded run is the same every time.
rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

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
