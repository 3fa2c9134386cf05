#!/bin/sh
# Draws the wheel's pictures of the default skin with ImageMagick into pictures/, checked in.
# Usage: make_wheel_pictures.sh (from any folder)
set -eu
out="$(dirname "$0")/pictures"
mkdir -p "$out"
# The drum: white in the middle, shading to grey at the top and bottom edges; stretched over the whole wheel.
convert -size 8x16 gradient:'#B8C2CC-#FFFFFF' \( -size 8x16 gradient:'#FFFFFF-#B8C2CC' \) -append \
    -strip "PNG24:$out/wheel_drum.png"
# The middle row's mark: a faint blue band between two blue lines, see-through so the item shows.
convert -size 4x30 xc:'rgba(58,110,165,0.18)' -fill '#3A6EA5' -draw 'line 0,0 3,0' -draw 'line 0,29 3,29' \
    -strip "PNG32:$out/wheel_selection.png"
