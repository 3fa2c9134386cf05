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

}  // namespace hs_test
