// Exported frame buffers.
#include "fb_bind.h"
#include "varn_graphics.h"

using varn::liveFrameBuffer;

extern "C" {

// The plain form always makes a 16-bit RGB565 buffer.
TFB* TFB_CreateOffScreenFrameBuffer(int width, int height) { return varn::newOffScreenFrameBuffer(width, height, 16); }

TFB* TFB_CreateOffScreenFrameBufferEx(int width, int height, int pixelFormat) {
  // Both 16-bit formats give one depth and both 32-bit formats the other; any other format is
  // refused with null.
  switch (pixelFormat) {
    case TGRP_FORMAT_RGB565:
    case TGRP_FORMAT_OFFSCREEN16:
      return varn::newOffScreenFrameBuffer(width, height, 16);
    case TGRP_FORMAT_RGB32:
    case TGRP_FORMAT_OFFSCREEN32:
      return varn::newOffScreenFrameBuffer(width, height, 32);
    default:
      return nullptr;
  }
}

void TFB_DestroyOffScreenFrameBuffer(TFB* fb) { varn::destroyOffScreenFrameBuffer(fb); }

// Each getter first checks that the buffer is still registered, so a destroyed pointer gives 0 or
// null instead of being read.
int TFB_GetWidth(TFB* fb) { return liveFrameBuffer(fb) ? fb->width : 0; }

int TFB_GetHeight(TFB* fb) { return liveFrameBuffer(fb) ? fb->height : 0; }

int TFB_GetBPP(TFB* fb) { return liveFrameBuffer(fb) ? fb->bitsPerPixel : 0; }

int TFB_GetBPL(TFB* fb) { return liveFrameBuffer(fb) ? fb->bytesPerLine : 0; }

void* TFB_GetData(TFB* fb) { return liveFrameBuffer(fb) ? fb->data : nullptr; }

int TFB_CopyFrameBuffer(TFB* dst, int x, int y, int width, int height, TFB* src, int srcX, int srcY, TGC* gc) {
  return varn::copyFrameBuffer(dst, x, y, width, height, src, srcX, srcY, gc);
}

void TFB_CopyArea(TFB* dst, int x, int y, int width, int height, int srcX, int srcY, TGC* gc) {
  varn::copyArea(dst, x, y, width, height, srcX, srcY, gc);
}

}  // extern "C"
