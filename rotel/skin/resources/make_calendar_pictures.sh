#!/bin/sh
# Draws the calendar's pictures of the default skin with ImageMagick into pictures/, checked in.
# Usage: make_calendar_pictures.sh (from any folder)
set -eu
out="$(dirname "$0")/pictures"
mkdir -p "$out"
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A glyph sheet: the numbers 0 to last, each centred in a cell of the size, read row by row in rows of `columns`
# cells (cell 0 stays empty on the day sheets).
sheet() {
  name=$1 colour=$2 last=$3 columns=$4 size=$5 points=$6
  i=0
  while [ "$i" -le "$last" ]; do
    text=$i
    if [ "$last" -gt 9 ] && [ "$i" -eq 0 ]; then text=' '; fi
    convert -size "$size" xc:none -font "$font" -pointsize "$points" -fill "$colour" -gravity center \
        -annotate +0+0 "$text" "PNG32:$work/$(printf '%02d' "$i").png"
    i=$((i + 1))
  done
  montage "$work"/[0-9][0-9].png -background none -tile "${columns}x" -geometry +0+0 -strip "PNG32:$out/$name.png"
  rm -f "$work"/[0-9][0-9].png
}
# Day sheets, 8 x 4 cells of 28 x 24: the month's days dark, Sundays red, the selected day white (on the marker),
# the other months' days grey and their Sundays pale red.
sheet calendar_days '#1A1A1A' 31 8 28x24 16
sheet calendar_days_other '#A8A8A8' 31 8 28x24 16
sheet calendar_days_selected '#FFFFFF' 31 8 28x24 16
sheet calendar_sundays '#C0392B' 31 8 28x24 16
sheet calendar_sundays_other '#E6A8A0' 31 8 28x24 16
# The digits of the year and the month, 10 cells of 20 x 30 in one row, dark blue.
sheet calendar_digits '#1F3F66' 9 10 20x30 22
# The arrows: triangles pointing back and forward, blue, darker while held.
arrow() {
  convert -size 12x24 xc:none -fill "$2" -draw "polygon $3" -strip "PNG32:$out/$1.png"
}
arrow calendar_back '#3A6EA5' '10,3 1,12 10,21'
arrow calendar_back_held '#0B1D33' '10,3 1,12 10,21'
arrow calendar_forward '#3A6EA5' '1,3 10,12 1,21'
arrow calendar_forward_held '#0B1D33' '1,3 10,12 1,21'
# The selected day's marker: a blue rounded box as large as a grid cell (61 x 40).
convert -size 61x40 xc:none -fill '#3A6EA5' -draw 'roundrectangle 3,2 57,37 6,6' -strip "PNG32:$out/calendar_marker.png"
