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
