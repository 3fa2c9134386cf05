#!/bin/sh
# Builds the platform archive's fuzz target with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# over the extraction, the handset's core calls it makes and, loaded as on the handset, "varn_libz.dll" (built
# without instrumentation: minizip underneath is Debian's own), and runs it for a bounded time with a fixed
# seed, seeded with small archives. Any finding fails the test. The handset's core is linked without the window
# system's drawing, which it reaches only for windows and the screen (never here): those references stay open.
# Usage: run_fuzz.sh CLANGXX SOURCE_DIR WORK_DIR SECONDS PYTHON
set -eu
clangxx=$1 src=$2 work=$3 seconds=$4 python=$5
hook="$src/install/setuphook"
handset="$src/handset"
minizip=/usr/include/minizip

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
binary="$work/archive_fuzz"
library="$work/varn_libz.dll"
newest=$(ls -t "$hook"/*.cpp "$hook"/*.h "$hook"/tests/fuzz/* "$handset"/coredll/* "$handset"/include/* \
    "$handset"/libz/* | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -rdynamic \
        -I"$hook" -I"$handset/include" -I"$handset/coredll" -I"$handset/gdi" -I"$minizip" \
        "$hook/platform_archive.cpp" "$hook/install_settings.cpp" "$hook/tests/fuzz/archive_fuzz.cpp" \
        "$handset"/coredll/*.cpp -ldl -lpthread -Wl,--unresolved-symbols=ignore-in-object-files -o "$binary"
    "$clangxx" -std=c++17 -O1 -g -shared -fPIC -I"$handset/include" -I"$minizip" "$handset/libz/unzip_exports.cpp" \
        -ldl -o "$library"
fi

# A scratch handset root of the fuzzer's own, with the unzip library in its \Windows.
rm -rf "$work/root"
mkdir -p "$work/root/fs/Windows" "$work/root/run"
cp "$library" "$work/root/fs/Windows/varn_libz.dll"

archive="$python $hook/tests/make_archive.py"
$archive "$work/corpus/plain" "lib/a.dll=library" "app/x/" "app/x/y.txt=some text"
$archive "$work/corpus/hostile" "../x=1" "a/../../y=2" "C:\\z=3" "l->/tmp"
$archive "$work/corpus/big" "big@5000" "small=1"

cd "$work/findings"
SETUPHOOK_FUZZ_ROOT="$work/root" exec "$binary" -seed=1 -max_total_time="$seconds" -max_len=4096 -timeout=20 \
    -rss_limit_mb=2048 -print_final_stats=1 "$work/corpus"
