// Picture memory of the imaging component and conversion between its formats.
#include "pixels.h"

#include <cstring>
#include <new>

namespace hs {
namespace ole {
namespace {

// Reads two bytes as a little-endian 16-bit value, low byte first, so that {0x19, 0x41} gives
// 0x4119.
uint32_t load16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }

void store16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// Widens a 5- or 6-bit channel to 8 bits so that white stays white.
uint32_t widen5(uint32_t c) { return c << 3 | c >> 2; }
// Repeats the top bits of the channel in the low bits it gains: 6-bit 63 gives 252 | 3 = 255, and
// 32 gives 128 | 2 = 130; widen5 turns 31 into 248 | 7 = 255 in the same way.
uint32_t widen6(uint32_t c) { return c << 2 | c >> 4; }

// Each channel is expected to be at most 255, because a larger value would spill into the channel
// above it.
uint32_t argbOf(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return a << 24 | r << 16 | g << 8 | b; }

}  // namespace

// allocate, copyIn and convert refuse any format not listed here with IMGERR_NOCONVERSION, so the
// per-pixel converters below only meet these five formats.
bool isHandled(PixelFormatID format) {
  switch (format) {
    case PixelFormat16bppRGB555:
    case PixelFormat16bppRGB565:
    case PixelFormat24bppRGB:
    case PixelFormat32bppRGB:
    case PixelFormat32bppARGB:
      return true;
    default:
      return false;
  }
}

// Gives 2, 3 or 4 for the handled formats, because their bit sizes are multiples of eight.
UINT bytesPerPixel(PixelFormatID format) { return GetPixelFormatSize(format) / 8; }

size_t paddedRow(UINT width, PixelFormatID format) {
  // Rounds up to the next multiple of four: 7 pixels at 2 bytes is 14, then 17 / 4 * 4 = 16; at 3
  // bytes it is 21, then 24 / 4 * 4 = 24.
  return (static_cast<size_t>(width) * bytesPerPixel(format) + 3) / 4 * 4;
}

HRESULT checkSize(uint64_t width, uint64_t height) {
  // A zero side is refused as an invalid argument before the limits are checked, so a 0 x 20000
  // size gives E_INVALIDARG and not E_OUTOFMEMORY.
  if (!width || !height) return E_INVALIDARG;
  // The product is only computed once both sides are at most 16384, so it stays far below the
  // 64-bit range; 5000 x 5000 = 25,000,000 passes the side test but exceeds 4096 * 4096 =
  // 16,777,216.
  if (width > kMaxSide || height > kMaxSide || width * height > kMaxPixels) return E_OUTOFMEMORY;
  return S_OK;
}

HRESULT Pixels::allocate(UINT w, UINT h, PixelFormatID f) {
  // The format is checked before the size, so an unhandled format with a zero size reports
  // IMGERR_NOCONVERSION.
  if (!isHandled(f)) return IMGERR_NOCONVERSION;
  HRESULT hr = checkSize(w, h);
  if (FAILED(hr)) return hr;
  try {
    // Zero-fills one padded row for each line; a failed allocation is reported as E_OUTOFMEMORY
    // instead of throwing.
    bytes.assign(paddedRow(w, f) * h, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // The size, format and stride are set only after the buffer exists, so on any failure above they
  // keep their earlier values.
  width = w;
  height = h;
  format = f;
  stride = paddedRow(w, f);
  return S_OK;
}

// Reads `count` packed pixels and writes each one as 0xAARRGGBB; 24- and 32-bit pixels are stored
// in blue, green, red order, and the fourth byte of 32bppRGB is ignored.
void toArgb(const uint8_t* from, PixelFormatID format, UINT count, uint32_t* argb) {
  for (UINT i = 0; i < count; ++i) {
    uint32_t v;
    switch (format) {
      case PixelFormat16bppRGB555:
        v = load16(from + 2 * i);
        // The red channel is in bits 10 to 14 and the top bit is not read.
        argb[i] = argbOf(255, widen5(v >> 10 & 31), widen5(v >> 5 & 31), widen5(v & 31));
        break;
      case PixelFormat16bppRGB565:
        v = load16(from + 2 * i);
        argb[i] = argbOf(255, widen5(v >> 11 & 31), widen6(v >> 5 & 63), widen5(v & 31));
        break;
      case PixelFormat24bppRGB:
        argb[i] = argbOf(255, from[3 * i + 2], from[3 * i + 1], from[3 * i]);
        break;
      case PixelFormat32bppRGB:
        argb[i] = argbOf(255, from[4 * i + 2], from[4 * i + 1], from[4 * i]);
        break;
      // Every format not matched above takes this branch, so it relies on the caller passing only
      // handled formats.
      default:  // 32bppARGB
        argb[i] = argbOf(from[4 * i + 3], from[4 * i + 2], from[4 * i + 1], from[4 * i]);
    }
  }
}

void fromArgb(const uint32_t* argb, PixelFormatID format, UINT count, uint8_t* to) {
  for (UINT i = 0; i < count; ++i) {
    uint32_t c = argb[i], r = c >> 16 & 255, g = c >> 8 & 255, b = c & 255;
    switch (format) {
      case PixelFormat16bppRGB555:
        // Packing drops the low bits: a blue of 0xC8 becomes 25, and reading it back through
        // widen5 gives 203, not 200.
        store16(to + 2 * i, (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        break;
      case PixelFormat16bppRGB565:
        store16(to + 2 * i, (r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        break;
      case PixelFormat24bppRGB:
        to[3 * i] = static_cast<uint8_t>(b);
        to[3 * i + 1] = static_cast<uint8_t>(g);
        to[3 * i + 2] = static_cast<uint8_t>(r);
        break;
      default: {  // 32bppRGB (opaque) and 32bppARGB
        // 32bppRGB always writes 255 in its fourth byte, whatever alpha the input has.
        uint32_t a = format == PixelFormat32bppRGB ? 255 : c >> 24;
        to[4 * i] = static_cast<uint8_t>(b);
        to[4 * i + 1] = static_cast<uint8_t>(g);
        to[4 * i + 2] = static_cast<uint8_t>(r);
        to[4 * i + 3] = static_cast<uint8_t>(a);
      }
    }
  }
}

// Converts `count` pixels of one row; rows that are already in the same format are moved as raw
// bytes, and memmove also allows the buffers to overlap.
void convertRow(const uint8_t* from, PixelFormatID fromFormat, uint8_t* to, PixelFormatID toFormat, UINT count) {
  if (fromFormat == toFormat) {
    std::memmove(to, from, static_cast<size_t>(count) * bytesPerPixel(fromFormat));
    return;
  }
  // A fixed stack buffer holds the intermediate ARGB, so longer rows go through in chunks of 256
  // pixels; 600 pixels are done as 256, 256 and 88.
  uint32_t argb[256];
  for (UINT done = 0; done < count;) {
    UINT n = count - done < 256 ? count - done : 256;
    toArgb(from + static_cast<size_t>(done) * bytesPerPixel(fromFormat), fromFormat, n, argb);
    fromArgb(argb, toFormat, n, to + static_cast<size_t>(done) * bytesPerPixel(toFormat));
    done += n;
  }
}

HRESULT convert(const Pixels& from, PixelFormatID format, Pixels& out) {
  // allocate checks the size and the target format again and gives `out` its own padded stride,
  // which can differ from the stride of `from`.
  HRESULT hr = out.allocate(from.width, from.height, format);
  if (FAILED(hr)) return hr;
  // Goes row by row because the two strides can differ, and the padding bytes are never converted.
  for (UINT y = 0; y < from.height; ++y) convertRow(from.row(y), from.format, out.row(y), format, from.width);
  return S_OK;
}

// Copies a sink's pixel block into the target; the rectangle must lie inside the target, and the
// block must be exactly as large as the rectangle.
HRESULT copyIn(Pixels& target, const RECT* rect, const BitmapData* data) {
  if (!rect || !data || !data->Scan0) return E_INVALIDARG;
  // right and bottom are exclusive, so left == right is an empty rectangle and right == width is
  // the last allowed column.
  if (rect->left < 0 || rect->top < 0 || rect->left >= rect->right || rect->top >= rect->bottom ||
      static_cast<UINT>(rect->right) > target.width || static_cast<UINT>(rect->bottom) > target.height)
    return E_INVALIDARG;
  UINT w = static_cast<UINT>(rect->right - rect->left), h = static_cast<UINT>(rect->bottom - rect->top);
  if (data->Width != w || data->Height != h) return E_INVALIDARG;
  if (!isHandled(data->PixelFormat)) return IMGERR_NOCONVERSION;
  int64_t stride = data->Stride;
  // The absolute stride must hold at least one packed row in the source format; a negative stride
  // means each next source row lies at a lower address.
  if ((stride < 0 ? -stride : stride) < static_cast<int64_t>(w) * bytesPerPixel(data->PixelFormat)) return E_INVALIDARG;
  const uint8_t* scan0 = static_cast<const uint8_t*>(data->Scan0);
  // The column offset is counted in the target's format, because the source rows are converted
  // into it.
  size_t offset = static_cast<size_t>(rect->left) * bytesPerPixel(target.format);
  for (UINT y = 0; y < h; ++y)
    convertRow(scan0 + static_cast<ptrdiff_t>(y) * stride, data->PixelFormat,
               target.row(static_cast<UINT>(rect->top) + y) + offset, target.format, w);
  return S_OK;
}

void describe(const Pixels& pixels, const GUID& rawFormat, ImageInfo* info) {
  *info = ImageInfo{};
  info->RawDataFormat = rawFormat;
  info->PixelFormat = pixels.format;
  info->Width = info->TileWidth = pixels.width;
  info->Height = info->TileHeight = pixels.height;
  info->Xdpi = info->Ydpi = 96.0;
  // The flag comes from the format's alpha bit, so only 32bppARGB among the handled formats
  // reports alpha.
  info->Flags = hasAlpha(pixels.format) ? ImageFlagsHasAlpha : 0;
}

}  // namespace ole
}  // namespace hs
