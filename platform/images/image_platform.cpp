// Platform images: SIS and SAF streams decoded frame by frame by PICTA into an
// off-screen frame buffer as deep as the display PICTA converts to.
#include <cstring>
#include <mutex>
#include <new>

#include "fb_bind.h"
#include "image_bind.h"
#include "varn_process.h"

namespace varn {

namespace {

using InfoCall = int (*)(const unsigned char*, int, char*, int, int*, int*, unsigned short*, int*);
using DecodeCall = int (*)(const unsigned char*, int, int*, int, int, void*, unsigned short);

struct Picta {
  InfoCall info = nullptr;
  DecodeCall decode = nullptr;
};

// PICTA is bound once, by its export names; it stays loaded for the process.
const Picta& picta() {
  static Picta p;
  static std::once_flag once;
  std::call_once(once, [] {
    void* module = TKNL_LoadLibrary("PICTA");
    if (!module) return;
    p.info = reinterpret_cast<InfoCall>(TKNL_GetProcAddress(module, "varn_grpGetImageInfo"));
    p.decode = reinterpret_cast<DecodeCall>(TKNL_GetProcAddress(module, "varn_grpDecodeAnimation"));
  });
  return p;
}

// PICTA writes 2-byte pixels on a 16-bit display and 4-byte words on a 24- or
// 32-bit one: the frame buffer follows, so a frame always fits it.
int displayBits() {
  TGRP_DisplayInfo info{};
  if (TGRP_GetDisplayInfo(0, &info) != 1) return 0;
  return info.bitsPerPixel == 16 ? 16 : (info.bitsPerPixel == 24 || info.bitsPerPixel == 32) ? 32 : 0;
}

// Decodes frame `index` into a packed block, then into the frame buffer's rows:
// a failed decode leaves the frame buffer as it was.
bool decodeFrame(TIMG* image, uint16_t index) {
  const Picta& p = picta();
  TFB* fb = image->frameBuffer;
  if (!p.decode || !fb || image->stream.size() > INT32_MAX) return false;
  size_t bytes = static_cast<size_t>(fb->bitsPerPixel / 8);
  size_t row = static_cast<size_t>(image->width) * bytes;
  std::vector<uint8_t> block;
  try {
    block.resize(row * static_cast<size_t>(image->height));
  } catch (const std::bad_alloc&) {
    return false;
  }
  int delay = 0;
  if (p.decode(image->stream.data(), static_cast<int>(image->stream.size()), &delay, image->width, image->height,
               block.data(), index) != 1)
    return false;
  for (int y = 0; y < image->height; ++y)
    std::memcpy(fb->data + static_cast<size_t>(y) * fb->bytesPerLine, block.data() + y * row, row);
  image->frameDelay = delay;
  return true;
}

}  // namespace

TIMG* newPlatformImage(const uint8_t* data, size_t length) {
  const Picta& p = picta();
  if (!p.info || !data || length < 1 || length > INT32_MAX) return nullptr;
  int bits = displayBits();
  if (!bits) return nullptr;
  char mime[48] = {};
  int width = 0, height = 0, transparent = -1;
  unsigned short frames = 0;
  if (p.info(data, static_cast<int>(length), mime, sizeof mime, &width, &height, &frames, &transparent) != 1)
    return nullptr;
  if (width % 2) ++width;
  if (!imageSizeAcceptable(width, height) || frames < 1) return nullptr;
  TIMG* image = new (std::nothrow) TIMG;
  if (!image) return nullptr;
  try {
    image->stream.assign(data, data + length);
  } catch (const std::bad_alloc&) {
    delete image;
    return nullptr;
  }
  std::memcpy(image->mime, mime, sizeof mime);
  image->mime[sizeof image->mime - 1] = '\0';
  image->width = width;
  image->height = height;
  image->platformFrameCount = frames;
  image->streamTransparent = transparent;
  image->platformFormat = 1;
  image->frameBuffer = newOffScreenFrameBuffer(width, height, bits);
  if (!image->frameBuffer || !decodeFrame(image, 0)) {
    delete image;
    return nullptr;
  }
  registerImage(image);
  return image;
}

int decodeNextPlatformFrame(TIMG* image) {
  if (!decodeFrame(image, image->nextFrame)) return -1;
  image->nextFrame = static_cast<uint16_t>(image->nextFrame + 1);
  if (image->nextFrame >= image->platformFrameCount) image->nextFrame = 0;
  return 1;
}

}  // namespace varn
