#!/bin/sh
# Runs the platform archive's fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer): the extraction
# over the handset's core and, loaded as on the handset, "varn_libz.dll", for VARN_FUZZ_SECONDS (10 by default)
# with a fixed seed, seeded with small archives. Any finding fails the test.
# Usage: run_fuzz.sh BINARY LIBZ_LIBRARY SOURCE_DIR WORK_DIR PYTHON
set -eu
binary=$1 library=$2 src=$3 work=$4 python=$5
seconds=${VARN_FUZZ_SECONDS:-10}
hook="$src/install/setuphook"

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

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
