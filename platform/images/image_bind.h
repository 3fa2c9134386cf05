// Images: pictures of the platform's own formats (decoded by PICTA into a frame
// buffer) and of every other format (kept by the handset's imaging component).
#pragma once
#include <cstdint>
#include <vector>

#include "imaging.h"
#include "varn_image.h"

struct TIMG {
  virtual ~TIMG();
  TIMG* self() { return this; }

  // Platform formats (SIS, SAF).
  std::vector<uint8_t> stream;  // the image's own copy of the data
  int32_t width = 0;            // pixels, rounded up to an even number
  int32_t height = 0;
  int32_t frameDelay = 0;  // milliseconds, of the last decoded frame
  uint16_t nextFrame = 0;  // index of the next frame to decode
  uint16_t platformFrameCount = 0;
  int32_t streamTransparent = -1;
  char mime[48] = {};

  // System formats.
  IImagingFactory* factory = nullptr;
  IImage* picture = nullptr;
  ImageInfo pictureInfo{};
  IImageDecoder* decoder = nullptr;
  uint32_t currentFrame = 0;
  std::vector<GUID> frameDimensions;
  uint32_t frameCount = 1;

  int32_t transparent = -1;
  TFB* frameBuffer = nullptr;
  uint32_t drawThroughDecoder = 1;  // 0 for images made from raw pixels
  uint32_t platformFormat = 0;      // 1 for SIS/SAF images
};

namespace varn {

// Refuses pictures whose pixels would not fit the handset's limits.
constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = 16 * 1024 * 1024;
bool imageSizeAcceptable(int64_t width, int64_t height);

bool liveImage(const TIMG* image);
void registerImage(TIMG* image);
void destroyImage(TIMG* image);

// True for data that begins with "SIS" or "SAF".
bool platformData(const void* data, size_t length);

// Platform images (PICTA): null when the data cannot be read or decoded.
TIMG* newPlatformImage(const uint8_t* data, size_t length);
int decodeNextPlatformFrame(TIMG* image);

// System images (the imaging component): the picture is decoded at once and
// keeps no reference to the data.
TIMG* newSystemImage(const uint8_t* data, size_t length);
int decodeNextSystemFrame(TIMG* image);
int systemDelay(TIMG* image);
// The type (0 BMP .. 4 animated) of a picture; -1 when the data cannot be read.
int systemImageInfo(const uint8_t* data, size_t length, int* type, int* width, int* height, int* frames);
TFB* systemFrameBuffer(TIMG* image);
TIMG* transformSystemImage(TIMG* source, int degrees, int width, int height, bool rotate);
int pixelDepth(PixelFormatID format);

// A 16-bit image over a copy of the caller's RGB565 pixels.
TIMG* newRawImage(const void* pixels, int width, int height);

void drawImage(TFB* fb, int x, int y, int width, int height, TIMG* image, int srcX, int srcY, TGC* gc);

int encodeArea(TFB* fb, const char* mime, int x, int y, int width, int height, void* output, int outputSize,
               int* encodedLength);

}  // namespace varn
