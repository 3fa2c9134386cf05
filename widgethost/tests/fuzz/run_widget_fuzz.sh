#!/bin/sh
# Runs the widget fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for VARN_FUZZ_SECONDS (10
# by default) with a fixed seed on a fresh handset root made from the build's image, seeded with the sample and
# test widgets. Any finding fails the test.
# Usage: run_widget_fuzz.sh BINARY SOURCE_DIR WORK_DIR HANDSETCTL IMAGE_DIR
set -eu
binary=$1 src=$2 work=$3 handsetctl=$4 image=$5
seconds=${VARN_FUZZ_SECONDS:-10}

root="$work/root"
rm -rf "$root" "$work/corpus"
mkdir -p "$root" "$work/corpus" "$work/findings"
"$handsetctl" --root "$root" create --image "$image" >/dev/null
export VARN_HANDSET_ROOT="$root"

for w in "$src/widgethost/samples/hello" "$src/widgethost/tests/widgets/clock"; do
    { cat "$w/main.xml"; printf '|||'; cat "$w/main.js"; } >"$work/corpus/$(basename "$w")"
done
printf '<?xml version="1.0"?><widget color="#123" onStart="f"><widget onKey="k"/></widget>|||function f(a){print(a);include("x.js");}function k(s,a,c){return c=="SELECT";}' \
    >"$work/corpus/handlers"

cat "$src/rotel/tests/fuzz/lsan.supp" "$src/widgethost/tests/fuzz/lsan.supp" >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=16384 \
    -print_final_stats=1 "$work/corpus"
