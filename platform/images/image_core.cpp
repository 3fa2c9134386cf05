// Images: the live set, destruction, the size limit and images over raw pixels.
#include <cstring>
#include <new>

#include "fb_bind.h"
#include "gc_handle_set.h"
#include "image_bind.h"

TIMG::~TIMG() {
  if (frameBuffer) varn::destroyOffScreenFrameBuffer(frameBuffer);
  if (decoder) decoder->Release();
  if (picture) picture->Release();
  if (factory) factory->Release();
}

namespace varn {

namespace {

HandleSet<TIMG>& live() {
  // Never destroyed: live images stay reachable until the very end.
  static auto* set = new HandleSet<TIMG>;
  return *set;
}

}  // namespace

bool imageSizeAcceptable(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

bool liveImage(const TIMG* image) { return live().has(image); }

void registerImage(TIMG* image) { live().add(image); }

void destroyImage(TIMG* image) {
  if (!live().remove(image)) return;
  delete image;
}

bool platformData(const void* data, size_t length) {
  if (!data || length < 3) return false;
  const char* p = static_cast<const char*>(data);
  return p[0] == 'S' && ((p[1] == 'I' && p[2] == 'S') || (p[1] == 'A' && p[2] == 'F'));
}

TIMG* newRawImage(const void* pixels, int width, int height) {
  if (!pixels || !imageSizeAcceptable(width, height)) return nullptr;
  TFB* fb = newOffScreenFrameBuffer(width, height, 16);
  if (!fb) return nullptr;
  TIMG* image = new (std::nothrow) TIMG;
  if (!image) {
    destroyOffScreenFrameBuffer(fb);
    return nullptr;
  }
  // The caller's rows are packed; the frame buffer's are padded to four bytes.
  const uint8_t* from = static_cast<const uint8_t*>(pixels);
  size_t row = static_cast<size_t>(width) * 2;
  for (int y = 0; y < height; ++y) std::memcpy(fb->data + static_cast<size_t>(y) * fb->bytesPerLine, from + y * row, row);
  image->frameBuffer = fb;
  image->width = width;
  image->height = height;
  image->drawThroughDecoder = 0;
  registerImage(image);
  return image;
}

}  // namespace varn
