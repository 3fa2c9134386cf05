#!/bin/sh
# Runs the parse library's fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with the fixtures and a few broken
# documents. Any finding fails.
# Usage: run_xmlscn_fuzz.sh BINARY SOURCE_DIR WORK_DIR
set -eu
binary=$1 src=$2 work=$3
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

cp "$src"/tests/corpus/*.xml "$work/corpus/"
printf '<a k="x<y"><b></a>' > "$work/corpus/broken1.xml"
printf '<a><!-- x <b> --><![CDATA[]]>&amp;z</a><c/' > "$work/corpus/broken2.xml"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
