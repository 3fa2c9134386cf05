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
# The band ends above row 50, where the first of four text lines starts.
png popup_bg_t.png -size 480x130 xc:'#F0F0F0' -fill '#303848' -draw 'rectangle 0,0 479,5' \
    -fill '#5A6A88' -draw 'rectangle 0,6 479,43' -fill '#303848' -draw 'rectangle 0,44 479,45' \
    -draw 'rectangle 0,46 3,129' -draw 'rectangle 476,46 479,129'
png popup_bg_m.png -size 480x2 xc:'#F0F0F0' -fill '#303848' -draw 'rectangle 0,0 3,1' -draw 'rectangle 476,0 479,1'
png popup_bg_b.png -size 480x44 xc:'#F0F0F0' -fill '#303848' -draw 'rectangle 0,0 3,43' \
    -draw 'rectangle 476,0 479,43' -draw 'rectangle 0,38 479,43'

# Buttons: caps with rounded ends and a one-pixel middle slice; selected
# orange, normal blue-grey, opaque on the popup's colour so that drawing one
# look over the other leaves no darker edge. button FILL EDGE PREFIX
button() {
  png "$3"_l.png -size 34x86 xc:"#F0F0F0" -fill "$1" -stroke "$2" -strokewidth 2 \
      -draw 'roundrectangle 1,1 66,84 14,14'
  png "$3"_r.png -size 34x86 xc:"#F0F0F0" -fill "$1" -stroke "$2" -strokewidth 2 \
      -draw 'roundrectangle -33,1 32,84 14,14'
  png "$3"_m.png -size 1x86 xc:"$1" -fill "$2" -draw 'rectangle 0,0 0,1' -draw 'rectangle 0,84 0,85'
}
button '#F08020' '#A04000' btn_sel
button '#4A5A78' '#202838' btn_nor

# Text drawn into the pictures; the Korean face ships with the build machine's fonts.
BOLD=/usr/share/fonts/truetype/nanum/NanumGothicBold.ttf
# rgb OUTPUT ARGS...: a picture without an alpha channel.
rgb() { out=$1; shift; convert "$@" -strip -alpha off -define png:bit-depth=8 "PNG24:$out"; }
# label OUTPUT WxH POINTS COLOUR TEXT [BACKGROUND]: text centred on a
# transparent picture, or on the colour given.
label() { png "$1" -size "$2" xc:"${6:-none}" -font "$BOLD" -pointsize "$3" -fill "$4" -gravity center -annotate +0+0 "$5"; }
# Pictures drawn again over themselves (digits, the sign, arrow frames, the
# selector's field, box and button) are opaque on the panel's colour, so that
# their soft edges do not darken with each drawing.
PANEL='#FFFFFF'
SELECTOR='#F4F6FA'

# Progress screen backgrounds: the store program's and the download's differ
# only in the colour of their header band and panel edge.
screen_bg() {
  rgb "$1" -size 480x800 xc:'#E8ECF2' -fill "$2" -draw 'rectangle 0,0 479,119' \
      -fill '#FFFFFF' -stroke "$3" -strokewidth 3 -draw 'roundrectangle 24,136 455,600 18,18' \
      -stroke none -fill "$3" -draw 'rectangle 60,300 419,302'
}
screen_bg scr_bg_store.png '#2E4A7A' '#7C95C0'
screen_bg scr_bg_dl.png '#2E6A4A' '#7CC09A'
# push KIND OUTPUT WxH WRITER BACKGROUND POINTS LABEL: a large rounded button
# with its label, normal (nor) blue-grey or selected (sel) orange; WRITER is
# rgb (no alpha channel) or png.
push() {
  kind=$1 out=$2 w=${3%x*} h=${3#*x}
  case $kind in nor) fill='#4A5A78' edge='#202838' ;; sel) fill='#F08020' edge='#A04000' ;; esac
  $4 "$out" -size "$3" xc:"$5" -fill "$fill" -stroke "$edge" -strokewidth 2 \
      -draw "roundrectangle 1,1 $((w - 2)),$((h - 2)) 20,20" -stroke none -font "$BOLD" -pointsize "$6" -fill white \
      -gravity center -annotate +0+0 "$7"
}
push nor scr_btn_nor.png 352x88 rgb '#E8ECF2' 34 '취소'
push sel scr_btn_sel.png 352x88 rgb '#E8ECF2' 34 '취소'
label scr_main_text.png 182x40 30 '#2E4A7A' '진행률' "$PANEL"
label scr_percent.png 37x46 38 '#2E4A7A' '%' "$PANEL"
label scr_ready.png 193x24 20 '#505A6A' '다운로드 준비 중'
label scr_download.png 193x24 20 '#505A6A' '다운로드 중입니다'
label scr_install.png 193x24 20 '#505A6A' '설치 중입니다'
for d in 0 1 2 3 4 5 6 7 8 9; do label scr_num$d.png 25x46 44 '#2E4A7A' "$d" "$PANEL"; done

# Arrow animation: a grey down arrow that fills with blue from the bottom,
# one twentieth more in each of its 21 frames.
ARROW='polygon 38,2 88,2 88,70 122,70 63,131 4,70 38,70'
png arrow_grey.tmp.png -size 126x134 xc:"$PANEL" -fill '#C8D0DC' -stroke '#8A96A8' -strokewidth 2 -draw "$ARROW"
png arrow_blue.tmp.png -size 126x134 xc:none -fill '#3A78D8' -stroke '#1A4898' -strokewidth 2 -draw "$ARROW"
for k in $(seq 0 20); do
  h=$((134 * k / 20))
  if [ "$h" -eq 0 ]; then
    png scr_arrow$k.png arrow_grey.tmp.png
  else
    png scr_arrow$k.png arrow_grey.tmp.png \( arrow_blue.tmp.png -crop 126x$h+0+$((134 - h)) +repage \) \
        -geometry +0+$((134 - h)) -composite
  fi
done
rm -f arrow_grey.tmp.png arrow_blue.tmp.png

# The upgrader's own digits, per cent sign and state texts, larger than the
# downloader's and drawn at the same places.
for d in 0 1 2 3 4 5 6 7 8 9; do label sr_num$d.png 32x46 46 '#2E4A7A' "$d" "$PANEL"; done
label sr_percent.png 46x46 42 '#2E4A7A' '%' "$PANEL"
label sr_ready.png 218x36 26 '#505A6A' '업데이트 준비 중'
label sr_download.png 218x36 26 '#505A6A' '업데이트 중입니다'
label sr_install.png 218x36 26 '#505A6A' '설치 중입니다'

# Install-location selector: a panel with its title, the storage field, the
# list's slices, the check box and the install button.
# The panel is opaque (its corners on a dim backdrop): it is drawn again over
# itself whenever the list closes.
png cb_bg.png -size 480x551 xc:'#6A7080' -fill '#F4F6FA' -stroke '#303848' -strokewidth 3 \
    -draw 'roundrectangle 8,8 471,542 16,16' -fill '#5A6A88' -stroke none -draw 'rectangle 10,30 469,95'
label cb_title.png 207x36 28 white '설치 위치 선택'
label cb_label.png 165x24 20 '#303848' '설치 위치'
png cb_field_closed.png -size 178x46 xc:"$SELECTOR" -fill white -stroke '#8A96A8' -strokewidth 2 \
    -draw 'roundrectangle 1,1 176,44 6,6' -stroke none -fill '#5A6A88' -draw 'polygon 150,18 170,18 160,30'
png cb_field_open.png -size 178x46 xc:"$SELECTOR" -fill '#FFF4E8' -stroke '#F08020' -strokewidth 2 \
    -draw 'roundrectangle 1,1 176,44 6,6' -stroke none -fill '#F08020' -draw 'polygon 150,30 170,30 160,18'
png cb_check_off.png -size 28x28 xc:"$SELECTOR" -fill white -stroke '#5A6A88' -strokewidth 2 -draw 'rectangle 1,1 26,26'
png cb_check_on.png -size 28x28 xc:"$SELECTOR" -fill white -stroke '#5A6A88' -strokewidth 2 -draw 'rectangle 1,1 26,26' \
    -stroke '#F08020' -strokewidth 4 -fill none -draw 'polyline 6,14 12,20 22,7'
push nor cb_btn_nor.png 391x83 png "$SELECTOR" 32 '설치'
push sel cb_btn_sel.png 391x83 png "$SELECTOR" 32 '설치'
png cb_list_t.png -size 178x12 xc:none -fill white -stroke '#8A96A8' -strokewidth 2 -draw 'roundrectangle 1,1 176,22 6,6'
png cb_list_m.png -size 178x40 xc:white -fill '#8A96A8' -draw 'rectangle 0,0 1,39' -draw 'rectangle 176,0 177,39' \
    -fill '#E0E4EA' -draw 'rectangle 8,39 169,39'
png cb_list_hl.png -size 162x40 xc:none -fill '#FFD8B0' -draw 'roundrectangle 0,3 161,36 6,6'
png cb_list_b.png -size 178x12 xc:none -fill white -stroke '#8A96A8' -strokewidth 2 -draw 'roundrectangle 1,-11 176,10 6,6'
