#!/bin/sh
# Runs the store's reader fuzz target (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) over the lock file's reader and the readers of
# replies and URLs for VARN_FUZZ_SECONDS (10 by default) with a fixed seed,
# seeded with lock lines, replies, status lines and URLs. Any finding fails the test.
# Usage: run_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
printf '2;00112233445566778899aabbccddeeff;20000;%s;1' \
    000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f > "$work/corpus/lock"
printf '2;;0;;0' > "$work/corpus/lock_empty"
printf '1234;1' > "$work/corpus/lock_clear"
printf '<result><code>0</code><dd_url>http://dd.kivo.mrx:8080/dd?pid=1</dd_url></result>' > "$work/corpus/reply"
printf '</dd_url><dd_url>x</code><code>' > "$work/corpus/reversed"
printf 'HTTP/1.1 200 OK\r\n' > "$work/corpus/status"
printf '\r\n\r\nabc' > "$work/corpus/breaks"
printf 'https://srv.kivo.mrx:444:4/a/b/list/12345.png?x=1' > "$work/corpus/url"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
