#!/bin/sh
# Builds the ZIP reader's and the manifest's fuzz targets with clang (libFuzzer,
# AddressSanitizer, UndefinedBehaviorSanitizer) and runs each for a bounded time with a fixed
# seed, seeded with archives and streams made by Python's zipfile and zlib and with the
# checked-in manifest. Any finding fails.
# Usage: run_zip_fuzz.sh CLANGXX PYTHON SOURCE_DIR WORK_DIR SECONDS
set -eu
clangxx=$1 python=$2 src=$3 work=$4 seconds=$5

common="$src/src/common"
flags="-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined"
mkdir -p "$work/zip/corpus" "$work/zip/findings" "$work/manifest/corpus" "$work/manifest/findings"
newest=$(ls -t "$common"/zip*.cpp "$common"/zip.h "$src"/tests/zip_fuzz.cpp | head -n 1)
if [ ! -x "$work/zip_fuzz" ] || [ "$newest" -nt "$work/zip_fuzz" ]; then
    $clangxx $flags -I"$common" -I"$src/port/varn/platform" "$common"/zip.cpp "$common"/zip_inflate.cpp \
        "$src"/tests/zip_fuzz.cpp -lz -o "$work/zip_fuzz"
fi
newest=$(ls -t "$common"/widget_manifest.cpp "$common"/widget_package.h "$common"/orbxml*.cpp \
    "$src"/tests/manifest_fuzz.cpp | head -n 1)
if [ ! -x "$work/manifest_fuzz" ] || [ "$newest" -nt "$work/manifest_fuzz" ]; then
    $clangxx $flags -I"$common" "$common"/widget_manifest.cpp "$common"/orbxml_parse.cpp \
        "$common"/orbxml_write.cpp "$common"/orbxml_tree.cpp "$src"/tests/manifest_fuzz.cpp \
        -o "$work/manifest_fuzz"
fi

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
        z.comment = b"c"
    open(out + "/" + name + ".zip", "wb").write(b.getvalue())
for level, strategy in ((9, zlib.Z_DEFAULT_STRATEGY), (1, zlib.Z_FIXED), (0, zlib.Z_DEFAULT_STRATEGY),
                        (6, zlib.Z_HUFFMAN_ONLY)):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 9, strategy)
    open(out + "/raw%d_%d" % (level, strategy), "wb").write(c.compress(text + bytes(range(200))) + c.flush())
PY
cp "$src/tests/widgets/clock/widget.manifest" "$work/manifest/corpus/clock"

cd "$work/zip/findings"
"$work/zip_fuzz" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/zip/corpus"
cd "$work/manifest/findings"
exec "$work/manifest_fuzz" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -print_final_stats=1 "$work/manifest/corpus"
