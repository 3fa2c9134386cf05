// Exported images.
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "fb_bind.h"
#include "image_bind.h"
#include "varn_fs.h"
#include "varn_image.h"
#include "virtual_path.h"

using varn::liveImage;

namespace {

// Files larger than this are not pictures the handset decodes.
constexpr int64_t kMaxImageFile = 64ll * 1024 * 1024;

// The whole file; empty when it cannot be opened or read.
std::vector<uint8_t> readWhole(const char* path) {
  // A size below one byte or above kMaxImageFile returns empty before the file is opened; a failed
  // allocation closes the file first, and a short read clears the data so callers see only empty
  // or complete contents.
  std::vector<uint8_t> data;
  int64_t size = TFS_GetFileSize(path);
  if (size < 1 || size > kMaxImageFile) return data;
  TfsFileHandle* file = TFS_Fopen(path, "rb");
  if (!file) return data;
  try {
    data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    TFS_Fclose(file);
    return {};
  }
  size_t read = TFS_Fread(data.data(), 1, data.size(), file);
  TFS_Fclose(file);
  if (read != data.size()) data.clear();
  return data;
}

}  // namespace

extern "C" {

// The first three bytes ("SIS" or "SAF") pick the platform decoder; any other data goes to the
// system decoder.
TIMG* TIMG_CreateImageFromBuffer(const void* data, int length) {
  if (!data || length < 1) return nullptr;
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t size = static_cast<size_t>(length);
  return varn::platformData(data, size) ? varn::newPlatformImage(bytes, size) : varn::newSystemImage(bytes, size);
}

TIMG* TIMG_CreateImageFromFile(const char* path) {
  if (!path) return nullptr;
  char native[varn::kNativePathSize];
  // The resolved native path serves only the suffix test below; the file itself is read through
  // the path as the caller gave it.
  if (!varn::resolveVirtualPath(path, native)) return nullptr;
  // Chosen by name: only a lower-case "sis" ending goes to the platform decoder.
  size_t n = std::strlen(native);
  // For example "a.sis" goes to the platform decoder, while "a.SIS" and "a.saf" go to the system
  // decoder.
  bool platform = n >= 3 && std::strcmp(native + n - 3, "sis") == 0;
  std::vector<uint8_t> data = readWhole(path);
  if (data.empty()) return nullptr;
  return platform ? varn::newPlatformImage(data.data(), data.size())
                  : varn::newSystemImage(data.data(), data.size());
}

TIMG* TIMG_CreateImageFromRawData(const void* pixels, int width, int height, int bitsPerPixel) {
  // Only 16 bits per pixel are accepted; newRawImage then applies the side and pixel-count limits.
  if (!pixels || width < 1 || height < 1 || bitsPerPixel != 16) return nullptr;
  return varn::newRawImage(pixels, width, height);
}

// Handles that are not in the live set are ignored by destroyImage.
void TIMG_DestroyImage(TIMG* image) { varn::destroyImage(image); }

int TIMG_DecodeNextImage(TIMG* image) {
  if (!liveImage(image)) return -1;
  return image->platformFormat ? varn::decodeNextPlatformFrame(image) : varn::decodeNextSystemFrame(image);
}

void TIMG_DrawImage(TFB* fb, int x, int y, int width, int height, TIMG* image, int srcX, int srcY, TGC* gc) {
  varn::drawImage(fb, x, y, width, height, image, srcX, srcY, gc);
}

// The frame buffer is made from the picture on the first call and kept in the image, so later
// calls return the same one; an image with neither frame buffer nor picture gives null.
TFB* TIMG_GetFrameBuffer(TIMG* image) {
  if (!liveImage(image)) {
    // A handle is a pointer: the trace shows no more than that there was none.
    std::printf("##VARN## %s:%d noimage!!, img:%d\n", "timg_GetFrameBuffer_bind", __LINE__, 0);
    return nullptr;
  }
  if (image->frameBuffer) return image->frameBuffer;
  if (!image->picture) return nullptr;
  image->frameBuffer = varn::systemFrameBuffer(image);
  return image->frameBuffer;
}

// The frame buffer's size takes precedence, then the decoded picture's, then the stored width; the
// height below follows the same order.
int TIMG_GetWidth(TIMG* image) {
  if (!liveImage(image)) return 0;
  if (image->frameBuffer) return image->frameBuffer->width;
  return image->picture ? static_cast<int>(image->pictureInfo.Width) : image->width;
}

int TIMG_GetHeight(TIMG* image) {
  if (!liveImage(image)) return 0;
  if (image->frameBuffer) return image->frameBuffer->height;
  return image->picture ? static_cast<int>(image->pictureInfo.Height) : image->height;
}

int TIMG_GetFrameCount(TIMG* image) {
  if (!liveImage(image)) return 0;
  return image->platformFormat ? image->platformFrameCount : static_cast<int>(image->frameCount);
}

int TIMG_GetCurrentFrame(TIMG* image) {
  if (!liveImage(image)) return -1;
  // For platform images this is the index of the frame to be decoded next, not the one last
  // decoded.
  return image->platformFormat ? image->nextFrame : static_cast<int>(image->currentFrame);
}

int TIMG_GetDelayTime(TIMG* image) {
  if (!liveImage(image)) return 0;
  return image->platformFormat ? image->frameDelay : varn::systemDelay(image);
}

// Only platform images carry a transparent colour; system images always report -1.
int TIMG_GetTransColor(TIMG* image) {
  if (!liveImage(image)) return -1;
  return image->platformFormat ? image->streamTransparent : -1;
}

int TIMG_GetImageBufferBPP(TIMG* image) {
  if (!liveImage(image)) return 0;
  if (image->frameBuffer) return image->frameBuffer->bitsPerPixel;
  return image->picture ? varn::pixelDepth(image->pictureInfo.PixelFormat) : 0;
}

int TIMG_GetImageInfo(const void* data, int length, int* type, int* width, int* height, int* frameCount,
                      int* transparentColour, intptr_t /*reserved*/) {
  // Returns -9 when the data is missing or empty or any output pointer is null.
  if (!data || length < 1 || !type || !width || !height || !frameCount || !transparentColour) return -9;
  const auto* bytes = static_cast<const uint8_t*>(data);
  size_t size = static_cast<size_t>(length);
  if (varn::platformData(data, size)) {
    // A whole platform image is built just to read its fields, then destroyed before returning 1;
    // a failed build returns 0.
    TIMG* image = varn::newPlatformImage(bytes, size);
    if (!image) return 0;
    *type = TIMG_TYPE_PLATFORM;
    *width = image->width;
    *height = image->height;
    *frameCount = image->platformFrameCount;
    *transparentColour = image->streamTransparent;
    varn::destroyImage(image);
    return 1;
  }
  // Any result other than 1 from the system decoder becomes -1; system images always report no
  // transparent colour.
  if (varn::systemImageInfo(bytes, size, type, width, height, frameCount) != 1) return -1;
  *transparentColour = -1;
  return 1;
}

TIMG* TIMG_RotateImage(TIMG* image, int degrees) {
  // Degrees must be a non-negative multiple of 90: 270 is accepted, 45 and -90 are refused; only
  // images with a decoded picture can be rotated.
  if (degrees < 0 || degrees % 90 || !liveImage(image) || !image->picture) return nullptr;
  return varn::transformSystemImage(image, degrees, 0, 0, true);
}

TIMG* TIMG_ResizeImage(TIMG* image, int width, int height) {
  // The new size must pass imageSizeAcceptable: at most 16384 pixels a side and 16M pixels in all.
  if (!liveImage(image) || !image->picture || !varn::imageSizeAcceptable(width, height)) return nullptr;
  return varn::transformSystemImage(image, 0, width, height, false);
}

int TIMG_ResizeRawImage(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) {
  return VARN_ERR_NOT_SUPPORTED;
}

int TIMG_EncodeImage(TFB* fb, const char* mimeType, int x, int y, int width, int height, intptr_t /*reserved*/,
                     void* output, int outputSize, int* encodedLength) {
  if (!fb || !mimeType || !output || x < 0 || y < 0 || width < 1 || height < 1 || outputSize < 1 || !encodedLength)
    return VARN_ERR_INVALID;
  // Each strcmp is non-zero on a mismatch, so only an exact match of one of the three types
  // passes; "image/JPEG" is refused.
  if (std::strcmp(mimeType, "image/jpeg") && std::strcmp(mimeType, "image/png") && std::strcmp(mimeType, "image/bmp"))
    return VARN_ERR_INVALID;
  return varn::encodeArea(fb, mimeType, x, y, width, height, output, outputSize, encodedLength);
}

}  // extern "C"
