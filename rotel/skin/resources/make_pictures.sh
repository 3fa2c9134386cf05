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
# The soft-key strip: a dark blue band with a lighter top line.
convert -size 8x8 xc:'#1F3F66' -fill '#5A86B5' -draw 'line 0,0 7,0' -strip "PNG24:$out/softkey_strip.png"
# Title bars: a mid blue band with a darker bottom line.
convert -size 8x8 xc:'#3A6EA5' -fill '#1F3F66' -draw 'line 0,7 7,7' -strip "PNG24:$out/title_bar.png"
# Progress bars and sliders: a pale rounded track, a green rounded fill, a round thumb.
convert -size 12x8 xc:none -fill '#C8D2DC' -draw 'roundrectangle 0,0 11,7 3,3' -background '#E8EEF4' -flatten \
    -strip "PNG24:$out/progress_track.png"
convert -size 12x8 xc:none -fill '#3F9B4F' -draw 'roundrectangle 0,0 11,7 3,3' -background '#E8EEF4' -flatten \
    -strip "PNG24:$out/progress_fill.png"
convert -size 12x8 xc:none -fill '#A8A8A8' -draw 'roundrectangle 0,0 11,7 3,3' -background '#E8EEF4' -flatten \
    -strip "PNG24:$out/progress_disabled.png"
convert -size 16x16 xc:none -fill '#3A6EA5' -stroke '#1F3F66' -draw 'circle 7.5,7.5 7.5,1' -background '#E8EEF4' \
    -flatten -strip "PNG24:$out/slider_thumb.png"
# The dialog's title icon: an "i" in a blue disc.
convert -size 16x16 xc:'#3A6EA5' -fill white -draw 'rectangle 7,6 8,12' -draw 'rectangle 7,3 8,4' \
    -strip "PNG24:$out/icon_info.png"
# Lists. The number sheet: digits 1-9 in a 3 x 3 grid of 16-pixel cells, dark on the normal sheet, white on the
# focused one, grey on the disabled one.
font=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
sheet() {
  convert -size 48x48 xc:none -font "$font" -pointsize 11 -fill "$2" -gravity NorthWest \
      -draw "text 5,1 '1' text 21,1 '2' text 37,1 '3' text 5,17 '4' text 21,17 '5' text 37,17 '6' text 5,33 '7' text 21,33 '8' text 37,33 '9'" \
      -strip "PNG32:$out/$1.png"
}
sheet list_numbers '#1A1A1A'
sheet list_numbers_focused '#FFFFFF'
sheet list_numbers_disabled '#A0A0A0'
# Selection marks: two 16-pixel cells side by side, the unselected look on the left, the selected one on the right.
radio() {
  convert -size 32x16 xc:none -fill none -stroke "$2" -strokewidth 1.5 -draw 'circle 7.5,7.5 7.5,1.5' \
      -draw 'circle 23.5,7.5 23.5,1.5' -fill "$2" -stroke none -draw 'circle 23.5,7.5 23.5,4' \
      -strip "PNG32:$out/$1.png"
}
radio list_radio '#3A6EA5'
radio list_radio_focused '#FFFFFF'
radio list_radio_disabled '#B0B0B0'
check() {
  convert -size 32x16 xc:none -fill none -stroke "$2" -strokewidth 1.5 -draw 'rectangle 2,2 13,13' \
      -draw 'rectangle 18,2 29,13' -strokewidth 2 -draw 'polyline 20,8 23,11 28,4' -strip "PNG32:$out/$1.png"
}
check list_check '#3A6EA5'
check list_check_focused '#FFFFFF'
check list_check_disabled '#B0B0B0'
# The arrow marker and the focus bar (a blue nine-part box).
convert -size 8x16 xc:none -fill '#3A6EA5' -draw 'polygon 1,3 6,8 1,13' -strip "PNG32:$out/list_arrow.png"
convert -size 8x16 xc:none -fill '#FFFFFF' -draw 'polygon 1,3 6,8 1,13' -strip "PNG32:$out/list_arrow_focused.png"
convert -size 12x12 xc:none -fill '#3A6EA5' -draw 'roundrectangle 0,0 11,11 3,3' -strip "PNG32:$out/list_focus_bar.png"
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
# Spins: triangles pointing out of the text on a clear ground, blue, darker while held, grey when the spin cannot
# be used. Tabs: the inactive tab's selected field, a grey between the strip and the selected field.
spin_arrow() {
  convert -size 12x16 xc:none -fill "$2" -draw "polygon $3" -strip "PNG32:$out/$1.png"
}
spin_arrow spin_left '#3A6EA5' '9,2 2,8 9,14'
spin_arrow spin_left_held '#1F3F66' '9,2 2,8 9,14'
spin_arrow spin_left_disabled '#B0B0B0' '9,2 2,8 9,14'
spin_arrow spin_right '#3A6EA5' '2,2 9,8 2,14'
spin_arrow spin_right_held '#1F3F66' '2,2 9,8 2,14'
spin_arrow spin_right_disabled '#B0B0B0' '2,2 9,8 2,14'
convert -size 8x8 xc:'#8FA3B8' -strip "PNG24:$out/tab_selected_inactive.png"
# The tab's own row: its labels carry a light edge below, so they stand on a pale row; the selected label's white
# text with a dark edge above stands on a dark field.
convert -size 8x8 xc:'#DCE7F3' -strip "PNG24:$out/tab_row.png"
convert -size 8x8 xc:'#2B4C70' -strip "PNG24:$out/tab_chosen.png"
# Title bars: the title button (three white lines on a rounded blue box), darker while pressed; the sub-title's
# pale band with a blue bottom line.
titlebutton() {
  convert -size 30x20 xc:none -fill "$2" -stroke '#C8D8EA' -strokewidth 1 -draw 'roundrectangle 0,0 29,19 4,4' \
      -stroke none -fill white -draw 'rectangle 8,5 21,6' -draw 'rectangle 8,9 21,10' -draw 'rectangle 8,13 21,14' \
      -background '#3A6EA5' -flatten -strip "PNG24:$out/$1.png"
}
titlebutton title_button '#2B5785'
titlebutton title_button_pressed '#0B1D33'
convert -size 8x8 xc:'#D6E4F5' -fill '#3A6EA5' -draw 'line 0,7 7,7' -strip "PNG24:$out/subtitle_bar.png"
# The menu bar: a dark band with a lighter top line, a lighter field behind the pressed cell, a thin separator and
# the extra button (three dots), lighter while pressed.
convert -size 8x8 xc:'#1F3F66' -fill '#5A86B5' -draw 'line 0,0 7,0' -strip "PNG24:$out/menubar_bar.png"
convert -size 8x8 xc:'#5A86B5' -strip "PNG24:$out/menubar_pressed.png"
convert -size 2x28 xc:'#5A86B5' -strip "PNG24:$out/menubar_separator.png"
extra() {
  convert -size 24x24 xc:none -fill "$2" -draw 'circle 5,12 5,9.5' -draw 'circle 12,12 12,9.5' \
      -draw 'circle 19,12 19,9.5' -strip "PNG32:$out/$1.png"
}
extra menubar_extra '#A8BCD2'
extra menubar_extra_pressed '#FFFFFF'
# Text fields: overflow arrows in the field's colours, and the pictures of the input modes (shown on the right soft
# key when a field asks for pictures) and of the symbol dialog's soft keys, white on the soft-key strip's blue.
convert -size 8x16 xc:none -fill '#3A6EA5' -draw 'polygon 6,3 1,8 6,13' -strip "PNG32:$out/text_arrow_left.png"
convert -size 8x16 xc:none -fill '#3A6EA5' -draw 'polygon 1,3 6,8 1,13' -strip "PNG32:$out/text_arrow_right.png"
mode() {
  convert -size 28x18 xc:'#1F3F66' -font "$font" -pointsize 10 -fill white -gravity Center -draw "text 0,0 '$2'" \
      -strip "PNG24:$out/$1.png"
}
mode text_mode_korean 'KO'
mode text_mode_digits '12'
mode text_mode_lower 'ab'
mode text_mode_upper 'AB'
mode text_symbol_ok 'OK'
mode text_symbol_mode 'Aa'
# The standard dialog's key hints: the keys 1-9, *, 0 and # in a 3 x 4 grid of 20-pixel cells, one cell for each
# grid button, dark on a pale disc.
convert -size 60x80 xc:none -fill '#D6E4F5' \
    -draw 'circle 9.5,9.5 9.5,1 circle 29.5,9.5 29.5,1 circle 49.5,9.5 49.5,1' \
    -draw 'circle 9.5,29.5 9.5,21 circle 29.5,29.5 29.5,21 circle 49.5,29.5 49.5,21' \
    -draw 'circle 9.5,49.5 9.5,41 circle 29.5,49.5 29.5,41 circle 49.5,49.5 49.5,41' \
    -draw 'circle 9.5,69.5 9.5,61 circle 29.5,69.5 29.5,61 circle 49.5,69.5 49.5,61' \
    -font "$font" -pointsize 11 -fill '#1F3F66' -gravity NorthWest \
    -draw "text 6,3 '1' text 26,3 '2' text 46,3 '3' text 6,23 '4' text 26,23 '5' text 46,23 '6'" \
    -draw "text 6,43 '7' text 26,43 '8' text 46,43 '9' text 6,65 '*' text 26,63 '0' text 46,63 '#'" \
    -strip "PNG32:$out/dialog_key_hints.png"
# Check boxes and radio buttons: two 20-pixel frames side by side, the unchecked look on the left, the checked one
# on the right; a white box with a blue edge, a darker edge and mark while focused or pressed, grey when disabled.
toggle_check() {
  convert -size 40x20 xc:none -fill white -stroke "$2" -strokewidth 1.5 -draw 'roundrectangle 3,3 16,16 2,2' \
      -draw 'roundrectangle 23,3 36,16 2,2' -fill none -stroke "$3" -strokewidth 2.5 \
      -draw 'line 26,10 29,13' -draw 'line 29,13 34,6' -strip "PNG32:$out/$1.png"
}
toggle_check check_box '#3A6EA5' '#3A6EA5'
toggle_check check_box_focused '#1F3F66' '#1F3F66'
toggle_check check_box_disabled '#B0B0B0' '#B0B0B0'
toggle_radio() {
  convert -size 40x20 xc:none -fill white -stroke "$2" -strokewidth 1.5 -draw 'circle 9.5,9.5 9.5,2.5' \
      -draw 'circle 29.5,9.5 29.5,2.5' -fill "$3" -stroke none -draw 'circle 29.5,9.5 29.5,5.5' \
      -strip "PNG32:$out/$1.png"
}
toggle_radio radio_button '#3A6EA5' '#3A6EA5'
toggle_radio radio_button_focused '#1F3F66' '#1F3F66'
toggle_radio radio_button_disabled '#B0B0B0' '#B0B0B0'
# The message box's busy animation: three frames of a row of three dots, one of them lit in turn.
for i in 0 1 2; do
  lit=$((8 + i * 20))
  convert -size 64x16 xc:none -fill '#B8C8DA' -draw 'circle 8,8 8,3 circle 28,8 28,3 circle 48,8 48,3' \
      -fill '#3A6EA5' -draw "circle $lit,8 $lit,2" -strip "PNG32:$out/busy_$i.png"
done
# Combo boxes: the arrow beside the field, a triangle pointing down on a clear ground, white on a blue disc while the
# box is active.
convert -size 24x24 xc:none -fill '#3A6EA5' -draw 'polygon 6,9 18,9 12,16' -strip "PNG32:$out/combo_arrow.png"
convert -size 24x24 xc:none -fill '#3A6EA5' -draw 'circle 11.5,11.5 11.5,1' -fill '#FFFFFF' \
    -draw 'polygon 6,9 18,9 12,16' -strip "PNG32:$out/combo_arrow_active.png"
