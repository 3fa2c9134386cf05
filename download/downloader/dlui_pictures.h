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
  X(btn_nor_r)

#define DL_DECLARE_PICTURE(name) \
  extern const unsigned char kPic_##name[]; \
  extern const size_t kPic_##name##_size;
DL_PICTURE_NAMES(DL_DECLARE_PICTURE)
#undef DL_DECLARE_PICTURE

#define DL_PICTURE(name) DLPicture{kPic_##name, kPic_##name##_size}

#endif
