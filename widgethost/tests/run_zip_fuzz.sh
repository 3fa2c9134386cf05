#!/bin/sh
# Runs the ZIP reader's and the manifest's fuzz targets (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) for VARN_FUZZ_SECONDS (10 by default) each with a fixed seed, seeded
# with archives and streams made by Python's zipfile and zlib and with the checked-in manifest. Any
# finding fails.
# Usage: run_zip_fuzz.sh ZIP_BINARY MANIFEST_BINARY PYTHON SOURCE_DIR WORK_DIR
set -eu
zip_fuzz=$1 manifest_fuzz=$2 python=$3 src=$4 work=$5
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/zip/corpus" "$work/manifest/corpus"
mkdir -p "$work/zip/corpus" "$work/zip/findings" "$work/manifest/corpus" "$work/manifest/findings"

"$python" - "$work/zip/corpus" <<'PY'
import io, sys, zipfile, zlib
out = sys.argv[1]
text = b"function onStart() { print('clock'); }\n" * 12
for name, method in (("stored", zipfile.ZIP_STORED), ("deflated", zipfile.ZIP_DEFLATED)):
    b = io.BytesIO()
    with zipfile.ZipFile(b, "w", method) as z:
        z.writestr("main.js", text)
        z.writestr("images/", b"")
        z.writestr("a.png", bytes(range(256)))
        z.writestr("이미지/아이콘.png", bytes(range(64)))  # a name marked as UTF-8
        z.comment = b"c"
    open(out + "/" + name + ".zip", "wb").write(b.getvalue())
for level, strategy in ((9, zlib.Z_DEFAULT_STRATEGY), (1, zlib.Z_FIXED), (0, zlib.Z_DEFAULT_STRATEGY),
                        (6, zlib.Z_HUFFMAN_ONLY)):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    open(out + "/raw%d_%d" % (level, strategy), "wb").write(c.compress(text + bytes(range(200))) + c.flush())
PY
cp "$src/tests/widgets/clock/widget.manifest" "$work/manifest/corpus/clock"

cd "$work/zip/findings"
"$zip_fuzz" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/zip/corpus"
cd "$work/manifest/findings"
exec "$manifest_fuzz" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work/manifest/corpus"
