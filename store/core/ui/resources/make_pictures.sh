#!/bin/sh
# Draws the resource pool's pictures with ImageMagick into pictures/, opaque
# 8-bit RGB PNG files, checked in. Run again only to change a picture.
# Usage: make_pictures.sh (from any folder)
set -eu
out="$(dirname "$0")/pictures"
mkdir -p "$out"
rgb() { o=$1; shift; convert "$@" -strip -alpha off -define png:bit-depth=8 "PNG24:$out/$o"; }

# The loading strip: a dark band with an orange block that walks right one
# tenth of the width a frame. strip NAME STEP
STRIP_BG='#2A3446'
strip() {
  x=$(( $2 * 48 ))
  rgb "$1" -size 480x10 xc:"$STRIP_BG" -fill '#F08020' -draw "rectangle $x,2 $(( x + 47 )),7"
}
strip loading_0.png 0
strip loading_1.png 1
strip loading_2.png 2
strip loading_3.png 3
strip loading_4.png 4
strip loading_5.png 5
strip loading_6.png 6
strip loading_7.png 7
strip loading_8.png 8
strip loading_9.png 9

# The connection notice: a deep blue screen with a lighter text panel, and
# five animation frames drawn on the screen's colour (rings, waves, a bar).
NOTICE_BG='#1E3250'
rgb notice_bg.png -size 480x800 xc:"$NOTICE_BG" -fill '#2A4670' -draw 'rectangle 14,400 465,760'
rgb notice_0.png -size 231x243 xc:"$NOTICE_BG" -fill '#F0C040' -draw 'circle 115,121 115,60'
rgb notice_1.png -size 330x329 xc:"$NOTICE_BG" -fill none -stroke '#F0C040' -strokewidth 12 \
    -draw 'circle 165,164 165,40' -fill '#F0C040' -stroke none -draw 'circle 165,164 165,124'
rgb notice_2.png -size 480x415 xc:"$NOTICE_BG" -fill none -stroke '#F0C040' -strokewidth 10 \
    -draw 'circle 240,207 240,20' -draw 'circle 240,207 240,100' -fill '#F0C040' -stroke none -draw 'circle 240,207 240,170'
rgb notice_3.png -size 220x81 xc:"$NOTICE_BG" -fill '#60A0E0' -draw 'roundrectangle 4,20 215,60 12,12'
rgb notice_4.png -size 223x198 xc:"$NOTICE_BG" -fill '#60A0E0' -draw 'polygon 111,10 212,188 10,188'
