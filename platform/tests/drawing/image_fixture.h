// Images under test: a platform window's context, off-screen buffers to draw
// into, the fixtures as bytes and pixels read back.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "varn_graphics.h"
#include "varn_image.h"
#include "window_fixture.h"

// RGB565 colours of the fixtures.
constexpr int kRed = 0xF800, kLime = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

inline std::vector<uint8_t> fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline std::vector<uint8_t> fixture(const std::string& name) {
  return fileBytes(std::string(IMAGE_FIXTURE_DIR) + "/" + name);
}
inline std::vector<uint8_t> platformFixture(const std::string& name) {
  return fileBytes(std::string(PICTA_FIXTURE_DIR) + "/" + name);
}

// The streams the image decoder library's fixtures list: name, file, width, height, frames.
struct PlatformStream {
  std::string name, file;
  int width, height, frames;
};
inline std::vector<PlatformStream> platformStreams() {
  std::vector<PlatformStream> out;
  std::ifstream in(std::string(PICTA_FIXTURE_DIR) + "/manifest.txt");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    PlatformStream s;
    if (words >> kind && kind == "stream" && words >> s.name >> s.file >> s.width >> s.height >> s.frames)
      out.push_back(s);
  }
  return out;
}

class ImageTest : public DrawingTest {
 protected:
  void SetUp() override {
    DrawingTest::SetUp();
    TGC_SetForeGroundColor(gc, 0x0841);
  }
  void TearDown() override {
    for (TIMG* image : images) TIMG_DestroyImage(image);
    DrawingTest::TearDown();
  }
  TIMG* keep(TIMG* image) {
    if (image) images.push_back(image);
    return image;
  }
  TIMG* fromBytes(const std::vector<uint8_t>& data) {
    return keep(TIMG_CreateImageFromBuffer(data.data(), static_cast<int>(data.size())));
  }
  // A 16-bit off-screen buffer of one colour.
  TFB* buffer(int width, int height, int colour, int format = TGRP_FORMAT_RGB565) {
    TFB* fb = TFB_CreateOffScreenFrameBufferEx(width, height, format);
    buffers.push_back(fb);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) set(fb, x, y, colour);
    return fb;
  }
  static int at(TFB* fb, int x, int y) {
    auto* row = static_cast<uint8_t*>(TFB_GetData(fb)) + static_cast<size_t>(y) * TFB_GetBPL(fb);
    return reinterpret_cast<uint16_t*>(row)[x];
  }
  static void set(TFB* fb, int x, int y, int colour) {
    auto* row = static_cast<uint8_t*>(TFB_GetData(fb)) + static_cast<size_t>(y) * TFB_GetBPL(fb);
    reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(colour);
  }
  // The picture drawn whole into a new buffer of its size.
  TFB* rendered(TIMG* image, int background = 0x1234) {
    TFB* fb = buffer(TIMG_GetWidth(image), TIMG_GetHeight(image), background);
    TIMG_DrawImage(fb, 0, 0, TIMG_GetWidth(image), TIMG_GetHeight(image), image, 0, 0, gc);
    return fb;
  }
  std::vector<TIMG*> images;
};
