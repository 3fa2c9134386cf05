// Drawing images into frame buffers: whole pictures, areas, constant alpha and
// the context's transparent colour as a key.
#include <algorithm>

#include "fb_bind.h"
#include "gc_bind.h"
#include "image_bind.h"

namespace varn {

namespace {

// A temporary off-screen surface for one draw.
struct Scratch {
  TFB* fb;
  Scratch(int width, int height, int bits)
      : fb(imageSizeAcceptable(width, height) ? newOffScreenFrameBuffer(width, height, bits) : nullptr) {}
  ~Scratch() {
    if (fb) destroyOffScreenFrameBuffer(fb);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
};

// Draws the width x height area of the picture at (srcX, srcY) into the
// rectangle at (x, y). The picture takes its source in hundredths of a
// millimetre at its own resolution.
void drawPictureArea(TIMG* image, HDC dc, int x, int y, int width, int height, int srcX, int srcY) {
  const ImageInfo& info = image->pictureInfo;
  RECT dst{x, y, offsetBy(x, width), offsetBy(y, height)};
  int64_t pictureWidth = info.Width, pictureHeight = info.Height;
  if (srcX == 0 && srcY == 0 && width == pictureWidth && height == pictureHeight) {
    image->picture->Draw(dc, &dst, nullptr);
    return;
  }
  // An area that begins outside the picture shows nothing of it.
  if (srcX >= pictureWidth || srcY >= pictureHeight) return;
  double xdpi = info.Xdpi > 0 ? info.Xdpi : 96, ydpi = info.Ydpi > 0 ? info.Ydpi : 96;
  int64_t left = static_cast<int64_t>(srcX * 2540.0 / xdpi), top = static_cast<int64_t>(srcY * 2540.0 / ydpi);
  int64_t right = left + static_cast<int64_t>(std::min<int64_t>(width, pictureWidth - srcX) * 2540.0 / xdpi);
  int64_t bottom = top + static_cast<int64_t>(std::min<int64_t>(height, pictureHeight - srcY) * 2540.0 / ydpi);
  RECT src{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(std::max<int64_t>(right, 1)),
           static_cast<LONG>(std::max<int64_t>(bottom, 1))};
  image->picture->Draw(dc, &dst, &src);
}

void blend(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int alpha) {
  BLENDFUNCTION f{AC_SRC_OVER, 0, static_cast<BYTE>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha), 0};
  AlphaBlend(dst, x, y, width, height, src, srcX, srcY, width, height, f);
}

}  // namespace

void drawImage(TFB* fb, int x, int y, int width, int height, TIMG* image, int srcX, int srcY, TGC* gc) {
  if (width < 1 || height < 1 || srcX < 0 || srcY < 0 || !liveImage(image)) return;
  HDC dst = beginDrawing(fb, gc);
  if (!dst) return;
  int alpha = gc->alpha;
  TFB* own = image->frameBuffer;
  if (own && alpha != 255) {
    blend(dst, x, y, width, height, own->surface, srcX, srcY, alpha);
    return;
  }
  if (own && !image->drawThroughDecoder) {
    BitBlt(dst, x, y, width, height, own->surface, srcX, srcY, SRCCOPY);
    return;
  }
  bool platform = image->platformFormat != 0;
  if (alpha != 255) {
    // Only system pictures without a frame buffer come here.
    Scratch scratch(width, height, 32);
    if (!scratch.fb) return;
    drawPictureArea(image, scratch.fb->surface, 0, 0, width, height, srcX, srcY);
    blend(dst, x, y, width, height, scratch.fb->surface, 0, 0, alpha);
    return;
  }
  if (gc->transparent != -1 && !hiddenByTransparent(gc)) {
    COLORREF key = gdiColour(gc->transparent);
    // Platform pictures are keyed straight from their frame buffer.
    if (platform) {
      TransparentImage(dst, x, y, width, height, own->surface, srcX, srcY, width, height, key);
      return;
    }
    Scratch scratch(width, height, 16);
    if (!scratch.fb) return;
    drawPictureArea(image, scratch.fb->surface, 0, 0, width, height, srcX, srcY);
    TransparentImage(dst, x, y, width, height, scratch.fb->surface, 0, 0, width, height, key);
    return;
  }
  if (platform)
    BitBlt(dst, x, y, width, height, own->surface, srcX, srcY, SRCCOPY);
  else
    drawPictureArea(image, dst, x, y, width, height, srcX, srcY);
}

}  // namespace varn
