#!/bin/sh
# Runs the downloader's store-answer fuzz target (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) over the readers, the parse library and a stand-in
# platform for VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with
# store answers and a notification's text. Any finding fails the test.
# Usage: run_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
printf '<result><code>0</code><dd_url>http://dd.example/a.dd</dd_url></result>' > "$work/corpus/dd"
printf '<result><code>1</code><dd_url>\nhttp://x\n</dd_url></result>' > "$work/corpus/refused"
printf '<result><code>0</code><ip>10.0.0.1</ip><port>7044</port><pending_info><prchsId>P1</prchsId><prodId>A1</prodId><charge>Y</charge></pending_info><pending_info><prodId>A2</prodId></pending_info></result>' > "$work/corpus/list"
printf '<r><pending_info><pending_info><prodId>x</prodId></pending_info></r>' > "$work/corpus/nested"
printf '\v\v\vl0000zeldl go http://buy.kivo.mrx:7044/dd?x=1\n' > "$work/corpus/push"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
