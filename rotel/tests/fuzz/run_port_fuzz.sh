#!/bin/sh
# Runs one of the toolkit's fuzz targets that run over the real platform library and handset (createImage, also
# against the store's build of the toolkit, the skin
# file readers, the text model, dialog templates, the text-entry answer): libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, for VARN_FUZZ_SECONDS
# (10 by default) with a fixed seed on a fresh handset root made from the build's image. Any finding fails the test.
# Usage: run_port_fuzz.sh SOURCE_DIR HANDSETCTL IMAGE_DIR PYTHON WORK_DIR BINARY TARGET
set -eu
src=$1 handsetctl=$2 image=$3 python=$4 work=$5 binary=$6 target=$7
seconds=${VARN_FUZZ_SECONDS:-10}
mkdir -p "$work"

# A fresh root and corpus each run: the seeded run is the same every time.
root="$work/root"
rm -rf "$root" "$work/corpus"
mkdir -p "$root" "$work/corpus" "$work/findings"
"$handsetctl" --root "$root" create --image "$image" >/dev/null
export VARN_HANDSET_ROOT="$root"

data="$src/rotel/tests/data"
i=0
case "$target" in
rotel_create_image_fuzz | store_create_image_fuzz)
    # The test pictures behind the three choice bytes (each way of making, own and asked sizes), with sixteen
    # geometry bytes after them.
    for f in "$data"/scene/*.raw "$data"/scene/*.png "$data"/*.gif; do
        for lead in '\000\000\000' '\001\377\220' '\002\240\377' '\003\210\230'; do
            { printf "$lead"; cat "$f"; printf '\002\001\000\000\006\004\040\040\377\002\004\010\020\001\002\003'; } \
                >"$work/corpus/seed$i"
            i=$((i + 1))
        done
    done
    ;;
fuzz_skin_file | fuzz_skin_record)
    # The skin test files written by respack: whole files behind a mode byte, and the test delegate's style fields.
    "$python" "$src/rotel/resource/tests/make_skin_fixtures.py" "$src/rotel/tools/respack/respack.py" \
        "$work/fixtures" >/dev/null
    if [ "$target" = fuzz_skin_file ]; then
        # The default skin too: the style records of every delegate it dresses (frames, dialogs, sliders...).
        "$python" "$src/rotel/tools/respack/respack.py" "$src/rotel/skin/resources/mrxs30.json" \
            -o "$work/fixtures/default_skin.res" >/dev/null
        # And the store's resource pool: its pictures and label looks.
        "$python" "$src/rotel/tools/respack/respack.py" "$src/store/core/ui/resources/QVResourcePool.json" \
            -o "$work/fixtures/store_resource_pool.res" >/dev/null
        for f in "$work"/fixtures/*.res; do
            for lead in '\000' '\001' '\004' '\002'; do
                { printf "$lead"; cat "$f"; } >"$work/corpus/seed$i"
                i=$((i + 1))
            done
        done
    else
        cp "$work/fixtures/style_fields.bin" "$work/corpus/style"
        # The default skin's own records of the nesting delegates, their fields as respack writes them.
        "$python" - "$src/rotel/tools/respack" "$src/rotel/skin/resources/mrxs30.json" "$work/corpus" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
sys.dont_write_bytecode = True
import respack
skin = json.load(open(sys.argv[2]))
packer = respack.Packer({"package": 1}, sys.argv[3])
for style in skin["styles"]:
    with open("%s/record%d" % (sys.argv[3], style["id"]), "wb") as f:
        f.write(b"".join(packer.field(x) for x in style["fields"]))
PY
        printf '\012\000\000\000' >"$work/corpus/short"
    fi
    ;;
fuzz_text_model)
    # Korean and ASCII with line breaks, single and wrapped, narrow and wide, with a few edits.
    printf '\001\170\021\004\100\260\241\263\252a b\n\260\241\r\nxyz\260' >"$work/corpus/wrapped"
    printf '\000\050\002\002\000\260\241ab\ncd\000\000\000\000\001\002' >"$work/corpus/single"
    printf '\003\010\001\003\000\260\241\260\241\260\241\260' >"$work/corpus/narrow"
    ;;
fuzz_text_field_input)
    # Digits typed into a telephone field; Korean answers and CLEAR in a field of 10; a password field of 4 with
    # held digits and the keypad's OK.
    printf '\024\037\001\000\003\001\060\001\061\001\062\001\063\001\064\001\065\001\066\000\000' \
        >"$work/corpus/phone"
    printf '\012\037\000\030\001\004\200\004\201\004\205\007\000\000\000\001\000\005\210' >"$work/corpus/korean"
    printf '\004\004\000\001\003\000\020\002\020\001\020\000\025\003\210\200' >"$work/corpus/password"
    ;;
fuzz_dialog_template)
    # The input-method library's resources as raw bytes: the dialog template, and the menu and the bitmap as
    # templates that do not parse.
    "$python" "$src/handset/oem/make_resources.py" "$src/handset/oem/rotel_ime_res.txt" "$work/resources.h" \
        --raw "$work/corpus"
    ;;
fuzz_keypad_answer)
    # Open and not, own sender and not; a Korean and ASCII answer, an odd size, a size past the data, no data.
    printf '\003\010\000\000\254\161\000\142\000\000\000' >"$work/corpus/korean"
    printf '\003\005\000a\000b\000c' >"$work/corpus/odd"
    printf '\001\377\377a\000' >"$work/corpus/closed"
    printf '\002\004\000a\000b\000' >"$work/corpus/other"
    printf '\003\000\000' >"$work/corpus/empty"
    ;;
*)
    echo "unknown target $target" >&2
    exit 2 ;;
esac

# Leaks inside system libraries that the handset calls are theirs, not findings.
export LSAN_OPTIONS="suppressions=$src/rotel/tests/fuzz/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
cd "$work/findings"
if [ "$target" = store_create_image_fuzz ]; then
    # The store's build adds the raw records its graphics make of components, whole, cut and stretched.
    CREATE_IMAGE_SEED_DIR="$work/corpus" "$binary" >"$work/seeds.log" 2>&1 || { cat "$work/seeds.log" >&2; exit 1; }
    ls "$work"/corpus/component* >/dev/null
fi
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 "$work/corpus"
