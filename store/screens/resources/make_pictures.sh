#!/bin/sh
# Draws the screens' own pictures with ImageMagick into pictures/, opaque
# 8-bit RGB PNG files, checked in. Run again only to change a picture.
# Usage: make_pictures.sh (from any folder)
set -eu
out="$(dirname "$0")/pictures"
mkdir -p "$out"
rgb() { o=$1; shift; convert "$@" -strip -alpha off -define png:bit-depth=8 "PNG24:$out/$o"; }

# The home screen: the banner shown while no banner picture can be had, the
# banner strip's arrows and the "more" button (normal and pressed).
rgb main_default_banner.png -size 480x104 xc:'#3A4A60' -fill '#52647E' -draw 'rectangle 16,16 463,87' \
    -fill '#F08020' -draw 'circle 240,52 240,30'
rgb main_arrow_left.png -size 40x60 xc:'#3A4A60' -fill '#FFFFFF' -draw 'polygon 30,10 30,50 8,30'
rgb main_arrow_right.png -size 40x60 xc:'#3A4A60' -fill '#FFFFFF' -draw 'polygon 10,10 10,50 32,30'
rgb main_more.png -size 235x53 xc:'#34465E' -fill '#FFFFFF' -draw 'polygon 100,16 135,16 117,38'
rgb main_more_on.png -size 235x53 xc:'#F08020' -fill '#FFFFFF' -draw 'polygon 100,16 135,16 117,38'
rgb main_notice_bg.png -size 480x46 xc:'#EEF2F6' -fill '#F08020' -draw 'rectangle 0,0 5,45'

# The review list's page buttons (normal and focused): an arrow on a rounded key.
rgb review_prev.png -size 180x60 xc:'#EEF2F6' -fill '#34465E' -draw 'roundrectangle 2,2 177,57 10,10' \
    -fill '#FFFFFF' -draw 'polygon 70,30 104,12 104,48'
rgb review_prev_on.png -size 180x60 xc:'#EEF2F6' -fill '#F08020' -draw 'roundrectangle 2,2 177,57 10,10' \
    -fill '#FFFFFF' -draw 'polygon 70,30 104,12 104,48'
rgb review_next.png -size 180x60 xc:'#EEF2F6' -fill '#34465E' -draw 'roundrectangle 2,2 177,57 10,10' \
    -fill '#FFFFFF' -draw 'polygon 110,30 76,12 76,48'
rgb review_next_on.png -size 180x60 xc:'#EEF2F6' -fill '#F08020' -draw 'roundrectangle 2,2 177,57 10,10' \
    -fill '#FFFFFF' -draw 'polygon 110,30 76,12 76,48'
# The handset-not-supported notice's confirm button (normal and focused): a check mark on a rounded key.
rgb permit_ok.png -size 196x64 xc:'#EEF2F6' -fill '#34465E' -draw 'roundrectangle 2,2 193,61 12,12' \
    -fill none -stroke '#FFFFFF' -strokewidth 7 -draw 'polyline 78,32 93,46 120,18'
rgb permit_ok_on.png -size 196x64 xc:'#EEF2F6' -fill '#F08020' -draw 'roundrectangle 2,2 193,61 12,12' \
    -fill none -stroke '#FFFFFF' -strokewidth 7 -draw 'polyline 78,32 93,46 120,18'
