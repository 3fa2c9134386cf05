// New pixels made from pixels: scaled to a size and turned by quarter turns.
#include "pixel_ops.h"

#include <cstring>

namespace hs {
namespace ole {
namespace {

// The source index that destination index i of n takes, of m.
UINT sample(UINT i, UINT n, UINT m) { return static_cast<UINT>((2 * static_cast<uint64_t>(i) + 1) * m / (2 * static_cast<uint64_t>(n))); }

}  // namespace

HRESULT resample(const Pixels& from, UINT width, UINT height, Pixels& out) {
  HRESULT hr = out.allocate(width, height, from.format);
  if (FAILED(hr)) return hr;
  UINT bpp = bytesPerPixel(from.format);
  for (UINT y = 0; y < height; ++y) {
    const uint8_t* src = from.row(sample(y, height, from.height));
    uint8_t* dst = out.row(y);
    for (UINT x = 0; x < width; ++x) std::memcpy(dst + x * bpp, src + sample(x, width, from.width) * bpp, bpp);
  }
  return S_OK;
}

HRESULT reshape(const Pixels& from, UINT width, UINT height, PixelFormatID format, Pixels& out) {
  if (format == PixelFormatDontCare) format = from.format;
  if (!isHandled(format)) return IMGERR_NOCONVERSION;
  Pixels scaled;
  HRESULT hr = resample(from, width, height, scaled);
  if (FAILED(hr) || format == from.format) {
    out = std::move(scaled);
    return hr;
  }
  return convert(scaled, format, out);
}

HRESULT rotate(const Pixels& from, int quarters, Pixels& out) {
  bool sideways = quarters % 2 != 0;
  UINT w = sideways ? from.height : from.width, h = sideways ? from.width : from.height;
  HRESULT hr = out.allocate(w, h, from.format);
  if (FAILED(hr)) return hr;
  UINT bpp = bytesPerPixel(from.format);
  for (UINT y = 0; y < h; ++y) {
    uint8_t* dst = out.row(y);
    for (UINT x = 0; x < w; ++x) {
      // The source pixel that lands on (x, y).
      UINT sx, sy;
      switch (quarters) {
        case 1:  // 90 degrees: the right column becomes the top row
          sx = from.width - 1 - y;
          sy = x;
          break;
        case 2:
          sx = from.width - 1 - x;
          sy = from.height - 1 - y;
          break;
        case 3:  // 270 degrees: the left column becomes the top row, bottom first
          sx = y;
          sy = from.height - 1 - x;
          break;
        default:
          sx = x;
          sy = y;
      }
      std::memcpy(dst + x * bpp, from.row(sy) + sx * bpp, bpp);
    }
  }
  return S_OK;
}

}  // namespace ole
}  // namespace hs
