/*
 * Turns encoded picture bytes into an image held in one of three ways. A block starting "RAW" is
 * copied whole. PNG data is copied and kept encoded until decodePng makes a platform image from
 * it. Anything else goes to the platform decoder at once, optionally resized, and its frame count
 * marks it as animated. The file, path and blank forms of createImage each end in fromBytes, and
 * the destructor frees whichever of the three stores is held.
 */
#include "bitmap_image.h"

#include <cstring>
#include <utility>

#include "file_font_backend.h"
#include "port_graphics.h"
#include "t_file.h"

namespace {

// The built-in picture of one white pixel (a baseline JPEG), embedded at build time.
const unsigned char kWhitePixel[] = {
#include "white_pixel.inc"
};

const unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

}  // namespace

TBitmapImage::TBitmapImage()
    : m_platform(nullptr), m_raw(nullptr), m_rawSize(0), m_scaled(false), m_animated(false), m_frameCount(0),
      m_currentFrame(0), m_png(nullptr), m_pngLength(0) {}

TBitmapImage::~TBitmapImage() {
  if (m_png) freePlatformMemory(m_png);
  else if (m_platform) destroyPlatformImage(m_platform);
  else jepFree(m_raw);
}

// Returns the next frame's delay in milliseconds, at least 10 (a delay of 4 gives 10), or -1
// without a platform image, when decoding fails or for a negative delay. The counter wraps: with 3
// frames, current frame 2 becomes 3, which is >= 3, so 0.
int TBitmapImage::nextFrame(bool restart) {
  if (!m_platform) return -1;
  if (restart) m_currentFrame = 1;
  if (decodePlatformNextImage(m_platform) != 1) return -1;
  int delay = getPlatformImageDelayTime(m_platform);
  if (delay < 0) return -1;
  if (m_frameCount > 0 && ++m_currentFrame >= m_frameCount) m_currentFrame = 0;
  return delay < 10 ? 10 : delay;
}

// `other` must be a TBitmapImage, since the cast is not checked; null or this image changes
// nothing.
void TBitmapImage::swap(TImage* other) {
  auto* o = static_cast<TBitmapImage*>(other);
  if (!o || o == this) return;
  std::swap(m_size, o->m_size);
  std::swap(m_animated, o->m_animated);
  std::swap(m_frameCount, o->m_frameCount);
  std::swap(m_currentFrame, o->m_currentFrame);
  std::swap(m_platform, o->m_platform);
  // A kept context draws into the frame buffer of the platform image it was made for, so it goes with it.
  std::swap(m_graphics, o->m_graphics);
  std::swap(m_raw, o->m_raw);
  std::swap(m_rawSize, o->m_rawSize);
  // PNG data still encoded is part of the picture too: without it a swapped image would keep its old picture.
  std::swap(m_png, o->m_png);
  std::swap(m_pngLength, o->m_pngLength);
  std::swap(m_scaled, o->m_scaled);
  swapAnimation(other);
}

// Each call makes a new context over the platform image's frame buffer, sized by m_size and marked
// as borrowing that buffer; null without a platform image or frame buffer.
CJepGraphics* TBitmapImage::getGraphics() {
  TFB* fb = m_platform ? getPlatformImageFrameBuffer(m_platform) : nullptr;
  if (!fb) return nullptr;
  auto* g = new CPortGraphics(fb, TRectangle(0, 0, m_size.width, m_size.height));
  if (g) g->setBorrowedFrameBuffer(true);
#ifdef ROTEL_STORE_BUILD
  // The image keeps the last context made for it; the one kept before loses the image's reference.
  m_graphics = g;
#endif
  return g;
}

void TBitmapImage::setNativeImage(intptr_t handle) {
  auto* image = reinterpret_cast<TIMG*>(handle);
  // Giving back the handle already held is a no-op, so the image it names is not destroyed under
  // the caller.
  if (image == m_platform) return;
  // The image takes the handle over, and the one it held before is destroyed.
  if (m_platform) destroyPlatformImage(m_platform);
  m_platform = image;
}

void TBitmapImage::decodePng() {
  if (!m_png) return;
  TIMG* image = createPlatformImage(m_png, m_pngLength);
  // The original is destroyed once the resize is made, so a failed resize leaves no image.
  if (image && m_scaled) {
    TIMG* resized = resizePlatformImage(image, m_size.width, m_size.height);
    destroyPlatformImage(image);
    image = resized;
  }
  // The frame buffer is asked for here for its effect; its result is not used, as in fromBytes.
  if (image) getPlatformImageFrameBuffer(image);
  m_platform = image;
  // The encoded data goes even when decoding failed, and the image then has no pixels, so isValid
  // is false.
  freePlatformMemory(m_png);
  m_png = nullptr;
  m_pngLength = 0;
}

bool TBitmapImage::pixelImage(TPixelImage* out) const {
  if (!m_platform) return false;
  TFB* fb = getPlatformImageFrameBuffer(m_platform);
  int bpp = 0;
  const void* pixels = getPlatformImagePixels(m_platform, &bpp);
  if (!fb || !pixels || (bpp != 16 && bpp != 32)) return false;
  out->pixels = pixels;
  out->bitsPerPixel = bpp;
  // What the pixel paths may read is the frame buffer itself, whatever size the image reports.
  out->width = TFB_GetWidth(fb);
  out->height = TFB_GetHeight(fb);
  // The pitch counts pixels, not bytes: 640 bytes per line at 16 bits gives 320.
  out->pitch = TFB_GetBPL(fb) / (bpp / 8);
  out->scaled = m_scaled;
  return out->width > 0 && out->height > 0;
}

bool TBitmapImage::rawView(TRawView* out) const {
  if (!m_raw) return false;
  TRawView view;
  // The kept block is parsed again on each call; a null `out` only tests it.
  if (!parseRawBlock(m_raw, m_rawSize, &view)) return false;
  if (out) *out = view;
  return true;
}

TBitmapImage* TBitmapImage::fromBytes(const unsigned char* data, int length, int width, int height) {
  if (!data || length <= 0) return nullptr;
  if (length >= 3 && std::memcmp(data, "RAW", 3) == 0) {
    TRawView view;
    // The parse answers the block's own size, and only that many bytes are kept: a length of 5000
    // with a block of 4800 copies 4800. The size comes from the block, and the width and height
    // asked for are not used.
    int size = parseRawBlock(data, length, &view);
    if (size <= 0) return nullptr;
    auto* copy = static_cast<uint8_t*>(jepAlloc(static_cast<size_t>(size)));
    if (!copy) return nullptr;
    std::memcpy(copy, data, static_cast<size_t>(size));
    auto* image = new TBitmapImage();
    if (!image) {
      jepFree(copy);
      return nullptr;
    }
    image->m_raw = copy;
    image->m_rawSize = size;
    image->m_size = TDimension(view.width, view.height);
    return image;
  }
  if (length >= 8 && std::memcmp(data, kPngSignature, 8) == 0) {
    void* copy = allocPlatformMemory(length);
    if (!copy) return nullptr;
    std::memcpy(copy, data, static_cast<size_t>(length));
    auto* image = new TBitmapImage();
    if (!image) {
      freePlatformMemory(copy);
      return nullptr;
    }
    image->m_png = copy;
    image->m_pngLength = length;
    image->m_scaled = true;
    image->m_size = TDimension(width, height);
    // When either dimension is -1, the PNG header gives the size, and the image counts as scaled
    // only when a given dimension differs: width 100 and height -1 on a 200x50 PNG gives a size of
    // 200x50, scaled because 100 differs from 200.
    if (width == -1 || height == -1) {
      image->m_size = TDimension(0, 0);  // no header, no size: nothing to draw
      int pw = 0, ph = 0;
      if (findPngSize(data, length, &pw, &ph)) {
        image->m_size = TDimension(pw, ph);
        image->m_scaled = (width != -1 && width != pw) || (height != -1 && height != ph);
      }
    }
    return image;
  }
  TIMG* platform = createPlatformImage(data, length);
  if (!platform) return nullptr;
  bool scaled = false;
  // Only when both dimensions are given is the image resized; a failed resize refuses the whole
  // image.
  if (width != -1 && height != -1) {
    TIMG* resized = resizePlatformImage(platform, width, height);
    destroyPlatformImage(platform);
    if (!resized) return nullptr;
    platform = resized;
    scaled = true;
  }
  auto* image = new TBitmapImage();
  if (!image) {
    destroyPlatformImage(platform);
    return nullptr;
  }
  image->m_platform = platform;
  image->m_scaled = scaled;
  int frames = getPlatformImageFrameCount(platform);
  // A single frame is not animated, and its frame count stays 0.
  if (frames >= 2) {
    image->m_animated = true;
    image->m_frameCount = frames;
  }
  image->m_size = TDimension(getPlatformImageWidth(platform), getPlatformImageHeight(platform));
  getPlatformImageFrameBuffer(platform);
  return image;
}

TImage* TImage::createImage(const unsigned char* data, int length, int width, int height) {
  return TBitmapImage::fromBytes(data, length, width, height);
}

TImage* TImage::createImage(TFile* file, int length, int width, int height) {
  if (!file || length <= 0) return nullptr;
  auto* buffer = static_cast<unsigned char*>(jepAlloc(static_cast<size_t>(length)));
  if (!buffer) return nullptr;
  // Only the bytes actually read are classified.
  int got = file->read(buffer, length);
  TImage* image = got > 0 ? createImage(buffer, got < length ? got : length, width, height) : nullptr;
  jepFree(buffer);
  return image;
}

TImage* TImage::createImage(const TString& path, int width, int height) {
  int64_t size = jepFileSize(path.c_str());
  // Sizes are limited to the int range because the buffer and the read take an int; a short read
  // gives null.
  if (size <= 0 || size > 0x7FFFFFFF) return nullptr;
  jep_file_t* file = jepFileOpen(path.c_str(), "rb");
  if (!file) return nullptr;
  TImage* image = nullptr;
  void* buffer = allocPlatformMemory(static_cast<int>(size));
  if (buffer) {
    int got = jepFileRead(file, buffer, static_cast<int>(size));
    if (got == size) image = createImage(static_cast<unsigned char*>(buffer), got, width, height);
    freePlatformMemory(buffer);
  }
  jepFileClose(file);
  return image;
}

TImage* TImage::createImage(int width, int height) {
  // The embedded pixel goes through the platform branch of fromBytes, so it is resized only when
  // both dimensions are given.
  return createImage(kWhitePixel, static_cast<int>(sizeof kWhitePixel), width, height);
}
