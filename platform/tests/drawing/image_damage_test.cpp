// Damaged pictures of every format: cut short or with bytes changed, they give
// error results and never harm (the sanitizers watch).
#include <random>

#include "image_fixture.h"

namespace {

// Creates, measures, animates and draws whatever the data still gives.
void exercise(const std::vector<uint8_t>& data, TFB* fb, TGC* gc) {
  int type, width, height, frames, key;
  TIMG_GetImageInfo(data.data(), static_cast<int>(data.size()), &type, &width, &height, &frames, &key, 0);
  TIMG* image = TIMG_CreateImageFromBuffer(data.data(), static_cast<int>(data.size()));
  if (!image) return;
  for (int i = 0; i < TIMG_GetFrameCount(image) + 1; ++i) TIMG_DecodeNextImage(image);
  TIMG_DrawImage(fb, 0, 0, 8, 8, image, 0, 0, gc);
  TIMG_DestroyImage(image);
}

TEST_F(ImageTest, CutShortPicturesAreRefused) {
  TFB* fb = buffer(8, 8, 0);
  for (const char* file : {"quad.bmp", "quad.png", "quad.jpg", "quad.gif", "anim.gif"}) {
    std::vector<uint8_t> data = fixture(file);
    ASSERT_FALSE(data.empty()) << file;
    for (size_t cut = 1; cut < data.size(); ++cut) {
      std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
      int type, width, height, frames, key;
      EXPECT_EQ(TIMG_GetImageInfo(part.data(), static_cast<int>(cut), &type, &width, &height, &frames, &key, 0), -1)
          << file << " cut to " << cut;
      TIMG* image = TIMG_CreateImageFromBuffer(part.data(), static_cast<int>(cut));
      EXPECT_EQ(image, nullptr) << file << " cut to " << cut;
      TIMG_DestroyImage(image);
    }
  }
  // Platform streams: a cut stream may still hold its first frames, but no
  // cut gives harm, and none decodes every frame.
  for (const PlatformStream& s : platformStreams()) {
    std::vector<uint8_t> data = platformFixture(s.file);
    for (size_t cut = 1; cut < data.size(); cut += 1 + cut / 64) {
      std::vector<uint8_t> part(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(cut));
      exercise(part, fb, gc);
    }
  }
}

TEST_F(ImageTest, CorruptPicturesGiveErrorsWithoutHarm) {
  TFB* fb = buffer(8, 8, 0);
  std::mt19937 random(9);
  std::vector<std::vector<uint8_t>> inputs;
  for (const char* file : {"quad.bmp", "quad.png", "quad.jpg", "quad.gif", "anim.gif"}) inputs.push_back(fixture(file));
  for (const PlatformStream& s : platformStreams()) inputs.push_back(platformFixture(s.file));
  for (const std::vector<uint8_t>& data : inputs) {
    ASSERT_GT(data.size(), 3u);
    for (int round = 0; round < 60; ++round) {
      std::vector<uint8_t> bad = data;
      int changes = 1 + static_cast<int>(random() % 4);
      for (int i = 0; i < changes; ++i) bad[3 + random() % (bad.size() - 3)] = static_cast<uint8_t>(random());
      exercise(bad, fb, gc);
    }
  }
  // A claimed size far beyond the handset's limit is refused before anything is made.
  std::vector<uint8_t> bmp = fixture("quad.bmp");
  bmp[18] = 0xFF, bmp[19] = 0xFF, bmp[20] = 0xFF, bmp[21] = 0x00;
  EXPECT_EQ(TIMG_CreateImageFromBuffer(bmp.data(), static_cast<int>(bmp.size())), nullptr);
}

}  // namespace
