#!/bin/sh
# Builds createImage's fuzz target with clang in a tree of its own, where the handset, the platform library, PICTA
# and the toolkit all carry libFuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer, then runs it for a
# bounded time with a fixed seed on a fresh handset root made from that tree's image. Any finding fails the test.
# The first run builds the tree (a few minutes); later runs rebuild what changed.
# Usage: run_create_image_fuzz.sh CLANG CLANGXX SOURCE_DIR WORK_DIR HANDSETCTL SECONDS
set -eu
clang=$1 clangxx=$2 src=$3 work=$4 handsetctl=$5 seconds=$6

mkdir -p "$work"
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# shellcheck disable=SC2086
cmake -S "$src" -B "$work/tree" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="$clangxx" \
    $launcher -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVARN_MODULES="handset;ipcclient;imagecodec;platform;rotel" -DVARN_BUILD_TESTS=OFF -DROTEL_FUZZ_BUILD=ON \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$work/tree" -j2 --target rotel_create_image_fuzz PICTA >"$work/build.log" 2>&1 \
    || { tail -n 60 "$work/build.log"; exit 1; }

# A fresh root and corpus each run: the seeded run is the same every time.
root="$work/root"
rm -rf "$root" "$work/corpus"
mkdir -p "$root" "$work/corpus" "$work/findings"
"$handsetctl" --root "$root" create --image "$work/tree/image" >/dev/null
export VARN_HANDSET_ROOT="$root"

# Seeds: the test pictures behind the three choice bytes (each way of making, own and asked sizes), with sixteen
# geometry bytes after them.
data="$src/rotel/tests/data"
i=0
for f in "$data"/scene/*.raw "$data"/scene/*.png "$data"/*.gif; do
    for lead in '\000\000\000' '\001\377\220' '\002\240\377' '\003\210\230'; do
        { printf "$lead"; cat "$f"; printf '\002\001\000\000\006\004\040\040\377\002\004\010\020\001\002\003'; } \
            >"$work/corpus/seed$i"
        i=$((i + 1))
    done
done

cd "$work/findings"
exec "$work/tree/rotel/tests/fuzz/rotel_create_image_fuzz" -seed=1 -max_total_time="$seconds" -timeout=20 \
    -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 "$work/corpus"
