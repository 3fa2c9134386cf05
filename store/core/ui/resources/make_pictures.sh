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

# The header, search bar and top menu every common screen shows: dark bands
# with simple shapes for the buttons (no text, so that no font is needed).
BAR='#24303F'
rgb searchbar_bg.png -size 480x84 xc:"$BAR" -fill '#2F3E52' -draw 'rectangle 0,78 479,83'
rgb logo.png -size 144x60 xc:"$BAR" -fill '#F08020' -draw 'roundrectangle 4,8 139,51 10,10' \
    -fill "$BAR" -draw 'rectangle 30,22 113,37'
rgb search_button.png -size 58x54 xc:'#3A4A60' -fill none -stroke '#FFFFFF' -strokewidth 5 \
    -draw 'circle 25,24 25,10' -draw 'line 35,34 48,46'
rgb search_button_on.png -size 58x54 xc:'#F08020' -fill none -stroke '#FFFFFF' -strokewidth 5 \
    -draw 'circle 25,24 25,10' -draw 'line 35,34 48,46'
rgb search_field.png -size 286x51 xc:'#FFFFFF' -fill none -stroke '#8090A8' -strokewidth 3 -draw 'rectangle 1,1 284,49'
rgb topmenu_bg.png -size 480x66 xc:'#1A2330'
menu() { # NAME COLOUR SHAPE
  rgb "$1" -size 64x64 xc:"$2" -fill '#FFFFFF' -draw "$3"
}
menu menu_1.png '#34465E' 'rectangle 16,16 47,47'
menu menu_2.png '#34465E' 'circle 32,32 32,14'
menu menu_3.png '#34465E' 'polygon 32,12 52,50 12,50'
menu menu_4.png '#34465E' 'roundrectangle 12,20 51,43 8,8'
menu menu_1_on.png '#F08020' 'rectangle 16,16 47,47'
menu menu_2_on.png '#F08020' 'circle 32,32 32,14'
menu menu_3_on.png '#F08020' 'polygon 32,12 52,50 12,50'
menu menu_4_on.png '#F08020' 'roundrectangle 12,20 51,43 8,8'
head() { # NAME COLOUR SHAPE
  rgb "$1" -size 120x78 xc:"$2" -fill '#FFFFFF' -draw "$3"
}
HEAD='#202A38'
FOCUS='#F08020'
head header_home_root.png "$HEAD" 'polygon 60,16 88,40 32,40'
head header_home.png "$HEAD" 'polygon 60,16 88,40 32,40 rectangle 44,42 75,62'
head header_my.png "$HEAD" 'circle 60,30 60,18'
head header_search.png "$HEAD" 'circle 56,36 56,20'
head header_search_ssm.png "$HEAD" 'rectangle 40,22 79,55'
head header_back.png "$HEAD" 'polygon 36,38 70,16 70,60'
head header_on.png "$FOCUS" 'rectangle 30,64 89,69'
rgb badge.png -size 47x47 xc:"$HEAD" -fill '#E02020' -draw 'circle 23,23 23,2'

# The product rows: the row background, the thumbnail placeholder and the
# no-image picture, the first-row badge and the star strips for 0 to 5 stars
# (normal and focused).
rgb row_bg.png -size 480x106 xc:'#FFFFFF' -fill '#D8E0E8' -draw 'rectangle 0,104 479,105'
rgb placeholder.png -size 104x104 xc:'#E4E8EE' -fill '#C0C8D4' -draw 'rectangle 30,30 73,73'
rgb no_image.png -size 104x104 xc:'#E4E8EE' -fill none -stroke '#A0A8B4' -strokewidth 6 -draw 'line 24,24 79,79' -draw 'line 79,24 24,79'
rgb first_badge.png -size 60x60 xc:'#FFFFFF' -fill '#E02020' -draw 'polygon 0,0 59,0 0,59'
stars() { # NAME COUNT COLOUR
  draw=''
  i=0
  while [ $i -lt 5 ]; do
    x=$(( i * 27 + 2 ))
    if [ $i -lt "$2" ]; then fill="$3"; else fill='#D0D4DA'; fi
    draw="$draw fill '$fill' rectangle $x,2 $(( x + 21 )),21"
    i=$(( i + 1 ))
  done
  rgb "$1" -size 136x24 xc:'#FFFFFF' -draw "$draw"
}
for n in 0 1 2 3 4 5; do
  stars "stars_$n.png" $n '#F0A020'
  stars "stars_${n}_on.png" $n '#E05010'
done

# The home screen's tab strip, one picture per selected tab: the selected
# quarter lit.
tabs() { # NAME INDEX
  x=$(( $2 * 120 ))
  rgb "$1" -size 480x54 xc:'#2A3446' -fill '#F08020' -draw "rectangle $x,0 $(( x + 119 )),53"
}
tabs tabs_0.png 0
tabs tabs_1.png 1
tabs tabs_2.png 2
tabs tabs_3.png 3

# The review rows' bullet: a short orange bar on the rows' colour.
rgb review_bullet.png -size 14x24 xc:'#F2F6FA' -fill '#F08020' -draw 'rectangle 3,4 10,19'

# The ranking screen's order tabs, one chip each on the tab strip's colour:
# paid BEST a filled coin, free BEST an open ring, by rating a star, NEW a spark.
tab_chip() { # NAME DRAWING...
  n=$1; shift
  rgb "$n" -size 96x30 xc:'#2A3446' -fill '#FFFFFF' -stroke '#FFFFFF' "$@"
}
tab_chip tab_paid.png -draw 'circle 48,15 48,4'
tab_chip tab_free.png -fill none -strokewidth 3 -draw 'circle 48,15 48,5'
tab_chip tab_rating.png -draw 'polygon 48,3 52,12 62,12 54,18 57,27 48,21 39,27 42,18 34,12 44,12'
tab_chip tab_new.png -draw 'polygon 48,2 52,13 63,15 52,17 48,28 44,17 33,15 44,13'

# The category product list's sort strip, one picture per selected order (the
# selected half lit), and the sub-category rows' background.
rgb sort_1.png -size 480x34 xc:'#34465E' -fill '#F08020' -draw 'rectangle 0,0 239,33' \
    -fill '#24303F' -draw 'rectangle 239,0 240,33'
rgb sort_2.png -size 480x34 xc:'#34465E' -fill '#F08020' -draw 'rectangle 240,0 479,33' \
    -fill '#24303F' -draw 'rectangle 239,0 240,33'
rgb subcategory_row_bg.png -size 480x86 xc:'#FFFFFF' -fill '#D8E0E8' -draw 'rectangle 0,84 479,85'
