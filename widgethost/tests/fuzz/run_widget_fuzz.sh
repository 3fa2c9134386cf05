#!/bin/sh
# Builds the widget fuzz target with clang in a tree of its own, where the handset, the platform library, the
# toolkit and the widget runtime carry libFuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer
# (the packaged script engine does not); then runs it for a bounded time with a fixed seed on a fresh handset
# root made from that tree's image, seeded with the sample and test widgets. Any finding fails the test. The
# first run builds the tree (several minutes); later runs rebuild what changed.
# Usage: run_widget_fuzz.sh CLANG CLANGXX SOURCE_DIR TREE_DIR WORK_DIR HANDSETCTL SECONDS
set -eu
clang=$1 clangxx=$2 src=$3 tree=$4 work=$5 handsetctl=$6 seconds=$7

mkdir -p "$tree" "$work"
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# shellcheck disable=SC2086
cmake -S "$src" -B "$tree" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="$clangxx" \
    $launcher -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVARN_MODULES="handset;ipcclient;imagecodec;platform;rotel;widgethost" -DVARN_BUILD_TESTS=OFF \
    -DWIDGETHOST_FUZZ_BUILD=ON >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$tree" -j2 --target widget_fuzz >"$work/build.log" 2>&1 || { tail -n 60 "$work/build.log"; exit 1; }

root="$work/root"
rm -rf "$root" "$work/corpus"
mkdir -p "$root" "$work/corpus" "$work/findings"
"$handsetctl" --root "$root" create --image "$tree/image" >/dev/null
export VARN_HANDSET_ROOT="$root"

for w in "$src/widgethost/samples/hello" "$src/widgethost/tests/widgets/clock"; do
    { cat "$w/main.xml"; printf '|||'; cat "$w/main.js"; } >"$work/corpus/$(basename "$w")"
done
printf '<?xml version="1.0"?><widget color="#123" onStart="f"><widget onKey="k"/></widget>|||function f(a){print(a);include("x.js");}function k(s,a,c){return c=="SELECT";}' \
    >"$work/corpus/handlers"

cat "$src/rotel/tests/fuzz/lsan.supp" "$src/widgethost/tests/fuzz/lsan.supp" >"$work/lsan.supp"
export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$work/findings"
exec "$tree/widgethost/tests/fuzz/widget_fuzz" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
    -max_len=16384 -print_final_stats=1 "$work/corpus"
