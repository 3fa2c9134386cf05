#!/bin/sh
# Builds the widget database fuzz target with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) over an in-memory file port and runs it for a bounded time with a
# fixed seed, seeded with a pool and databases written by the format script. Any finding fails.
# Usage: run_widgetdb_fuzz.sh CLANGXX PYTHON SOURCE_DIR WORK_DIR SECONDS
set -eu
clangxx=$1 python=$2 src=$3 work=$4 seconds=$5

mkdir -p "$work/corpus" "$work/findings" "$work/seed"
binary="$work/widgetdb_fuzz"
engine="$src/port/varn/platform"
newest=$(ls -t "$engine"/db_*.cpp "$engine"/db_*.h "$src"/tests/widgetdb_fuzz.cpp | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -I"$engine" -I"$src/src/common" "$engine"/db_storage.cpp "$engine"/db_manager.cpp \
        "$engine"/db_records.cpp "$engine"/db_fields.cpp "$engine"/db_shadow.cpp \
        "$src"/tests/widgetdb_fuzz.cpp -o "$binary"
fi

# Seeds: databases written by the format script, with the names and folders the target uses.
"$python" - "$src/tests" "$work/seed" "$work/corpus" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
import widgetdb_format as f
rows = [("ab", "x"), ("q", "yy"), ("m", "")]
parts = [b"\x03\x00\x00\x00db/^a^db/^b^db/w/^c^"]
for folder, name, fill, deleted in (("db/", "a", 0, {2}), ("db/", "b", 0x20, set()), ("db/w/", "c", 0x2A, {1, 3})):
    data, _ = f.database(folder, name, [4, 3], 1, fill, rows, deleted)
    parts.append(data)
open(sys.argv[3] + "/three", "wb").write(b"|||".join(parts))
PY

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
