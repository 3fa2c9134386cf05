#!/bin/sh
# Runs the HTTP response reader's fuzz target for VARN_FUZZ_SECONDS (10 by
# default) with a fixed seed, seeded with recorded responses: whole, without a
# length, refused, cut short, with too many lines. Any finding fails the test.
# Usage: run_response_fuzz.sh BINARY WORK_DIR
set -eu
binary=$1 work=$2
seconds=${VARN_FUZZ_SECONDS:-10}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
printf '\005HTTP/1.0 200 OK\r\nContent-Length: 5\r\nContent-Type: application/octet-stream\r\n\r\nhello' > "$work/corpus/ok"
printf '\001HTTP/1.1 200 OK\r\nServer: test\r\n\r\nuntil the end' > "$work/corpus/no_length"
printf '\002HTTP/1.0 404 Not Found\r\nContent-Length: 3\r\n\r\nnot' > "$work/corpus/refused"
printf '\003HTTP/1.0 200 OK\r\ncontent-length:10\r\n\r\nabcd' > "$work/corpus/cut"
printf '\004HTTP/1.0 200 OK\r\nContent-Length: 307201\r\n\r\n' > "$work/corpus/too_long"
lines="\006HTTP/1.0 200 OK\r\n"
i=0
while [ $i -lt 16 ]; do lines="${lines}X-$i: v\r\n"; i=$((i + 1)); done
printf "$lines\r\n" > "$work/corpus/lines"

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
