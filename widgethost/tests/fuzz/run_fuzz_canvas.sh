#!/bin/sh
# Runs the canvas fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for VARN_FUZZ_SECONDS (10
# by default) with a fixed seed on a fresh handset root made from the build's image, seeded with calls at the
# 32-bit limits. Any finding, or a call that does not return within the timeout, fails the test.
# Usage: run_fuzz_canvas.sh BINARY SOURCE_DIR WORK_DIR HANDSETCTL IMAGE_DIR
set -eu
binary=$1 src=$2 work=$3 handsetctl=$4 image=$5
seconds=${VARN_FUZZ_SECONDS:-10}

root="$work/root"
rm -rf "$root" "$work/corpus"
mkdir -p "$root" "$work/corpus" "$work/findings"
"$handsetctl" --root "$root" create --image "$image" >/dev/null
export VARN_HANDSET_ROOT="$root"

# A thick line and a rectangle from one 32-bit limit to the other, an arc, and a clip and origin.
printf '\000\200\200\000\000\005\021' >"$work/corpus/line"
printf '\001\200\200\000\000\005\000' >"$work/corpus/rect"
printf '\002\005\005\002\000\001\000\002\000\001\000\000\000\001\000\005\000' >"$work/corpus/arc"
printf '\011\021\012\021\013\041\014\041\015\011\016\015\003\005\005\301\301\005' >"$work/corpus/clip"
# The picture drawn from and onto the 32-bit limits, then scaled up with its destination left of the canvas.
printf '\005\200\000\000\000\121\121\000\000\005\001\001\201\201\001\001\121\121' >"$work/corpus/image"

cat "$src/rotel/tests/fuzz/lsan.supp" "$src/widgethost/tests/fuzz/lsan.supp" >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=1024 \
    -print_final_stats=1 "$work/corpus"
