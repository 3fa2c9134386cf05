#!/bin/sh
# Runs the HTTP client's reader fuzz target (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) for
# VARN_FUZZ_SECONDS (10 by default) with a fixed seed, seeded with heads and URLs. Any finding fails.
# Usage: run_wphttp_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"

printf '\016Content-LengthHTTP/1.0 200 OK\r\nContent-Length: 12\r\nContent-Type: text/plain\r\n\r\n' \
    > "$work/corpus/head.txt"
printf '\007ContentHTTP/1.0 400 Bad Request\nX: y\n\r\n' > "$work/corpus/bare.txt"
printf 'HTTP://example.test:8080/a?b=1' > "$work/corpus/url.txt"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
