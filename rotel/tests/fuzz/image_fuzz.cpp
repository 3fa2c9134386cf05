// Arbitrary bytes as the toolkit reads pictures: a "RAW" block checked and drawn in every mode into small 16- and
// 32-bit frames, the PNG size scan, and the bytes as 16- and 32-bit pixels drawn plain, scaled and tiled, with
// positions, source rectangles and clips taken from the first bytes. Any read or write outside a frame, a
// picture or the data is a finding.
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "pixel_paths.h"

namespace {

struct Frames {
  std::vector<uint16_t> shallow = std::vector<uint16_t>(8 * 6);
  std::vector<uint32_t> deep = std::vector<uint32_t>(8 * 6);
  TPixelFrame f16{reinterpret_cast<uint8_t*>(shallow.data()), 8, 6, 16, 16};
  TPixelFrame f32{reinterpret_cast<uint8_t*>(deep.data()), 8, 6, 32, 32};
};

int8_t take(const uint8_t*& p, size_t& n) {
  if (!n) return 0;
  --n;
  return static_cast<int8_t>(*p++);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* p = data;
  size_t n = size;
  int x = take(p, n), y = take(p, n), sx = take(p, n), sy = take(p, n), sw = take(p, n), sh = take(p, n);
  TPixelClip clip{take(p, n), take(p, n), take(p, n) * 4, take(p, n) * 4};
  int alpha = static_cast<uint8_t>(take(p, n)), mode = take(p, n) & 3, wide = (take(p, n) & 15) + 1;
  // The rest is copied so that reading past it is seen.
  std::vector<uint8_t> bytes(p, p + n);
  int length = static_cast<int>(bytes.size());
  Frames frames;
  uint16_t* row = nullptr;

  TRawView raw;
  if (parseRawBlock(bytes.data(), length, &raw)) {
    drawRawPixels(frames.f16, clip, x, y, raw, sx, sy, sw, sh);
    drawRawPixels(frames.f32, clip, x, y, raw, sx, sy, sw, sh);
    drawScaledRawPixels(frames.f16, clip, x, y, raw, sx, sy, sw, sh);
    drawScaledRawPixels(frames.f32, clip, x, y, raw, sx, sy, sw, sh);
  }
  int pw = 0, ph = 0;
  findPngSize(bytes.data(), length, &pw, &ph);

  for (int bpp : {16, 32}) {
    int bytesPer = bpp / 8;
    int pitch = bpp == 16 ? (wide + 1) & ~1 : wide;
    int high = length / (pitch * bytesPer);
    if (high < 1) continue;
    TPixelImage image{bytes.data(), bpp, wide, high, pitch, (alpha & 1) != 0};
    for (const TPixelFrame* f : {&frames.f16, &frames.f32}) {
      drawPixelImage(*f, clip, x, y, image, sx, sy, sw, sh, alpha, false);
      drawPixelImage(*f, clip, x, y, image, sx, sy, sw, sh, alpha, true);
    }
    drawTiledPixels(frames.f16, clip, x, y, sw * 2, sh * 2, image, sx, sy, sw, sh, mode, alpha);
  }
  fillPixels(frames.f16, clip, x, y, sw, sh, 0x1234, alpha, &row);
  delete[] row;
  return 0;
}

// The fill row comes from the toolkit heap in the program; here from the C++ heap.
void* jepAlloc(size_t size) noexcept { return new (std::nothrow) uint16_t[(size + 1) / 2]; }
