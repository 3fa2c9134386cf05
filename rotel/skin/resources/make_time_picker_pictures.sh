#!/bin/sh
# Draws the time picker's pictures of the default skin with ImageMagick into pictures/, checked in.
# Usage: make_time_picker_pictures.sh (from any folder)
set -eu
out="$(dirname "$0")/pictures"
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# One glyph centred in a transparent cell of the given size.
glyph() {
  convert -size "$1" xc:none -font "$font" -pointsize "$2" -fill '#1A1A1A' -gravity center -annotate +0+0 "$3" \
      -strip "PNG32:$4"
}
# The digits: ten 44 x 36 cells side by side, 0 to 9.
for d in 0 1 2 3 4 5 6 7 8 9; do glyph 44x36 30 "$d" "$tmp/d$d.png"; done
convert "$tmp"/d0.png "$tmp"/d1.png "$tmp"/d2.png "$tmp"/d3.png "$tmp"/d4.png "$tmp"/d5.png "$tmp"/d6.png \
    "$tmp"/d7.png "$tmp"/d8.png "$tmp"/d9.png +append -strip "PNG32:$out/time_digits.png"
# AM and PM in two cells of the digits' size.
glyph 44x36 17 AM "$tmp/am.png"
glyph 44x36 17 PM "$tmp/pm.png"
convert "$tmp/am.png" "$tmp/pm.png" +append -strip "PNG32:$out/time_ampm.png"
# The colon between the hour and the minute.
glyph 16x36 30 : "$out/time_colon.png"
# The focus frame: a blue rounded outline the size of a field.
convert -size 44x48 xc:none -fill none -stroke '#3A6EA5' -strokewidth 2 -draw 'roundrectangle 1,1 42,46 5,5' \
    -strip "PNG32:$out/time_focus.png"
# The arrows: two 32 x 16 frames side by side, the normal one blue-grey and the held one dark blue.
arrow() {
  convert -size 64x16 xc:none -fill '#7A93AE' -draw "polygon $2" -fill '#1F3F66' -draw "polygon $3" \
      -strip "PNG32:$out/$1.png"
}
arrow time_up '16,2 28,14 4,14' '48,2 60,14 36,14'
arrow time_down '4,2 28,2 16,14' '36,2 60,2 48,14'
