#!/bin/sh
# Runs the resource pack's fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed on a fresh handset root, seeded with a sound pack of three
# files, a table naming "../x", one whose sizes overrun the data, and one whose name has no zero. Any finding fails.
# Usage: run_resource_pack_fuzz.sh BINARY WORK_DIR HANDSETCTL IMAGE_DIR PYTHON
set -eu
binary=$1 work=$2 handsetctl=$3 image=$4 python=$5
seconds=${VARN_FUZZ_SECONDS:-10}

root="$work/root"
rm -rf "$root" "$work/corpus"
mkdir -p "$root" "$work/corpus" "$work/findings"
"$handsetctl" --root "$root" create --image "$image" >/dev/null
export VARN_HANDSET_ROOT="$root"

# Each seed: the table's length in two bytes, the table, the data.
"$python" -S - "$work/corpus" <<'PY'
import struct, sys, os
out = sys.argv[1]
def seed(name, entries, data, table_size=1800):
    table = b"".join(struct.pack("<32sI", n, s) for n, s in entries).ljust(1800, b"\0")[:table_size]
    with open(os.path.join(out, name), "wb") as f:
        f.write(struct.pack("<H", table_size) + table + data)
seed("sound", [(b"a.res", 10), (b"b.res", 20), (b"", 0), (b"c.res", 30)], bytes(range(60)))
seed("parent", [(b"ok.res", 3), (b"../x", 3)], b"abcdef")
seed("overrun", [(b"a.res", 10), (b"b.res", 0xFFFFFFF0)], b"0123456789")
seed("unterminated", [(b"n" * 32, 4)], b"abcd")
seed("short_table", [(b"a.res", 4)], b"abcd", 36)
PY

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
