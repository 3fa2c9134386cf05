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

# The product screen: the buy buttons of a free and of a paid product, the other action keys, the tab keys
# (normal and focused), the icon of a product restricted to adults, the adult-restriction notice, and the picture
# shown where no screenshot can be had.
rgb product_free.png -size 216x56 xc:'#FFFFFF' -fill '#3C9A50' -draw 'roundrectangle 2,2 213,53 10,10'
rgb product_free_on.png -size 216x56 xc:'#FFFFFF' -fill '#F08020' -draw 'roundrectangle 2,2 213,53 10,10'
rgb product_paid.png -size 216x56 xc:'#FFFFFF' -fill '#C0392B' -draw 'roundrectangle 2,2 213,53 10,10'
rgb product_paid_on.png -size 216x56 xc:'#FFFFFF' -fill '#F08020' -draw 'roundrectangle 2,2 213,53 10,10'
rgb product_key.png -size 216x56 xc:'#FFFFFF' -fill '#34465E' -draw 'roundrectangle 2,2 213,53 10,10'
rgb product_key_on.png -size 216x56 xc:'#FFFFFF' -fill '#F08020' -draw 'roundrectangle 2,2 213,53 10,10'
rgb product_tab.png -size 160x54 xc:'#D8E0E8' -fill '#B8C4D4' -draw 'rectangle 0,50 159,53'
rgb product_tab_on.png -size 160x54 xc:'#F08020' -fill '#C86010' -draw 'rectangle 0,50 159,53'
rgb product_adult_icon.png -size 120x120 xc:'#5A5A5A' -fill '#C0392B' -draw 'circle 60,60 60,16' \
    -fill '#FFFFFF' -draw 'rectangle 28,52 92,68'
rgb product_adult_notice.png -size 400x120 xc:'#FFF4E8' -fill '#C0392B' -draw 'circle 60,60 60,24' \
    -fill '#FFFFFF' -draw 'rectangle 36,54 84,66' -fill '#F08020' -draw 'rectangle 110,40 380,48' \
    -draw 'rectangle 110,72 330,80'
rgb product_all_reviews.png -size 214x64 xc:'#FFFFFF' -fill '#34465E' -draw 'roundrectangle 2,2 211,61 10,10'
rgb product_genre.png -size 110x40 xc:'#EEF2F6' -fill '#34465E' -draw 'roundrectangle 1,1 108,38 8,8'
rgb product_no_screenshot.png -size 158x211 xc:'#E0E4EA' -fill '#B8C4D4' -draw 'rectangle 20,40 137,170' \
    -fill '#E0E4EA' -draw 'polygon 40,150 70,100 95,135 110,115 125,150'

# The ranking screen's sub-category button (normal and pressed): three list lines on a rounded key.
sub() { # NAME COLOUR
  rgb "$1" -size 100x46 xc:'#EFEFF7' -fill "$2" -draw 'roundrectangle 4,4 95,41 8,8' \
      -fill '#FFFFFF' -draw 'rectangle 30,13 70,16' -draw 'rectangle 30,21 70,24' -draw 'rectangle 30,29 70,32'
}
sub game_sub.png '#34465E'
sub game_sub_on.png '#F08020'

# The sub-category rows' bullet (normal and pressed), and the category product
# list's page buttons (an arrow on the paging bar's colour).
rgb genre_bullet.png -size 20x28 xc:'#FFFFFF' -fill '#34465E' -draw 'polygon 4,4 16,14 4,24'
rgb genre_bullet_on.png -size 20x28 xc:'#FFFFFF' -fill '#F08020' -draw 'polygon 4,4 16,14 4,24'
rgb genre_prev.png -size 56x54 xc:'#24303F' -fill '#FFFFFF' -draw 'polygon 38,12 38,42 16,27'
rgb genre_next.png -size 56x54 xc:'#24303F' -fill '#FFFFFF' -draw 'polygon 18,12 18,42 40,27'
rgb genre_prev_on.png -size 56x54 xc:'#F08020' -fill '#FFFFFF' -draw 'polygon 38,12 38,42 16,27'
rgb genre_next_on.png -size 56x54 xc:'#F08020' -fill '#FFFFFF' -draw 'polygon 18,12 18,42 40,27'
rgb genre_close.png -size 76x36 xc:'#EEF2F6' -fill none -stroke '#34465E' -strokewidth 4 \
    -draw 'line 28,8 48,28' -draw 'line 48,8 28,28'
rgb genre_close_on.png -size 76x36 xc:'#F08020' -fill none -stroke '#FFFFFF' -strokewidth 4 \
    -draw 'line 28,8 48,28' -draw 'line 48,8 28,28'
# The category product list's sort buttons: the chosen order lit, the other dark.
rgb genre_sort_on.png -size 240x34 xc:'#F08020'
rgb genre_sort_off.png -size 240x34 xc:'#34465E'

# The search screens: the search key (normal and pressed, a magnifier on a rounded key; a small one beside the
# result screen's field, a wide one under the request screen's), and the result screen's sort indicator with
# order 1 or order 2 marked.
key() { o=$1 w=$2 h=$3 fill=$4; shift 4
  rgb "$o" -size "${w}x${h}" xc:'#EEF2F6' -fill "$fill" -draw "roundrectangle 2,2 $((w - 3)),$((h - 3)) 10,10" \
      -fill none -stroke '#FFFFFF' -strokewidth 4 -draw "circle $(($w / 2 - 4)),$(($h / 2 - 4)) $(($w / 2 + 6)),$(($h / 2 - 4))" \
      -draw "line $(($w / 2 + 3)),$(($h / 2 + 3)) $(($w / 2 + 12)),$(($h / 2 + 12))"; }
key search_find.png 68 56 '#34465E'
key search_find_on.png 68 56 '#F08020'
key search_go.png 200 64 '#34465E'
key search_go_on.png 200 64 '#F08020'
rgb search_sort1.png -size 480x68 xc:'#34465E' -fill '#F08020' -draw 'rectangle 0,0 239,67' \
    -fill '#24303F' -draw 'rectangle 0,64 479,67'
rgb search_sort2.png -size 480x68 xc:'#34465E' -fill '#F08020' -draw 'rectangle 240,0 479,67' \
    -fill '#24303F' -draw 'rectangle 0,64 479,67'
# The update screen's update key (normal and focused) and the lock prompt's padlock and its end notice's mark.
rgb update_key.png -size 440x56 xc:'#FFFFFF' -fill '#2F8A4C' -draw 'roundrectangle 2,2 437,53 10,10'
rgb update_key_on.png -size 440x56 xc:'#FFFFFF' -fill '#F08020' -draw 'roundrectangle 2,2 437,53 10,10'
rgb lock_padlock.png -size 160x160 xc:'#34465E' -fill '#FFFFFF' -draw 'roundrectangle 38,18 122,100 42,42' \
    -fill '#34465E' -draw 'roundrectangle 52,32 108,100 28,28' -fill '#F0B020' -draw 'roundrectangle 30,70 129,145 10,10' \
    -fill '#34465E' -draw 'circle 80,100 80,90' -draw 'rectangle 76,100 84,125'
rgb lock_end.png -size 440x64 xc:'#C0392B' -fill '#FFFFFF' -draw 'rectangle 40,28 400,36'

# My page: the tab bar's backgrounds with the chosen tab lit (purchase, wish, settings), the purchase and wish list
# headers, the lock state pictures (on: a closed padlock, off: an open one) and the row keys (update, delete;
# normal and focused).
mypage_tab() {
  rgb "$1" -size 480x64 xc:'#D8E0E8' -fill '#B8C4D4' -draw 'rectangle 0,60 479,63' \
      -fill '#F08020' -draw "rectangle $2,0 $(($2 + 159)),63" -fill '#C86010' -draw "rectangle $2,60 $(($2 + 159)),63"
}
mypage_tab mypage_tab_purchase.png 0
mypage_tab mypage_tab_wish.png 160
mypage_tab mypage_tab_settings.png 320
rgb mypage_head_purchase.png -size 480x126 xc:'#F2F6FA' -fill '#B8C4D4' -draw 'rectangle 0,124 479,125'
rgb mypage_head_wish.png -size 480x82 xc:'#F2F6FA' -fill '#B8C4D4' -draw 'rectangle 0,80 479,81'
rgb mypage_lock_on.png -size 160x160 xc:'#FFFFFF' -fill none -stroke '#34465E' -strokewidth 14 \
    -draw 'arc 45,20 115,100 180,360' -stroke none -fill '#3C9A50' -draw 'roundrectangle 30,70 129,145 10,10'
rgb mypage_lock_off.png -size 160x160 xc:'#FFFFFF' -fill none -stroke '#8C8C8C' -strokewidth 14 \
    -draw 'arc 85,4 155,84 180,360' -stroke none -fill '#B8C4D4' -draw 'roundrectangle 30,70 129,145 10,10'
rgb mypage_update.png -size 122x42 xc:'#FFFFFF' -fill '#2F8A4C' -draw 'roundrectangle 1,1 120,40 8,8' \
    -fill '#FFFFFF' -draw 'polygon 61,8 78,24 68,24 68,34 54,34 54,24 44,24'
rgb mypage_update_on.png -size 122x42 xc:'#FFFFFF' -fill '#F08020' -draw 'roundrectangle 1,1 120,40 8,8' \
    -fill '#FFFFFF' -draw 'polygon 61,8 78,24 68,24 68,34 54,34 54,24 44,24'
rgb mypage_delete.png -size 82x42 xc:'#FFFFFF' -fill '#C0392B' -draw 'roundrectangle 1,1 80,40 8,8' \
    -stroke '#FFFFFF' -strokewidth 5 -draw 'line 30,11 52,31' -draw 'line 52,11 30,31'
rgb mypage_delete_on.png -size 82x42 xc:'#FFFFFF' -fill '#F08020' -draw 'roundrectangle 1,1 80,40 8,8' \
    -stroke '#FFFFFF' -strokewidth 5 -draw 'line 30,11 52,31' -draw 'line 52,11 30,31'
# My page's other keys (page, period search, end, lock keys; normal and focused), stretched between 10-pixel edges.
rgb mypage_key.png -size 60x40 xc:'#FFFFFF' -fill '#34465E' -draw 'roundrectangle 1,1 58,38 8,8'
rgb mypage_key_on.png -size 60x40 xc:'#FFFFFF' -fill '#F08020' -draw 'roundrectangle 1,1 58,38 8,8'
# The card company screen's selection marks: an empty ring, and the ring with its dot.
rgb card_mark.png -size 36x36 xc:'#FFFFFF' -fill none -stroke '#34465E' -strokewidth 3 -draw 'circle 18,18 18,4'
rgb card_mark_on.png -size 36x36 xc:'#FFFFFF' -fill none -stroke '#F08020' -strokewidth 3 -draw 'circle 18,18 18,4' \
    -fill '#F08020' -stroke none -draw 'circle 18,18 18,10'
# The membership screens: the agreement marks (unchecked, checked).
rgb member_unchecked.png -size 44x44 xc:'#FFFFFF' -fill '#FFFFFF' -stroke '#34465E' -strokewidth 3 \
    -draw 'roundrectangle 3,3 40,40 6,6'
rgb member_checked.png -size 44x44 xc:'#FFFFFF' -fill '#F08020' -stroke '#F08020' -strokewidth 3 \
    -draw 'roundrectangle 3,3 40,40 6,6' -fill none -stroke '#FFFFFF' -strokewidth 5 -draw 'polyline 11,22 19,31 33,13'
# The maker's section: the category icons by DP number (a coloured tile with its mark; normal and, for the numbers
# the pressed row style knows, pressed) and the banner shown while no banner picture can be had.
mall_icon() { # NAME COLOUR MARK
  rgb "$1" -size 60x60 xc:'#FFFFFF' -fill "$2" -draw 'roundrectangle 2,2 57,57 10,10' -fill '#FFFFFF' -draw "$3"
}
mall_icon mall_dp1.png '#3C7DC0' 'circle 30,30 30,14'
mall_icon mall_dp1_on.png '#F08020' 'circle 30,30 30,14'
mall_icon mall_dp3.png '#3C9A50' 'polygon 30,12 48,46 12,46'
mall_icon mall_dp3_on.png '#F08020' 'polygon 30,12 48,46 12,46'
mall_icon mall_dp4.png '#8E44AD' 'rectangle 15,15 45,45'
mall_icon mall_dp4_on.png '#F08020' 'rectangle 15,15 45,45'
mall_icon mall_dp5.png '#C0392B' 'polygon 30,10 50,30 30,50 10,30'
mall_icon mall_dp5_on.png '#F08020' 'polygon 30,10 50,30 30,50 10,30'
mall_icon mall_dp6.png '#16A085' 'rectangle 12,26 48,34'
mall_icon mall_dp7.png '#7F8C8D' 'rectangle 26,12 34,48'
mall_icon mall_dp8.png '#D4A017' 'roundrectangle 14,14 46,46 8,8'
mall_icon mall_dp8_on.png '#F08020' 'roundrectangle 14,14 46,46 8,8'
rgb mall_default_banner.png -size 480x118 xc:'#1F3A5F' -fill '#2E5A8A' -draw 'rectangle 16,16 463,101' \
    -fill '#FFFFFF' -draw 'circle 240,59 240,35' -fill '#1F3A5F' -draw 'circle 240,59 240,47'

# The developer index's and test screen's keys: a light rounded key with a dark edge.
rgb developer_index_key.png -size 228x31 xc:'#FFFFFF' -fill '#E4EBF3' -stroke '#34465E' \
    -draw 'roundrectangle 1,1 226,29 6,6'
rgb developer_test_key.png -size 216x64 xc:'#FFFFFF' -fill '#E4EBF3' -stroke '#34465E' \
    -draw 'roundrectangle 1,1 214,62 10,10'

# The notice list: the row's background (a rule at its foot) and the number badges of rows 1 to 10 (normal and
# pressed).
rgb notice_row.png -size 480x86 xc:'#FFFFFF' -fill '#D8E0E8' -draw 'rectangle 0,84 479,85'
for n in 1 2 3 4 5 6 7 8 9 10; do
  for look in ':#34465E' '_on:#F08020'; do
    rgb "notice_number_$n${look%%:*}.png" -size 30x30 xc:'#FFFFFF' -fill "${look#*:}" -draw 'circle 15,15 15,1' \
        -fill '#FFFFFF' -font DejaVu-Sans-Bold -pointsize 16 -gravity center -annotate +0+0 "$n"
  done
done
# The store guide: the tabs' title pictures, the index entries of the first tab (normal and selected) and the
# upgrade key (normal and pressed).
title=0
for name in GUIDE PURCHASE CHARGES INFO; do
  rgb "guide_title_$title.png" -size 300x60 xc:'#EEF2F6' -fill '#F08020' -draw 'rectangle 0,10 7,49' \
      -fill '#34465E' -font DejaVu-Sans-Bold -pointsize 30 -gravity west -annotate +20+0 "$name"
  title=$((title + 1))
done
for e in 0 1 2 3 4; do
  rgb "guide_index_$e.png" -size 96x60 xc:'#EEF2F6' -fill '#B8C4D4' -draw 'roundrectangle 8,8 87,51 8,8' \
      -fill '#34465E' -font DejaVu-Sans-Bold -pointsize 24 -gravity center -annotate +0+0 "$((e + 1))"
  rgb "guide_index_${e}_on.png" -size 96x60 xc:'#EEF2F6' -fill '#F08020' -draw 'roundrectangle 8,8 87,51 8,8' \
      -fill '#FFFFFF' -font DejaVu-Sans-Bold -pointsize 24 -gravity center -annotate +0+0 "$((e + 1))"
done
rgb guide_upgrade.png -size 200x56 xc:'#FFFFFF' -fill '#34465E' -draw 'roundrectangle 2,2 197,53 10,10' \
    -fill '#FFFFFF' -draw 'polygon 100,10 122,30 108,30 108,46 92,46 92,30 78,30'
rgb guide_upgrade_on.png -size 200x56 xc:'#FFFFFF' -fill '#F08020' -draw 'roundrectangle 2,2 197,53 10,10' \
    -fill '#FFFFFF' -draw 'polygon 100,10 122,30 108,30 108,46 92,46 92,30 78,30'
# The data-charge notice: the guide (a handset receiving over the air, with a coin) and its OK key (normal and
# pressed).
rgb charge_guide.png -size 480x320 xc:'#F2F6FA' -fill '#34465E' -draw 'roundrectangle 150,60 250,260 14,14' \
    -fill '#B8C4D4' -draw 'rectangle 162,84 238,220' -fill none -stroke '#F08020' -strokewidth 6 \
    -draw 'arc 250,40 330,120 -60,30' -draw 'arc 240,20 360,140 -60,30' -stroke none -fill '#E0B030' \
    -draw 'circle 350,220 350,180' -fill '#FFFFFF' -font DejaVu-Sans-Bold -pointsize 40 -gravity center \
    -annotate +110+60 'W'
rgb charge_ok.png -size 436x56 xc:'#FFFFFF' -fill '#34465E' -draw 'roundrectangle 2,2 433,53 12,12' \
    -fill '#FFFFFF' -font DejaVu-Sans-Bold -pointsize 28 -gravity center -annotate +0+0 'OK'
rgb charge_ok_on.png -size 436x56 xc:'#FFFFFF' -fill '#F08020' -draw 'roundrectangle 2,2 433,53 12,12' \
    -fill '#FFFFFF' -font DejaVu-Sans-Bold -pointsize 28 -gravity center -annotate +0+0 'OK'
