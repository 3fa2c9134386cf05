#!/bin/sh
# Builds a fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer): the
# MP4 reader's (m4_fuzz, the default) or the demuxer's (plm_fuzz), and runs it for a bounded time
# from fixed seeds. Any finding fails.
# Usage: run_fuzz.sh CLANGXX PYTHON SOURCE_DIR HANDSET_INCLUDE WORK_DIR SECONDS [FILES_DIR [TARGET]]
set -eu
clangxx=$1 python=$2 src=$3 include=$4 work=$5 seconds=$6 files=${7:-} target=${8:-m4_fuzz}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
binary="$work/$target"
demuxer=""
if [ "$target" = plm_fuzz ]; then demuxer="$src/plm_demuxer.cpp"; fi
newest=$(ls -t "$src"/*.cpp "$src"/*.h "$src"/tests/$target.cpp "$src"/tests/m4_test_util.h | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$src" -I"$include" "$src"/resource_impl.cpp "$src"/m4_stream.cpp "$src"/m4_atom_factory.cpp \
        "$src"/m4_movie_boxes.cpp "$src"/m4_sample_tables.cpp "$src"/m4_list.cpp "$src"/m4_desc.cpp \
        "$src"/m4_sample_entries.cpp "$src"/m4_operator_boxes.cpp "$src"/m4_movie.cpp "$src"/m4_sample_lookup.cpp "$src"/m4_api.cpp \
        "$src"/aac_info.cpp $demuxer "$src"/tests/$target.cpp -lfaad -o "$binary"
fi
"$python" "$src"/tests/m4_seeds.py "$work/corpus" $files

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
