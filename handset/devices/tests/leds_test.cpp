// The notification LED driver: the LEDs of the profile, the vibrator among
// them, and the switches handsetctl led shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "nled.h"

namespace {

class Leds : public ::testing::Test {
 protected:
  // Each test gets a fresh root, so the profile starts unset.
  void SetUp() override { root = hs_test::makeRoot(); }
  // The cycle adjustment each LED reports, or 0 when the driver refuses it.
  std::vector<LONG> cycles(UINT upTo) {
    std::vector<LONG> out;
    for (UINT led = 0; led < upTo; ++led) {
      NLED_SUPPORTS_INFO s{};
      s.LedNum = led;
      // A refused LED maps to 0, which cannot be confused with 1 or -1.
      out.push_back(NLedGetDeviceInfo(NLED_SUPPORTS_INFO_ID, &s) ? s.lCycleAdjust : 0);
    }
    return out;
  }
  std::string root;
};

TEST_F(Leds, ProfileNamesTheLedsAndTheVibrator) {
  NLED_COUNT_INFO count{};
  ASSERT_TRUE(NLedGetDeviceInfo(NLED_COUNT_INFO_ID, &count));
  EXPECT_EQ(count.cLeds, 2u);
  // With the defaults there are two LEDs. LED 1 is the vibrator (-1), and LED 2 is past the count,
  // so it gives 0.
  EXPECT_EQ(cycles(3), (std::vector<LONG>{1, -1, 0}));

  ASSERT_EQ(HsProfileSet("leds", "3"), 0);
  ASSERT_EQ(HsProfileSet("led.vibrator", "2"), 0);
  // With three LEDs and the vibrator moved to 2, LED 1 becomes a light.
  EXPECT_EQ(cycles(3), (std::vector<LONG>{1, 1, -1}));
  ASSERT_EQ(HsProfileSet("led.vibrator", "none"), 0);
  EXPECT_EQ(cycles(3), (std::vector<LONG>{1, 1, 1}));
  // An unknown info id is refused.
  EXPECT_FALSE(NLedGetDeviceInfo(NLED_SETTINGS_INFO_ID + 1, &count));
}

TEST_F(Leds, SwitchesAreShownWithTheirTimes) {
  NLED_SETTINGS_INFO s{};
  s.LedNum = 1;
  s.OffOnBlink = 1;
  ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &s));
  s.OffOnBlink = 0;
  ASSERT_TRUE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &s));
  s.LedNum = 2;
  // LED 2 is outside the default two, and OffOnBlink 3 is outside 0..2. Neither refused call is
  // logged.
  EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &s));
  s.LedNum = 0;
  s.OffOnBlink = 3;
  EXPECT_FALSE(NLedSetDevice(NLED_SETTINGS_INFO_ID, &s));

  std::string out;
  ASSERT_EQ(hs_test::ctl("led", &out), 0);
  long long on = 0, off = 0;
  // Only the two accepted switches appear, on before off, with times that never go backwards.
  ASSERT_EQ(std::sscanf(out.c_str(), "1\ton\t%lld\n1\toff\t%lld\n", &on, &off), 2) << out;
  EXPECT_LE(on, off);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
}

}  // namespace
