// Frame buffers: off-screen DIB sections on their own memory surface, and the
// frame buffer of a window, which draws into the window's back buffer.
#include "fb_bind.h"

#include <cstring>
#include <new>

#include "gc_bind.h"
#include "gc_handle_set.h"

namespace varn {

namespace {

// Holds every frame buffer created and not yet destroyed; liveFrameBuffer checks membership before
// any field is read.
HandleSet<TFB>& live() {
  // Never destroyed: live objects stay reachable until the very end.
  static auto* set = new HandleSet<TFB>;
  return *set;
}

// Top-down rows with colour masks: RGB565 at 16 bits, 8-8-8 at 32.
BITMAPINFO describe(int width, int height, int bitsPerPixel) {
  BITMAPINFO info{};
  BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  // A negative height makes rows run top to bottom, so data starts at the top row.
  h.biHeight = -height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitsPerPixel);
  h.biCompression = BI_BITFIELDS;
  // Rows are padded to whole 32-bit words: width 3 at 16 bits gives (48 + 31) / 32 * 4 = 8 bytes.
  int64_t row = (static_cast<int64_t>(width) * bitsPerPixel + 31) / 32 * 4;
  int64_t size = row * height;
  // A size beyond 32 bits is left as 0.
  h.biSizeImage = size > 0xFFFFFFFFll ? 0 : static_cast<DWORD>(size);
  DWORD masks[3] = {0xF800, 0x07E0, 0x001F};
  if (bitsPerPixel == 32) masks[0] = 0xFF0000, masks[1] = 0xFF00, masks[2] = 0xFF;
  static_assert(sizeof info.bmiColors == sizeof masks, "the masks follow the header");
  std::memcpy(info.bmiColors, masks, sizeof masks);
  return info;
}

// The distance between rows as the bitmap has it (rows are padded to four bytes).
int32_t rowLength(HBITMAP bitmap) {
  DIBSECTION ds{};
  if (!GetObjectW(bitmap, sizeof ds, &ds)) return 0;
  return ds.dsBm.bmWidthBytes;
}

}  // namespace

bool liveFrameBuffer(const TFB* fb) { return live().has(fb); }

HDC frameBufferSurface(const TFB* fb) {
  if (!fb) return nullptr;
  // An owned buffer draws on its own surface; a window's buffer uses the window's surface at the
  // time of the call, or null when the window has none.
  if (fb->owned) return fb->surface;
  return fb->window ? fb->window->surface : nullptr;
}

TFB* newOffScreenFrameBuffer(int width, int height, int bitsPerPixel) {
  if (width < 1 || height < 1 || (bitsPerPixel != 16 && bitsPerPixel != 32)) return nullptr;
  BITMAPINFO info = describe(width, height, bitsPerPixel);
  HDC screen = GetDC(nullptr);
  HDC surface = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  if (!surface) return nullptr;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(surface, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  TFB* fb = bitmap ? new (std::nothrow) TFB{} : nullptr;
  if (!fb) {
    if (bitmap) DeleteObject(bitmap);
    DeleteDC(surface);
    return nullptr;
  }
  fb->owned = 1;
  fb->surface = surface;
  fb->bitmap = bitmap;
  // The bitmap selected before is kept, so destroying can select it back before the DIB section is
  // deleted.
  fb->previous = SelectObject(surface, bitmap);
  fb->width = width;
  fb->height = height;
  fb->data = static_cast<uint8_t*>(bits);
  fb->bitsPerPixel = bitsPerPixel;
  // The stride is read back from the bitmap, not taken from describe.
  fb->bytesPerLine = rowLength(bitmap);
  live().add(fb);
  return fb;
}

bool destroyOffScreenFrameBuffer(TFB* fb) {
  // Removal doubles as the liveness check, so destroying twice returns false the second time;
  // window buffers are refused because they are not owned.
  if (!fb || !fb->owned || !live().remove(fb)) return false;
  SelectObject(fb->surface, fb->previous);
  DeleteObject(fb->bitmap);
  DeleteDC(fb->surface);
  delete fb;
  return true;
}

// A window buffer owns no surface, bitmap or pixels, so width, height and data stay zero.
TFB* newWindowFrameBuffer(WindowObject* window) {
  TFB* fb = new (std::nothrow) TFB{};
  if (!fb) return nullptr;
  fb->window = window;
  live().add(fb);
  return fb;
}

void deleteWindowFrameBuffer(TFB* fb) {
  // Only a registered window buffer is deleted; the window itself is not touched.
  if (!fb || fb->owned || !live().remove(fb)) return;
  delete fb;
}

int copyFrameBuffer(TFB* dst, int x, int y, int width, int height, TFB* src, int srcX, int srcY, TGC* gc) {
  if (!liveFrameBuffer(dst) || !liveFrameBuffer(src)) return 0;
  HDC to = frameBufferSurface(dst), from = frameBufferSurface(src);
  if (!to || !from) return 0;
  // The context's clip is applied to the destination surface only when the context is live;
  // otherwise the copy is unclipped.
  if (liveContext(gc)) applyClip(gc, to);
  return BitBlt(to, x, y, width, height, from, srcX, srcY, SRCCOPY) ? 1 : 0;
}

void copyArea(TFB* dst, int x, int y, int width, int height, int srcX, int srcY, TGC* gc) {
  if (!liveFrameBuffer(dst) || !liveContext(gc)) return;
  // The source is the context's surface rather than a frame buffer; nothing is copied when either
  // surface is missing.
  HDC to = frameBufferSurface(dst), from = contextSurface(gc);
  if (to && from) BitBlt(to, x, y, width, height, from, srcX, srcY, SRCCOPY);
}

}  // namespace varn
