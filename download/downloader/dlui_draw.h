// Drawing helpers the downloader's screens share.
#pragma once

#include <cstdlib>
#include <cstring>

#include "dlui_pictures.h"
#include "varn_graphics.h"
#include "varn_image.h"

namespace dlui {

// A copy of a text on the heap; null without memory.
inline char* copyText(const char* text) {
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

// Frees `count` texts and their array.
inline void freeTexts(char** texts, int count) {
  if (!texts) return;
  for (int i = 0; i < count; ++i) std::free(texts[i]);
  std::free(texts);
}

// A picture that can be drawn: decoded, at least one pixel wide and high.
inline bool usable(TIMG* image) { return image && TIMG_GetWidth(image) >= 1 && TIMG_GetHeight(image) >= 1; }

inline void drawWhole(TFB* fb, TIMG* image, int x, int y, TGC* gc) {
  TIMG_DrawImage(fb, x, y, TIMG_GetWidth(image), TIMG_GetHeight(image), image, 0, 0, gc);
}

// A compiled-in picture decoded for one drawing step and destroyed after it.
class Picture {
 public:
  explicit Picture(const DLPicture& p) : image_(TIMG_CreateImageFromBuffer(p.data, static_cast<int>(p.size))) {}
  ~Picture() {
    if (image_) TIMG_DestroyImage(image_);
  }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool usable() const { return dlui::usable(image_); }
  TIMG* get() const { return image_; }
  int width() const { return TIMG_GetWidth(image_); }
  int height() const { return TIMG_GetHeight(image_); }

 private:
  TIMG* image_;
};

// The window's back buffer and a graphics context for one drawing step.
class Canvas {
 public:
  explicit Canvas(TWIN_Handle window) : fb_(TWIN_GetFrameBuffer(window)), gc_(fb_ ? TGC_CreateGC(window) : nullptr) {}
  ~Canvas() {
    if (gc_) TGC_DestroyGC(gc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool ok() const { return fb_ && gc_; }
  TFB* fb() const { return fb_; }
  TGC* gc() const { return gc_; }

 private:
  TFB* fb_;
  TGC* gc_;
};

// Reads the display size (screen 0) and saves the whole window back buffer
// into a new off-screen buffer of that size; null when any step fails.
inline TFB* saveScreen(TWIN_Handle window, int* width, int* height) {
  TGRP_DisplayInfo display{};
  if (TGRP_GetDisplayInfo(0, &display) < 0) return nullptr;
  *width = display.width;
  *height = display.height;
  TFB* screen = TWIN_GetFrameBuffer(window);
  if (!screen) return nullptr;
  TFB* saved = TFB_CreateOffScreenFrameBuffer(*width, *height);
  TGC* gc = saved ? TGC_CreateGC(window) : nullptr;
  if (!gc) {
    if (saved) TFB_DestroyOffScreenFrameBuffer(saved);
    return nullptr;
  }
  TFB_CopyFrameBuffer(saved, 0, 0, *width, *height, screen, 0, 0, gc);
  TGC_DestroyGC(gc);
  return saved;
}

// Copies a saved screen back over the window back buffer.
inline void restoreScreen(TWIN_Handle window, TFB* saved, int width, int height) {
  Canvas c(window);
  if (c.ok() && saved) TFB_CopyFrameBuffer(c.fb(), 0, 0, width, height, saved, 0, 0, c.gc());
}

}  // namespace dlui
