#!/bin/sh
# Builds the toolkit's fuzz targets that run over the real platform library and handset (createImage, the skin file
# readers) with clang in a tree of their own, where the handset, the platform library, PICTA and the toolkit all
# carry libFuzzer's coverage, AddressSanitizer and UndefinedBehaviorSanitizer; then runs one target for a bounded
# time with a fixed seed on a fresh handset root made from that tree's image. Any finding fails the test.
# The first run builds the tree (a few minutes); later runs rebuild what changed. Tests sharing the tree hold the
# CTest resource lock "rotel_fuzz_tree".
# Usage: run_port_fuzz.sh CLANG CLANGXX SOURCE_DIR TREE_DIR WORK_DIR HANDSETCTL PYTHON TARGET SECONDS
set -eu
clang=$1 clangxx=$2 src=$3 tree=$4 work=$5 handsetctl=$6 python=$7 target=$8 seconds=$9

mkdir -p "$tree" "$work"
launcher=""
if command -v ccache >/dev/null 2>&1; then launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
# shellcheck disable=SC2086
cmake -S "$src" -B "$tree" -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER="$clang" -DCMAKE_CXX_COMPILER="$clangxx" \
    $launcher -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
    -DVARN_MODULES="handset;ipcclient;imagecodec;platform;rotel" -DVARN_BUILD_TESTS=OFF -DROTEL_FUZZ_BUILD=ON \
    >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; exit 1; }
cmake --build "$tree" -j2 --target rotel_fuzz_targets PICTA rotelImeRes >"$work/build.log" 2>&1 \
    || { tail -n 60 "$work/build.log"; exit 1; }

# A fresh root and corpus each run: the seeded run is the same every time.
root="$work/root"
rm -rf "$root" "$work/corpus"
mkdir -p "$root" "$work/corpus" "$work/findings"
"$handsetctl" --root "$root" create --image "$tree/image" >/dev/null
export VARN_HANDSET_ROOT="$root"

data="$src/rotel/tests/data"
i=0
case "$target" in
rotel_create_image_fuzz)
    # The test pictures behind the three choice bytes (each way of making, own and asked sizes), with sixteen
    # geometry bytes after them.
    for f in "$data"/scene/*.raw "$data"/scene/*.png "$data"/*.gif; do
        for lead in '\000\000\000' '\001\377\220' '\002\240\377' '\003\210\230'; do
            { printf "$lead"; cat "$f"; printf '\002\001\000\000\006\004\040\040\377\002\004\010\020\001\002\003'; } \
                >"$work/corpus/seed$i"
            i=$((i + 1))
        done
    done
    binary="$tree/rotel/tests/fuzz/rotel_create_image_fuzz" ;;
fuzz_skin_file | fuzz_skin_record)
    # The skin test files written by respack: whole files behind a mode byte, and the test delegate's style fields.
    "$python" "$src/rotel/resource/tests/make_skin_fixtures.py" "$src/rotel/tools/respack/respack.py" \
        "$work/fixtures" >/dev/null
    if [ "$target" = fuzz_skin_file ]; then
        for f in "$work"/fixtures/*.res; do
            for lead in '\000' '\001' '\004' '\002'; do
                { printf "$lead"; cat "$f"; } >"$work/corpus/seed$i"
                i=$((i + 1))
            done
        done
    else
        cp "$work/fixtures/style_fields.bin" "$work/corpus/style"
        printf '\012\000\000\000' >"$work/corpus/short"
    fi
    binary="$tree/rotel/resource/tests/fuzz/$target" ;;
*)
    echo "unknown target $target" >&2
    exit 2 ;;
esac

# Leaks inside system libraries that the handset calls are theirs, not findings.
export LSAN_OPTIONS="suppressions=$src/rotel/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work/corpus"
