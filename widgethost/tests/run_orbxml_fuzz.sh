#!/bin/sh
# Runs the orbxml fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with small documents. Any finding fails.
# Usage: run_orbxml_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

printf '<?xml version="1.0" encoding="euc-kr"?>\n<r a="1" b="x&amp;y"><c>t &lt; u</c><!-- n --><d/></r>' \
    > "$work/corpus/plain.xml"
printf '<?xml version="1.0"?><w><![CDATA[<raw>]]></w><x>&#65;&#x41;&apos;</x>' > "$work/corpus/cdata.xml"
printf '<?xml ?><!-- lead --><a><b><c k="v">x</c></b></a>' > "$work/corpus/nested.xml"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
