// Frame buffers: a window's back buffer, or off-screen pixels with their own surface.
#pragma once
#include <cstdint>

#include "varn_graphics.h"
#include "window_list.h"
#include "windows.h"

struct TFB {
  uint32_t owned;              // 1: off-screen, with its own surface
  varn::WindowObject* window;  // a window's frame buffer: its window
  HDC surface;
  HBITMAP bitmap;
  int32_t width;
  int32_t height;
  uint8_t* data;
  int32_t bitsPerPixel;
  int32_t bytesPerLine;  // the real distance between rows
  HGDIOBJ previous;      // what the off-screen surface had selected
};

namespace varn {

bool liveFrameBuffer(const TFB* fb);
// The surface drawing goes to: the buffer's own, or its window's back buffer; null for none.
HDC frameBufferSurface(const TFB* fb);

// 16 or 32 bits per pixel; null for other depths, sizes below 1 or no memory.
TFB* newOffScreenFrameBuffer(int width, int height, int bitsPerPixel);
// Off-screen buffers only.
bool destroyOffScreenFrameBuffer(TFB* fb);

// A window's frame buffer, over its back buffer (see windowBackBuffer).
TFB* newWindowFrameBuffer(WindowObject* window);
void deleteWindowFrameBuffer(TFB* fb);

int copyFrameBuffer(TFB* dst, int x, int y, int width, int height, TFB* src, int srcX, int srcY, TGC* gc);
void copyArea(TFB* dst, int x, int y, int width, int height, int srcX, int srcY, TGC* gc);

}  // namespace varn
