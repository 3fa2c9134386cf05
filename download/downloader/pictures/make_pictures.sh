#!/bin/sh
# Draws the downloader's pictures with ImageMagick into this folder as 8-bit
# RGBA PNG files. The build compiles the PNG files into the programs; run this
# again only to change a picture, and check the results in.
set -e
cd "$(dirname "$0")"
# png OUTPUT ARGS...: one picture, stored as 8-bit RGBA.
png() { out=$1; shift; convert "$@" -strip -define png:bit-depth=8 "PNG32:$out"; }

# Popup background: a light panel with a dark frame, cut into a top slice,
# a two-row middle slice repeated downwards and a bottom slice.
png popup_bg_t.png -size 480x130 xc:'#F0F0F0' -fill '#303848' -draw 'rectangle 0,0 479,5' \
    -fill '#5A6A88' -draw 'rectangle 0,6 479,61' -fill '#303848' -draw 'rectangle 0,62 479,63' \
    -draw 'rectangle 0,64 3,129' -draw 'rectangle 476,64 479,129'
png popup_bg_m.png -size 480x2 xc:'#F0F0F0' -fill '#303848' -draw 'rectangle 0,0 3,1' -draw 'rectangle 476,0 479,1'
png popup_bg_b.png -size 480x44 xc:'#F0F0F0' -fill '#303848' -draw 'rectangle 0,0 3,43' \
    -draw 'rectangle 476,0 479,43' -draw 'rectangle 0,38 479,43'

# Buttons: caps with rounded ends and a one-pixel middle slice; selected
# orange, normal blue-grey. button FILL EDGE PREFIX
button() {
  png "$3"_l.png -size 34x86 xc:none -fill "$1" -stroke "$2" -strokewidth 2 \
      -draw 'roundrectangle 1,1 66,84 14,14'
  png "$3"_r.png -size 34x86 xc:none -fill "$1" -stroke "$2" -strokewidth 2 \
      -draw 'roundrectangle -33,1 32,84 14,14'
  png "$3"_m.png -size 1x86 xc:"$1" -fill "$2" -draw 'rectangle 0,0 0,1' -draw 'rectangle 0,84 0,85'
}
button '#F08020' '#A04000' btn_sel
button '#4A5A78' '#202838' btn_nor
