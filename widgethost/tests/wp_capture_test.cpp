// The image port's captures of a platform window on a fresh handset: the RAW0 frame of the window in front holds
// the pixels handsetctl's screenshot shows of the same screen, and the scaled capture is that frame scaled.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "screen_image.h"
#include "varn_memory.h"
#include "window_fixture.h"
#include "wp_image.h"

namespace {

using WpCapture = PlatformWindowTest;

int rgb565Of(uint32_t rgb) { return int((rgb >> 8 & 0xF800) | (rgb >> 5 & 0x07E0) | (rgb >> 3 & 0x1F)); }

TEST_F(WpCapture, TheWindowInFrontAsTheScreenShowsIt) {
  TWIN_Handle window = create(0, 0, 480, 800, "capture");
  ASSERT_NE(window, 0u);
  ASSERT_EQ(TWIN_GetTopWindow(), int32_t(window));
  TFB* back = TWIN_GetFrameBuffer(window);
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(TFB_GetBPP(back), 16);
  // Bands and a gradient whose colours survive the trip to the screen and back.
  auto* data = static_cast<uint8_t*>(TFB_GetData(back));
  for (int y = 0; y < 800; y++) {
    auto* row = reinterpret_cast<uint16_t*>(data + size_t(y) * size_t(TFB_GetBPL(back)));
    for (int x = 0; x < 480; x++) row[x] = uint16_t((x / 15) << 11 | (y / 13 % 64) << 5 | (x + y) / 40 % 32);
  }
  TWIN_Flush(window, 0, 0, 480, 800);
  pump();
  int size = 0;
  void* frame = wp_capture_screen_raw(&size);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(size, 16 + 480 * 800 * 2);
  const auto* pixels = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(frame) + 16);
  std::string file = root + "/shot.png";
  hs_test::RgbImage shot;
  int differing = -1;
  // The screen follows the flush on its own time: screenshots until it shows the frame.
  hs_test::waitFor([&] {
    if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, shot) || shot.width < 480 ||
        shot.height < 800)
      return false;
    differing = 0;
    for (int y = 0; y < 800; y++)
      for (int x = 0; x < 480; x++)
        if (rgb565Of(hs_test::pixelAt(shot, x, y)) != pixels[y * 480 + x]) differing++;
    return differing == 0;
  }, 20000);
  EXPECT_EQ(differing, 0) << "pixels of the capture that the screenshot shows otherwise";
  // Half the size: every second pixel of every second row.
  void* half = wp_capture_screen_scaled(240, 400, &size);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(size, 16 + 240 * 400 * 2);
  const auto* halved = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(half) + 16);
  for (int y = 0; y < 400; y += 37)
    for (int x = 0; x < 240; x += 23) EXPECT_EQ(halved[y * 240 + x], pixels[2 * y * 480 + 2 * x]) << x << "," << y;
  TMEM_Free(half);
  TMEM_Free(frame);
  TWIN_Destroy(window);
  // Nothing in front: nothing to capture.
  EXPECT_EQ(wp_capture_screen_raw(&size), nullptr);
}

}  // namespace
