// PNG pictures over libpng's simplified interface: read as 24-bit, or 32-bit
// with alpha when the picture has transparency; written likewise.
#include <png.h>

#include <cstring>
#include <new>

#include "codecs.h"

namespace hs {
namespace ole {

namespace {

// Whether every chunk up to the closing one is there: libpng stops reading at
// the end of the pixels, so a file cut after them would pass for whole.
bool complete(const uint8_t* data, size_t size) {
  for (size_t at = 8; size - at >= 12;) {
    uint64_t length = uint64_t{data[at]} << 24 | data[at + 1] << 16 | data[at + 2] << 8 | data[at + 3];
    if (length > size - at - 12) return false;
    if (!std::memcmp(data + at + 4, "IEND", 4)) return true;
    at += 12 + length;
  }
  return false;
}

}  // namespace

HRESULT decodePng(const uint8_t* data, size_t size, Pixels& out) {
  if (size < 8 || !complete(data, size)) return E_FAIL;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return E_FAIL;
  HRESULT hr = checkSize(image.width, image.height);
  if (FAILED(hr)) {
    png_image_free(&image);
    return hr == E_INVALIDARG ? E_FAIL : hr;
  }
  bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  hr = out.allocate(image.width, image.height, alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB);
  if (FAILED(hr)) {
    png_image_free(&image);
    return hr;
  }
  // The row stride counts components, which are bytes here.
  bool ok = png_image_finish_read(&image, nullptr, out.bytes.data(), static_cast<png_int_32>(out.stride), nullptr);
  png_image_free(&image);
  return ok ? S_OK : E_FAIL;
}

HRESULT encodePng(const Pixels& pixels, std::vector<uint8_t>& out) {
  bool alpha = hasAlpha(pixels.format);
  const Pixels* rows = &pixels;
  Pixels wide;
  if (pixels.format != PixelFormat24bppRGB && !alpha) {
    HRESULT hr = convert(pixels, PixelFormat24bppRGB, wide);
    if (FAILED(hr)) return hr;
    rows = &wide;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = rows->width;
  image.height = rows->height;
  image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  png_alloc_size_t bytes = 0;
  png_int_32 stride = static_cast<png_int_32>(rows->stride);
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, rows->bytes.data(), stride, nullptr)) return E_FAIL;
  try {
    out.resize(bytes);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (!png_image_write_to_memory(&image, out.data(), &bytes, 0, rows->bytes.data(), stride, nullptr)) return E_FAIL;
  out.resize(bytes);
  return S_OK;
}

}  // namespace ole
}  // namespace hs
