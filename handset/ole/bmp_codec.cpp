// BMP pictures, read and written by the component itself: 1, 4 and 8-bit
// palettes (also run-length encoded), 16 and 32-bit with or without colour
// masks, 24-bit; rows from the bottom or the top.
#include <cstring>
#include <new>

#include "codecs.h"

namespace hs {
namespace ole {
namespace {

// Compression values as the info header stores them; kAlphaBitfields carries an alpha mask as
// well.
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;
// The "BM" file header, whose bytes 10 to 13 hold the offset of the pixels; the info header
// follows it.
constexpr size_t kFileHeader = 14;

// Little-endian reads; the callers check that the bytes are there.
uint32_t u16(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return u16(p) | u16(p + 2) << 16; }

// Writes little-endian into a vector already sized, without growing it.
void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  put16(v, at, x & 0xFFFF);
  put16(v, at + 2, x >> 16);
}

// A colour mask of 16 or 32-bit pixels, widened to 8 bits on reading.
struct Channel {
  uint32_t mask = 0;
  int shift = 0;
  uint64_t top = 0;  // the largest value of the channel

  // The shift is the mask's lowest set bit, and top spans the bits up to its highest: 0x07E0 gives
  // shift 5 and top 63.
  explicit Channel(uint32_t m) : mask(m) {
    if (!m) return;
    shift = __builtin_ctz(m);
    top = (uint64_t{1} << (32 - __builtin_clz(m >> shift))) - 1;
  }
  // Scales the channel to 0..255: green 32 of 63 gives 32*255/63 = 129. A missing mask gives
  // `none`, which readRow sets to 255 for alpha and 0 for colours.
  uint32_t of(uint32_t pixel, uint32_t none) const {
    if (!mask) return none;
    return static_cast<uint32_t>(static_cast<uint64_t>((pixel & mask) >> shift) * 255 / top);
  }
};

struct Header {
  int64_t width = 0, height = 0;  // height: rows, whatever their order
  bool topDown = false;
  uint32_t bpp = 0, compression = kRgb;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  size_t paletteAt = 0, paletteEntry = 4, paletteCount = 0;
  size_t pixelsAt = 0;
};

// Fills the header and refuses the file unless every byte that decodeBmp later reads is inside it.
// At least 26 bytes are needed: the file header and the smallest info header.
HRESULT readHeader(const uint8_t* data, size_t size, Header& h) {
  if (size < kFileHeader + 12 || data[0] != 'B' || data[1] != 'M') return E_FAIL;
  h.pixelsAt = u32(data + 10);
  size_t infoSize = u32(data + 14);
  const uint8_t* info = data + kFileHeader;
  if (infoSize == 12) {  // the oldest header: 16-bit sizes, 3-byte palette entries
    h.width = u16(info + 4);
    h.height = u16(info + 6);
    if (u16(info + 8) != 1) return E_FAIL;
    h.bpp = u16(info + 10);
    h.paletteEntry = 3;
  } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
    if (size < kFileHeader + infoSize) return E_FAIL;
    h.width = static_cast<int32_t>(u32(info + 4));
    // A negative height marks rows stored from the top: -100 gives 100 rows, topDown.
    int64_t height = static_cast<int32_t>(u32(info + 8));
    h.topDown = height < 0;
    h.height = height < 0 ? -height : height;
    if (u16(info + 12) != 1) return E_FAIL;
    h.bpp = u16(info + 14);
    h.compression = u32(info + 16);
    h.paletteCount = u32(info + 32);
    if (h.compression == kBitfields || h.compression == kAlphaBitfields) {
      // The masks follow a 40-byte header, or are its continuation.
      size_t count = h.compression == kAlphaBitfields || infoSize >= 56 ? 4 : 3;
      size_t at = kFileHeader + 40;
      if (size < at + 4 * count) return E_FAIL;
      for (size_t i = 0; i < count; ++i) h.masks[i] = u32(data + at + 4 * i);
      // After a 40-byte header the masks are separate, so the palette starts after them: 12 or 16
      // bytes further on.
      if (infoSize == 40) infoSize += 4 * count;
    }
  } else {
    return E_FAIL;
  }
  h.paletteAt = kFileHeader + infoSize;
  // A width of zero or less is checked as 0, and an E_INVALIDARG answer is returned as E_FAIL.
  HRESULT hr = checkSize(h.width > 0 ? static_cast<uint64_t>(h.width) : 0, static_cast<uint64_t>(h.height));
  if (FAILED(hr)) return hr == E_INVALIDARG ? E_FAIL : hr;
  bool masked = h.compression == kBitfields || h.compression == kAlphaBitfields;
  switch (h.bpp) {
    case 1:
    case 4:
    case 8:
      if (h.compression != kRgb && !(h.bpp == 8 && h.compression == kRle8) && !(h.bpp == 4 && h.compression == kRle4))
        return E_FAIL;
      // No count, or one beyond what the depth can index, means the full palette: 256 entries at 8
      // bits.
      if (!h.paletteCount || h.paletteCount > (1u << h.bpp)) h.paletteCount = size_t{1} << h.bpp;
      if (h.paletteAt + h.paletteCount * h.paletteEntry > size) return E_FAIL;
      break;
    case 16:
    case 32:
      if (h.compression != kRgb && !masked) return E_FAIL;
      if (!masked) {
        // Without masks, 16-bit pixels are 5-5-5 and 32-bit ones 8-8-8 with no alpha.
        h.masks[0] = h.bpp == 16 ? 0x7C00 : 0xFF0000;
        h.masks[1] = h.bpp == 16 ? 0x03E0 : 0x00FF00;
        h.masks[2] = h.bpp == 16 ? 0x001F : 0x0000FF;
        h.masks[3] = 0;
      }
      // Only two bytes are read per 16-bit pixel, so higher mask bits are dropped.
      if (h.bpp == 16)
        for (uint32_t& m : h.masks) m &= 0xFFFF;
      break;
    case 24:
      if (h.compression != kRgb) return E_FAIL;
      break;
    default:
      return E_FAIL;
  }
  // Encoded pictures must run from the bottom; readRuns checks the length of the runs as it reads
  // them.
  if (h.compression == kRle8 || h.compression == kRle4) return h.topDown || h.pixelsAt >= size ? E_FAIL : S_OK;
  // Every row must be there, the last one at least up to its last pixel.
  uint64_t stride = (static_cast<uint64_t>(h.width) * h.bpp + 31) / 32 * 4;
  uint64_t used = (static_cast<uint64_t>(h.width) * h.bpp + 7) / 8;
  if (h.pixelsAt >= size || stride * (h.height - 1) + used > size - h.pixelsAt) return E_FAIL;
  return S_OK;
}

bool masksAre(const Header& h, uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return h.masks[0] == r && h.masks[1] == g && h.masks[2] == b && h.masks[3] == a;
}

// The pixel format rows are kept in, and whether a file row is copied as it is.
PixelFormatID formatFor(const Header& h, bool& verbatim) {
  // Palette pixels expand to 24-bit RGB. 24-bit rows and the listed standard masks are copied as
  // they are. Any other masks are converted pixel by pixel, to ARGB when there is an alpha mask.
  verbatim = h.bpp > 8;
  if (h.bpp <= 8) return PixelFormat24bppRGB;
  if (h.bpp == 24) return PixelFormat24bppRGB;
  if (h.bpp == 16 && masksAre(h, 0xF800, 0x07E0, 0x001F, 0)) return PixelFormat16bppRGB565;
  if (h.bpp == 16 && masksAre(h, 0x7C00, 0x03E0, 0x001F, 0)) return PixelFormat16bppRGB555;
  if (h.bpp == 32 && masksAre(h, 0xFF0000, 0xFF00, 0xFF, 0)) return PixelFormat32bppRGB;
  if (h.bpp == 32 && masksAre(h, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u)) return PixelFormat32bppARGB;
  verbatim = false;
  return h.bpp >= 16 && h.masks[3] ? PixelFormat32bppARGB : PixelFormat24bppRGB;
}

// A palette entry as a 24-bit pixel; indexes beyond the palette are black.
void paletteColour(const Header& h, const uint8_t* data, size_t index, uint8_t* to) {
  // The first three bytes of the entry are copied as they stand, whether entries are 3 or 4 bytes
  // long.
  if (index < h.paletteCount)
    std::memcpy(to, data + h.paletteAt + index * h.paletteEntry, 3);
  else
    std::memset(to, 0, 3);
}

// Packed indexes come from the high bits first: at 4 bits, pixel 0 shifts by 4 and pixel 1 by 0.
void readRow(const Header& h, const uint8_t* data, const uint8_t* src, Pixels& out, UINT y) {
  uint8_t* dst = out.row(y);
  if (h.bpp <= 8) {
    uint32_t perByte = 8 / h.bpp, valueMask = (1u << h.bpp) - 1;
    for (UINT x = 0; x < out.width; ++x) {
      uint32_t shift = 8 - h.bpp * (x % perByte + 1);
      paletteColour(h, data, src[x / perByte] >> shift & valueMask, dst + 3 * x);
    }
    return;
  }
  // Masked pixels are built into one ARGB value, then fromArgb writes it in the output's format.
  const Channel channels[4] = {Channel(h.masks[0]), Channel(h.masks[1]), Channel(h.masks[2]), Channel(h.masks[3])};
  uint32_t argb[1];
  for (UINT x = 0; x < out.width; ++x) {
    uint32_t v = h.bpp == 16 ? u16(src + 2 * x) : u32(src + 4 * x);
    argb[0] = channels[3].of(v, 255) << 24 | channels[0].of(v, 0) << 16 | channels[1].of(v, 0) << 8 | channels[2].of(v, 0);
    fromArgb(argb, out.format, 1, dst + x * bytesPerPixel(out.format));
  }
}

// Run-length encoded rows, from the bottom: pairs of a count and a palette
// index (two 4-bit indexes taking turns in RLE4), or an escape: 0 end of row,
// 1 end of picture, 2 a move right and up, more a literal run padded to an
// even length. Pixels no run sets keep palette entry 0. Data that ends before
// the end-of-picture escape is refused.
HRESULT readRuns(const Header& h, const uint8_t* data, size_t size, Pixels& out) {
  // The indexes start at 0, so pixels that no run sets take palette entry 0.
  const bool four = h.compression == kRle4;
  const uint8_t* p = data + h.pixelsAt;
  const uint8_t* end = data + size;
  std::vector<uint8_t> indexes;
  try {
    indexes.assign(static_cast<size_t>(out.width) * out.height, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  // Drops pixels outside the picture and turns the bottom-based row into the output's top-based
  // order.
  auto put = [&](uint64_t x, uint64_t fromBottom, uint32_t index) {
    if (x < out.width && fromBottom < out.height) indexes[(out.height - 1 - fromBottom) * out.width + x] = static_cast<uint8_t>(index);
  };
  uint64_t x = 0, y = 0;
  for (;;) {
    if (end - p < 2) return E_FAIL;
    uint32_t count = p[0], value = p[1];
    p += 2;
    if (count) {
      // In RLE4 the byte's high and low nibbles alternate: count 5 with 0x12 gives 1,2,1,2,1.
      for (uint32_t i = 0; i < count; ++i, ++x) put(x, y, four ? (i % 2 ? value & 15 : value >> 4) : value);
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      // A move takes the next two bytes: right by the first, up by the second.
      if (end - p < 2) return E_FAIL;
      x += p[0];
      y += p[1];
      p += 2;
    } else {
      // Literal bytes: RLE4 packs two indexes per byte, and the run is padded to even: five RLE4
      // indexes take 3 bytes, padded to 4.
      size_t bytes = four ? (value + 1) / 2 : value;
      bytes += bytes % 2;
      if (static_cast<size_t>(end - p) < bytes) return E_FAIL;
      for (uint32_t i = 0; i < value; ++i, ++x) put(x, y, four ? (i % 2 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
      p += bytes;
    }
  }
  // Only after the end escape are the indexes turned into colours, row by row from the top.
  for (UINT row = 0; row < out.height; ++row)
    for (UINT col = 0; col < out.width; ++col)
      paletteColour(h, data, indexes[static_cast<size_t>(row) * out.width + col], out.row(row) + 3 * col);
  return S_OK;
}

}  // namespace

// Allocates the output at the header's size and format, then reads runs or plain rows.
HRESULT decodeBmp(const uint8_t* data, size_t size, Pixels& out) {
  Header h;
  HRESULT hr = readHeader(data, size, h);
  if (FAILED(hr)) return hr;
  bool verbatim;
  PixelFormatID format = formatFor(h, verbatim);
  hr = out.allocate(static_cast<UINT>(h.width), static_cast<UINT>(h.height), format);
  if (FAILED(hr)) return hr;
  if (h.compression == kRle8 || h.compression == kRle4) return readRuns(h, data, size, out);
  size_t stride = (static_cast<size_t>(h.width) * h.bpp + 31) / 32 * 4;
  size_t used = (static_cast<size_t>(h.width) * h.bpp + 7) / 8;
  for (UINT y = 0; y < out.height; ++y) {
    // Rows stored from the bottom are read backwards: output row 0 takes the file's last row.
    size_t fileRow = h.topDown ? y : out.height - 1 - y;
    const uint8_t* src = data + h.pixelsAt + fileRow * stride;
    if (verbatim)
      std::memcpy(out.row(y), src, used);
    else
      readRow(h, data, src, out, y);
  }
  return S_OK;
}

// RGB565 pictures stay 16-bit, with three masks after the 40-byte header (66 header bytes). Any
// other format is written as 24-bit (54 header bytes).
HRESULT encodeBmp(const Pixels& pixels, std::vector<uint8_t>& out) {
  bool wide = pixels.format == PixelFormat16bppRGB565;
  PixelFormatID format = wide ? PixelFormat16bppRGB565 : PixelFormat24bppRGB;
  size_t headers = kFileHeader + 40 + (wide ? 12 : 0);
  size_t stride = paddedRow(pixels.width, format);
  size_t total = headers + stride * pixels.height;
  try {
    out.assign(total, 0);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  out[0] = 'B';
  out[1] = 'M';
  put32(out, 2, static_cast<uint32_t>(total));
  put32(out, 10, static_cast<uint32_t>(headers));
  put32(out, 14, 40);
  put32(out, 18, pixels.width);
  // A positive height means the rows are stored from the bottom.
  put32(out, 22, pixels.height);  // rows from the bottom
  put16(out, 26, 1);
  put16(out, 28, wide ? 16 : 24);
  put32(out, 30, wide ? kBitfields : kRgb);
  put32(out, 34, static_cast<uint32_t>(stride * pixels.height));
  // 3780 pixels per metre.
  put32(out, 38, 3780);  // 96 dpi
  put32(out, 42, 3780);
  if (wide) {
    put32(out, 54, 0xF800);
    put32(out, 58, 0x07E0);
    put32(out, 62, 0x001F);
  }
  // File row y takes picture row height-1-y, so the bottom row is written first.
  for (UINT y = 0; y < pixels.height; ++y)
    convertRow(pixels.row(pixels.height - 1 - y), pixels.format, out.data() + headers + y * stride, format,
               pixels.width);
  return S_OK;
}

}  // namespace ole
}  // namespace hs
