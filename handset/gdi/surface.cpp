// Pixels in memory: colour conversion by masks, reading, writing, filling
// and blending, always inside the surface.
#include <algorithm>
#include <cstring>

#include "gdi.h"

namespace hs {
namespace gdi {

// Boxes are half-open. {0,0,5,5} with {7,0,9,5} gives l=7 and r=5, which is empty, so it is
// replaced by a default Box.
Box Box::intersect(const Box& o) const {
  Box r{std::max(l, o.l), std::max(t, o.t), std::min(this->r, o.r), std::min(b, o.b)};
  if (r.empty()) r = Box{};
  return r;
}

// A mask is contiguous only when its bits after the shift are all ones. 0xF800 shifts to 0x1F, and
// 0x1F & 0x20 is 0, so it passes; 0xF0F0 shifts to 0xF0F, and 0xF0F & 0xF10 is 0xF00, so it fails.
bool Format::setMasks(uint32_t red, uint32_t green, uint32_t blue) {
  const uint32_t masks[3] = {red, green, blue};
  if ((red & green) || (red & blue) || (green & blue)) return false;
  for (int i = 0; i < 3; ++i) {
    uint32_t m = masks[i];
    if (!m) return false;
    int s = __builtin_ctz(m);
    uint32_t run = m >> s;
    if (run & (run + 1)) return false;  // not contiguous
    int n = __builtin_popcount(m);
    if (n > 8 || s + n > bpp) return false;
    mask[i] = m;
    shift[i] = s;
    bits[i] = n;
  }
  return true;
}

bool Format::operator==(const Format& o) const {
  return bpp == o.bpp && mask[0] == o.mask[0] && mask[1] == o.mask[1] && mask[2] == o.mask[2];
}

// Bits per row are rounded up to 32, then expressed in bytes. For example, 13 pixels at 16 bits is
// 208 bits, rounded to 224, giving 28 bytes.
int64_t rowBytes(int64_t width, int bpp) { return (width * bpp + 31) / 32 * 4; }

// Each channel keeps its top bits, with red in the COLORREF's low byte. Red 0x12 in a 5-bit field
// becomes 2 and is then shifted into place.
uint32_t Surface::pixelOf(COLORREF color) const {
  const uint32_t ch[3] = {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF};
  uint32_t p = 0;
  for (int i = 0; i < 3; ++i) p |= (ch[i] >> (8 - format.bits[i])) << format.shift[i];
  return p;
}

// Channels move back up with zero low bits, so a 5-bit 31 reads as 248. That is why white reads
// back as RGB(248,252,248) at 16 bits.
COLORREF Surface::colorOf(uint32_t pixel) const {
  uint32_t ch[3];
  for (int i = 0; i < 3; ++i) ch[i] = ((pixel & format.mask[i]) >> format.shift[i]) << (8 - format.bits[i]);
  return RGB(ch[0], ch[1], ch[2]);
}

// x and y must lie inside the surface; fill clips before calling put. Three-byte pixels are
// assembled low byte first.
uint32_t Surface::get(int64_t x, int64_t y) const {
  uint8_t* p = row(y);
  switch (format.bpp) {
    case 16:
      return reinterpret_cast<uint16_t*>(p)[x];
    case 24:
      p += x * 3;
      return p[0] | p[1] << 8 | p[2] << 16;
    default:
      return reinterpret_cast<uint32_t*>(p)[x];
  }
}

void Surface::put(int64_t x, int64_t y, uint32_t pixel) const {
  uint8_t* p = row(y);
  switch (format.bpp) {
    case 16:
      reinterpret_cast<uint16_t*>(p)[x] = static_cast<uint16_t>(pixel);
      break;
    case 24:
      p += x * 3;
      p[0] = static_cast<uint8_t>(pixel);
      p[1] = static_cast<uint8_t>(pixel >> 8);
      p[2] = static_cast<uint8_t>(pixel >> 16);
      break;
    default:
      reinterpret_cast<uint32_t*>(p)[x] = pixel;
  }
}

// Depths of 16 and 32 fill whole row spans at once, while other depths go pixel by pixel through
// put.
void Surface::fill(const Box& clip, Box area, uint32_t pixel) const {
  area = area.intersect(clip).intersect(bounds());
  if (area.empty()) return;
  for (int64_t y = area.t; y < area.b; ++y) {
    if (format.bpp == 16) {
      std::fill_n(reinterpret_cast<uint16_t*>(row(y)) + area.l, area.r - area.l, static_cast<uint16_t>(pixel));
    } else if (format.bpp == 32) {
      std::fill_n(reinterpret_cast<uint32_t*>(row(y)) + area.l, area.r - area.l, pixel);
    } else {
      for (int64_t x = area.l; x < area.r; ++x) put(x, y, pixel);
    }
  }
}

// Each channel is mixed as (source×coverage + under×(255−coverage))/255 and then requantized. For
// example, red 255 over 0 at 128 gives 128.
void Surface::blend(int64_t x, int64_t y, COLORREF color, int coverage) const {
  if (coverage <= 0) return;
  if (coverage >= 255) {
    put(x, y, pixelOf(color));
    return;
  }
  COLORREF under = colorOf(get(x, y));
  auto mix = [&](int shift) {
    int s = (color >> shift) & 0xFF, d = (under >> shift) & 0xFF;
    return static_cast<DWORD>((s * coverage + d * (255 - coverage)) / 255) << shift;
  };
  put(x, y, pixelOf(mix(0) | mix(8) | mix(16)));
}

}  // namespace gdi
}  // namespace hs
