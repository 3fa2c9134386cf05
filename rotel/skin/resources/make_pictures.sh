#!/bin/sh
# Draws the default skin's pictures with ImageMagick into pictures/: small nine-part images, checked in.
# Usage: make_pictures.sh (from any folder)
set -eu
out="$(dirname "$0")/pictures"
mkdir -p "$out"
# The window background: a light blue-grey field.
convert -size 8x8 xc:'#E8EEF4' -strip "PNG24:$out/window.png"
# Buttons: a filled rounded box with a darker edge, 4-pixel corners; pressed darker, disabled grey.
box() {
  convert -size 12x12 xc:none -fill "$2" -stroke "$3" -strokewidth 1 -draw 'roundrectangle 0,0 11,11 3,3' \
      -background '#E8EEF4' -flatten -strip "PNG24:$out/$1.png"
}
box button_normal '#3A6EA5' '#1F3F66'
box button_pressed '#1F3F66' '#0B1D33'
box button_disabled '#B0B0B0' '#808080'
# Image labels: a pale field with a thin edge where they can take focus, a blue-edged one when focused, grey when
# they cannot.
box label_focusable '#F6F9FC' '#B8C8DA'
box label_focused '#D6E4F5' '#3A6EA5'
box label_disabled '#E2E2E2' '#C4C4C4'
# Scroll bars: a pale rounded track and a darker rounded thumb, 3-pixel ends.
bar() {
  convert -size 6x12 xc:none -fill "$2" -draw 'roundrectangle 0,0 5,11 2,2' -background '#E8EEF4' -flatten \
      -strip "PNG24:$out/$1.png"
}
bar scroll_track '#C8D2DC'
bar scroll_thumb '#4A6F96'
# Sliding tabs: a dark strip, a lighter field behind the selected tab, and arrows pointing out of the row, lighter
# while held.
convert -size 8x8 xc:'#2B4C70' -strip "PNG24:$out/tab_strip.png"
convert -size 8x8 xc:'#DCE7F3' -strip "PNG24:$out/tab_selected.png"
arrow() {
  convert -size 10x30 xc:'#2B4C70' -fill "$2" -draw "polygon $3" -strip "PNG24:$out/$1.png"
}
arrow tab_left '#A8BCD2' '7,9 2,15 7,21'
arrow tab_left_held '#FFFFFF' '7,9 2,15 7,21'
arrow tab_right '#A8BCD2' '2,9 7,15 2,21'
arrow tab_right_held '#FFFFFF' '2,9 7,15 2,21'
