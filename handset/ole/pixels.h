// Picture memory: pixels in the formats the component handles, and conversion between them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "imaging.h"

namespace hs {
namespace ole {

// The largest picture the component decodes or makes. Sizes are checked
// against these before anything is allocated.
constexpr UINT kMaxSide = 16384;
constexpr uint64_t kMaxPixels = 4096ull * 4096ull;
// The most encoded data read from a file or a stream.
constexpr size_t kMaxEncodedBytes = 64u << 20;

// 16bppRGB555, 16bppRGB565, 24bppRGB, 32bppRGB and 32bppARGB.
bool isHandled(PixelFormatID format);
UINT bytesPerPixel(PixelFormatID format);
inline bool hasAlpha(PixelFormatID format) { return (format & PixelFormatAlpha) != 0; }
// Bytes of a row of `width` pixels, padded to four bytes.
size_t paddedRow(UINT width, PixelFormatID format);
// E_INVALIDARG for an empty size, E_OUTOFMEMORY beyond the limits above.
HRESULT checkSize(uint64_t width, uint64_t height);

struct Pixels {
  UINT width = 0;
  UINT height = 0;
  PixelFormatID format = PixelFormatDontCare;
  size_t stride = 0;
  std::vector<uint8_t> bytes;

  // Zeroed pixels of the size and format; checks the size first.
  HRESULT allocate(UINT w, UINT h, PixelFormatID f);
  uint8_t* row(UINT y) { return bytes.data() + y * stride; }
  const uint8_t* row(UINT y) const { return bytes.data() + y * stride; }
};

// Colours as 0xAARRGGBB; formats without alpha read as opaque, and writing
// them drops the alpha.
void toArgb(const uint8_t* from, PixelFormatID format, UINT count, uint32_t* argb);
void fromArgb(const uint32_t* argb, PixelFormatID format, UINT count, uint8_t* to);
void convertRow(const uint8_t* from, PixelFormatID fromFormat, uint8_t* to, PixelFormatID toFormat, UINT count);

// A copy of the pixels in another format.
HRESULT convert(const Pixels& from, PixelFormatID format, Pixels& out);

// Writes the pixel data a sink receives into `target` at `rect`.
HRESULT copyIn(Pixels& target, const RECT* rect, const BitmapData* data);

// The ImageInfo of pixels decoded from data of `rawFormat`, at 96 dpi.
void describe(const Pixels& pixels, const GUID& rawFormat, ImageInfo* info);

}  // namespace ole
}  // namespace hs
