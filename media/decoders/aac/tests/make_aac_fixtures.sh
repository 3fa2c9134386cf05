#!/bin/sh
# Makes the AAC decoder's test streams with ffmpeg's AAC encoder and decodes each with the faad
# tool, the independent reference: per stream an MP4 file, the same frames as ADTS, the
# AudioSpecificConfig of the MP4 file, and faad's WAV of both.
# Usage: make_aac_fixtures.sh OUT_DIR
set -eu
out=$1
mkdir -p "$out"
cd "$out"

make() {  # name, channels, rate, seconds
    ffmpeg -v error -y -f lavfi -i "sine=frequency=440:sample_rate=$3:duration=$4" \
        -f lavfi -i "sine=frequency=660:sample_rate=$3:duration=$4" \
        -filter_complex "[0:a][1:a]amerge=inputs=2,pan=$( [ "$2" = 1 ] && echo mono\|c0=c0+c1 || echo stereo\|c0=c0\|c1=c1)" \
        -c:a aac -b:a 64k "$1.m4a"
    ffmpeg -v error -y -i "$1.m4a" -c copy -f adts "$1.aac"
    # The configuration as the MP4 file's decoder descriptor holds it.
    ffprobe -v error -select_streams a:0 -show_streams -show_data "$1.m4a" |
        sed -n '/^extradata=/,/^extradata_size/p' | sed -n 's/^[0-9a-f]*: \(\([0-9a-f ]\{4,5\}\)*\).*/\1/p' |
        python3 -c "import sys; sys.stdout.buffer.write(bytes.fromhex(sys.stdin.read()))" > "$1.asc"
    [ -s "$1.asc" ]
    faad -q -o "$1.m4a.wav" "$1.m4a" >/dev/null 2>&1
    faad -q -o "$1.aac.wav" "$1.aac" >/dev/null 2>&1
}

make mono22 1 22050 0.5
make stereo44 2 44100 0.5
# A long stream for the benchmark is made by the benchmark itself.
touch stamp
