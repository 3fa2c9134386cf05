/* The pictures compiled into the program from the PNG files in pictures/. */
#ifndef DLUI_PICTURES_H
#define DLUI_PICTURES_H

#include <stddef.h>

struct DLPicture {
  const unsigned char* data;
  size_t size;
};

#define DL_PICTURE_NAMES(X) \
  X(popup_bg_t) X(popup_bg_m) X(popup_bg_b) X(btn_sel_l) X(btn_sel_m) X(btn_sel_r) X(btn_nor_l) X(btn_nor_m) \
  X(btn_nor_r) DL_SCREEN_PICTURE_NAMES(X) DL_COMBO_PICTURE_NAMES(X)

/* The progress screen's; the upgrader has its own digits, per cent sign and
   state texts (sr_) and only the store program's background. */
#define DL_SCREEN_PICTURE_NAMES(X) \
  X(scr_bg_store) X(scr_bg_dl) X(scr_btn_nor) X(scr_btn_sel) X(scr_main_text) X(scr_percent) X(scr_ready) \
  X(scr_download) X(scr_install) X(scr_num0) X(scr_num1) X(scr_num2) X(scr_num3) X(scr_num4) X(scr_num5) \
  X(scr_num6) X(scr_num7) X(scr_num8) X(scr_num9) X(scr_arrow0) X(scr_arrow1) X(scr_arrow2) X(scr_arrow3) \
  X(scr_arrow4) X(scr_arrow5) X(scr_arrow6) X(scr_arrow7) X(scr_arrow8) X(scr_arrow9) X(scr_arrow10) \
  X(scr_arrow11) X(scr_arrow12) X(scr_arrow13) X(scr_arrow14) X(scr_arrow15) X(scr_arrow16) X(scr_arrow17) \
  X(scr_arrow18) X(scr_arrow19) X(scr_arrow20) X(sr_percent) X(sr_ready) X(sr_download) X(sr_install) \
  X(sr_num0) X(sr_num1) X(sr_num2) X(sr_num3) X(sr_num4) X(sr_num5) X(sr_num6) X(sr_num7) X(sr_num8) X(sr_num9)

/* The install-location selector's (the downloader's only). */
#define DL_COMBO_PICTURE_NAMES(X) \
  X(cb_bg) X(cb_title) X(cb_label) X(cb_field_closed) X(cb_field_open) X(cb_check_off) X(cb_check_on) \
  X(cb_btn_nor) X(cb_btn_sel) X(cb_list_t) X(cb_list_m) X(cb_list_hl) X(cb_list_b)

#define DL_DECLARE_PICTURE(name) \
  extern const unsigned char kPic_##name[]; \
  extern const size_t kPic_##name##_size;
DL_PICTURE_NAMES(DL_DECLARE_PICTURE)
#undef DL_DECLARE_PICTURE

#define DL_PICTURE(name) DLPicture{kPic_##name, kPic_##name##_size}

#endif
