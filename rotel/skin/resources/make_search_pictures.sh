#!/bin/sh
# Draws the search field's pictures of the default skin with ImageMagick into pictures/, checked in.
# Usage: make_search_pictures.sh (from any folder)
set -eu
out="$(dirname "$0")/pictures"
mkdir -p "$out"
# The leading icon: a magnifying glass, dark blue-grey; grey when the field cannot be used.
glass() {
  convert -size 16x16 xc:none -fill none -stroke "$2" -strokewidth 2 -draw 'circle 6.5,6.5 6.5,2' \
      -draw 'line 10,10 14,14' -strip "PNG32:$out/$1.png"
}
glass search_icon '#3A5670'
glass search_icon_disabled '#A8A8A8'
# The submit button: a rounded box with a white arrow pointing right; darker while pressed, grey when disabled.
submit() {
  convert -size 24x20 xc:none -fill "$2" -stroke "$3" -strokewidth 1 -draw 'roundrectangle 0,0 23,19 4,4' \
      -fill white -stroke none -draw 'polygon 9,5 16,10 9,15' -strip "PNG32:$out/$1.png"
}
submit search_submit '#3A6EA5' '#1F3F66'
submit search_submit_pressed '#1F3F66' '#0B1D33'
submit search_submit_disabled '#B0B0B0' '#808080'
