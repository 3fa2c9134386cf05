#!/bin/sh
# Runs one of the download library's fuzz targets (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer), built over the library's own sources and a stand-in platform,
# for VARN_FUZZ_SECONDS (10 by default) with a fixed seed. Any finding fails the test.
#   http: response bytes through the HTTP client's receive step and header parse;
#   dd:   a download descriptor through DDParsing and DD_Validate_Check.
# Usage: run_fuzz.sh BINARY DOWNLOAD_DIR WORK_DIR TARGET
set -eu
binary=$1 download=$2 work=$3 target=$4
seconds=${VARN_FUZZ_SECONDS:-10}
xml="$download/xmlparse"

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
case $target in
http)
    # Seeds: whole responses, the first byte choosing the read sizes.
    printf '\001HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello' > "$work/corpus/ok"
    printf '\050HTTP/1.1 404 Not Found\r\ncontent-length:3\r\nX: y\r\n\r\nno!' > "$work/corpus/404"
    printf '\003HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhel' > "$work/corpus/short"
    printf '\007HTTP/1.1 206 Partial\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok' > "$work/corpus/twice"
    printf '\001HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\n1\r\nx' > "$work/corpus/chunked"
    printf '\001https://h:8/a?m=http://g/b' > "$work/corpus/address"
    ;;
dd)
    # Seeds: the descriptor fixtures of the parse library's tests and a few broken ones.
    cp "$xml"/tests/corpus/dd_*.xml "$work/corpus/"
    printf '<media DDVersion="2.0"><product><compound>true</compound><mediaObject><size>1</size><type>t</type><server>http://h/a/b.cab</server><objectID>x_1</objectID><iconURI>a</iconURI><iconURI>b</iconURI><addInfo key="ID" value="7"/></mediaObject></product><nextURL>n</nextURL></media>' > "$work/corpus/small.xml"
    printf '<media DDVersion="2.0"><vendor><name>v</name><product id="1">' > "$work/corpus/broken.xml"
    ;;
*)
    echo "unknown target $target" >&2
    exit 2
    ;;
esac

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
