#!/bin/sh
# Runs the widget database fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# over an in-memory file port for VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with a
# pool and databases written by the format script. Any finding fails.
# Usage: run_widgetdb_fuzz.sh BINARY PYTHON SOURCE_DIR WORK_DIR
set -eu
binary=$1 python=$2 src=$3 work=$4
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings" "$work/seed"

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
