#!/bin/sh
# Runs the CAB installer's package description fuzz target (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) for VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with
# descriptions. It reads only bytes: nothing is written but its own work folder. Any finding fails the test.
# Usage: run_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

printf '<package name="Puzzle" folder="\\Program Files\\Puzzle"><file source="puzzle.exe"/><file source="d/a.txt" target="data\\a.txt"/><shortcut name="Puzzle" target="puzzle.exe"/></package>' > "$work/corpus/puzzle"
printf '<?xml version="1.0"?><package name="R" folder="\\"><setup library="s.dll"/><pause milliseconds="10"/></package>' > "$work/corpus/root"
printf '<package name="A" folder="/P/"><file source="a" target="x/../y"/></package>' > "$work/corpus/up"
printf '<!DOCTYPE p [<!ENTITY e "x">]><package name="&e;" folder="\\P"/>' > "$work/corpus/entity"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
