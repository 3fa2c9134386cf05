// The popup as ImageMagick composites it from the same PNG files over a blue
// screen, independently of the drawing code, as RGB565.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace dlui_test {

constexpr int kW = 480, kH = 800;
constexpr int kBlue = 0x001F;  // the window's colour under the popup

// A picture at (x, y); with `across` set, that many pixels of it repeated
// side by side (and `high` rows of it repeated downwards).
struct Layer {
  std::string picture;
  int x, y;
  int across = 0, high = 0;
};

// The picture ImageMagick makes of the layers over a blue screen, as RGB565.
inline std::vector<uint16_t> composite(const std::vector<Layer>& layers) {
  std::string out = "/tmp/dlui_expected_" + std::to_string(getpid()) + ".rgb";
  std::string command = "convert -size 480x800 xc:'#0000FF'";
  for (const Layer& l : layers) {
    std::string file = "'" + std::string(DLUI_PICTURES) + "/" + l.picture + ".png'";
    if (l.across > 0) file = "\\( -size " + std::to_string(l.across) + "x" + std::to_string(l.high) + " tile:" + file + " \\)";
    command += " " + file + " -geometry +" + std::to_string(l.x) + "+" + std::to_string(l.y) + " -composite";
  }
  command += " -depth 8 RGB:" + out;
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::vector<uint16_t> pixels;
  std::FILE* f = std::fopen(out.c_str(), "rb");
  if (!f) return pixels;
  unsigned char rgb[3];
  while (std::fread(rgb, 1, 3, f) == 3)
    pixels.push_back(static_cast<uint16_t>((rgb[0] & 0xF8) << 8 | (rgb[1] & 0xFC) << 3 | rgb[2] >> 3));
  std::fclose(f);
  std::remove(out.c_str());
  return pixels;
}

// A button of caps and middles as the layers of the composite.
inline void addButton(std::vector<Layer>& layers, const char* kind, int x, int y, int middles) {
  layers.push_back({std::string(kind) + "_l", x, y});
  layers.push_back({std::string(kind) + "_m", x + 34, y, middles, 86});
  layers.push_back({std::string(kind) + "_r", x + 34 + middles, y});
}

inline std::vector<Layer> background(int y, bool buttons) {
  std::vector<Layer> layers{{"popup_bg_t", 0, y}};
  int slices = buttons ? 73 : 50;
  layers.push_back({"popup_bg_m", 0, y + 130, 480, 2 * slices});
  layers.push_back({"popup_bg_b", 0, y + 130 + 2 * slices});
  return layers;
}

// Two RGB565 values within a rounding step of each other.
inline bool near565(uint16_t a, uint16_t b) {
  auto d = [](int x, int y) { return x > y ? x - y : y - x; };
  return d(a >> 11, b >> 11) <= 1 && d((a >> 5) & 63, (b >> 5) & 63) <= 2 && d(a & 31, b & 31) <= 1;
}

}  // namespace dlui_test
