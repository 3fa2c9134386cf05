// Test support: screen shots (PNG files written by handsetctl) read back as RGB pixels.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace hs_test {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top down
};

bool readPng(const std::string& file, RgbImage& out);
bool writePng(const std::string& file, const RgbImage& in);

// The pixel at (x, y) as 0xRRGGBB.
inline uint32_t pixelAt(const RgbImage& im, int x, int y) {
  const uint8_t* p = &im.rgb[(static_cast<size_t>(y) * static_cast<size_t>(im.width) + static_cast<size_t>(x)) * 3];
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

// Whether two colours differ by at most the tolerance in every channel.
inline bool closeColours(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0}) {
    int d = static_cast<int>(a >> shift & 0xFF) - static_cast<int>(b >> shift & 0xFF);
    if (d > tolerance || d < -tolerance) return false;
  }
  return true;
}

// The pixels of the area (the whole picture when none) whose colours differ by more than the tolerance; more than
// the area when the sizes differ.
inline int countDifferingPixels(const RgbImage& a, const RgbImage& b, int tolerance, int x0 = 0, int y0 = 0, int w = -1,
                           int h = -1) {
  if (a.width != b.width || a.height != b.height) return a.width * a.height + 1;
  if (w < 0) w = a.width - x0;
  if (h < 0) h = a.height - y0;
  int n = 0;
  for (int y = y0; y < y0 + h && y < a.height; ++y)
    for (int x = x0; x < x0 + w && x < a.width; ++x) n += !closeColours(pixelAt(a, x, y), pixelAt(b, x, y), tolerance);
  return n;
}

}  // namespace hs_test
