#!/bin/sh
# Builds one of the download library's fuzz targets with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) over the library's own sources and a stand-in platform, and
# runs it for a bounded time with a fixed seed. Any finding fails the test.
#   http: response bytes through the HTTP client's receive step and header parse;
#   dd:   a download descriptor through DDParsing and DD_Validate_Check.
# Usage: run_fuzz.sh CLANGXX DOWNLOAD_DIR PLATFORM_INCLUDE WORK_DIR SECONDS TARGET IRRXML_INCLUDE
set -eu
clangxx=$1 download=$2 platform=$3 work=$4 seconds=$5 target=$6 irrxml=$7
src="$download/omadl_src"
xml="$download/xmlparse"

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
binary="$work/omadl_${target}_fuzz"
case $target in
http)
    # Everything but the network layer, which the target stands in for.
    sources="$(ls "$src"/*.cpp | grep -v '/dl_net\.cpp$') $xml/xmlscn.cpp"
    # Seeds: whole responses, the first byte choosing the read sizes.
    printf '\001HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello' > "$work/corpus/ok"
    printf '\050HTTP/1.1 404 Not Found\r\ncontent-length:3\r\nX: y\r\n\r\nno!' > "$work/corpus/404"
    printf '\003HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhel' > "$work/corpus/short"
    printf '\007HTTP/1.1 206 Partial\r\nContent-Length: 2\r\nContent-Length: 2\r\n\r\nok' > "$work/corpus/twice"
    ;;
dd)
    sources="$src/dl_ddparse.cpp $src/dl_util.cpp $src/dl_port.cpp $xml/xmlscn.cpp"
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
newest=$(ls -t $sources "$src"/*.h "$download"/trace/* "$src"/fuzz/* | head -n 1)
if [ ! -x "$binary" ] || [ "$newest" -nt "$binary" ]; then
    "$clangxx" -std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
        -DDL_TRACE_BUILD=3 -I"$src" -I"$src/include" -I"$src/fuzz" -I"$download/trace" -I"$platform" \
        -I"$xml/include" -I"$irrxml" $sources "$download"/trace/*.cpp "$src/fuzz/${target}_fuzz.cpp" -lIrrlicht \
        -o "$binary"
fi

cd "$work/findings"
exec "$binary" -seed=1 -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    "$work/corpus"
