// The progress screen drawn on a 480 x 800 platform window: the back buffer
// against the composite of the same PNG files, the title by its bounding box,
// the partial updates, the button's timer and the status bar during a call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlui_fixture.h"
#include "dlui_notice.h"
#include "dlui_screen.h"
#include "regext.h"
#include "varn_phone.h"
#include "windows.h"
#include "screen_composite.h"

namespace {

using namespace dlui_test;

class ProgressScreen : public DluiTest {
 protected:
  void SetUp() override {
    DluiTest::SetUp();
    calls = 0;
    screen = UICreateScreen(window, face, 2, [](HSCREEN) { ++calls; });
    ASSERT_GT(screen, 0);
  }
  void TearDown() override {
    if (screen > 0) UIDestroyScreen(screen);
    DluiTest::TearDown();
  }
  static inline int calls = 0;
  HSCREEN screen = 0;
};

TEST_F(ProgressScreen, PercentagesMatchTheComposite) {
  for (int p : {0, 7, 10, 40, 100}) {
    ASSERT_EQ(UIDrawScreen(screen, p, p ? "Game" : nullptr), 1) << p;
    std::vector<uint16_t> expected = composite(screenLayers("scr", "scr_bg_dl", p));
    ASSERT_EQ(expected.size(), static_cast<size_t>(kW * kH));
    // Only the title line differs from the pictures: centred, from row 236.
    Box title = differences(expected, 0, kH - 1);
    ASSERT_FALSE(title.empty()) << p;
    EXPECT_GE(title.top, 236) << p;
    EXPECT_LT(title.bottom, 273 + 24) << p;
    EXPECT_NEAR(title.left, kW - 1 - title.right, 3) << p;
  }
  EXPECT_EQ(UIDrawScreen(screen, -1, nullptr), -1);
  EXPECT_EQ(UIDrawScreen(screen, 110, "x"), -1);  // tens above 9
  EXPECT_EQ(UIDrawScreen(screen, 5, nullptr), -1);  // a percentage needs its title
  EXPECT_EQ(UIDrawScreen(0, 5, "x"), -1);
}

TEST_F(ProgressScreen, UpdatesDrawOnlyWhatChanged) {
  ASSERT_EQ(UIDrawScreen(screen, 0, nullptr), 1);
  ASSERT_EQ(_IDrawProgressScreen(screen, 42, "Game"), 1);
  std::vector<uint16_t> before = snapshot();
  ASSERT_EQ(_IDrawProgressScreen(screen, 43, "Game"), 1);
  Box changed = differences(before, 0, kH - 1);
  EXPECT_FALSE(changed.empty());
  EXPECT_GE(changed.left, 329);  // the ones digit only
  EXPECT_LE(changed.right, 329 + 24);
  EXPECT_GE(changed.top, 152);
  EXPECT_LE(changed.bottom, 152 + 45);

  ASSERT_EQ(_IDrawProgressScreen(screen, 44, "Game"), 1);
  before = snapshot();
  ASSERT_EQ(_IDrawProgressScreen(screen, 45, "Game"), 1);
  changed = differences(before, 0, kH - 1);
  EXPECT_LE(changed.bottom, 388 + 133);  // the arrow's frame changed too
  EXPECT_GE(changed.bottom, 388);
  EXPECT_GE(changed.top, 152);
  // The text picture, the sign, the digits and arrow frame 9 were drawn over
  // the old ones: outside the title line the screen is the composite of 45.
  std::vector<uint16_t> expected = composite(screenLayers("scr", "scr_bg_dl", 45));
  EXPECT_TRUE(differences(expected, 0, 235).empty());
  EXPECT_TRUE(differences(expected, 273 + 24, kH - 1).empty());
}

// The first step past 0 per cent, whatever its percentage, replaces the 0
// per cent text and the ready picture by the title and the download picture:
// the screen is then what a whole drawing at that percentage shows.
TEST_F(ProgressScreen, TheFirstStepShowsTheTitle) {
  for (int p : {1, 7, 40, 95}) {
    SCOPED_TRACE(p);
    ASSERT_EQ(UIDrawScreen(screen, p, "Game"), 1);
    std::vector<uint16_t> whole = snapshot();
    ASSERT_EQ(UIDrawScreen(screen, 0, nullptr), 1);
    ASSERT_EQ(_IDrawProgressScreen(screen, p, "Game"), 1);
    EXPECT_TRUE(differences(whole, 0, kH - 1).empty());
    // Only the title line differs from the pictures of that percentage.
    Box title = differences(composite(screenLayers("scr", "scr_bg_dl", p)), 0, kH - 1);
    EXPECT_GE(title.top, 236);
    EXPECT_LT(title.bottom, 273);
  }
}

TEST_F(ProgressScreen, LongTitleIsShortened) {
  std::string title(40, 'i');
  ASSERT_EQ(UIDrawScreen(screen, 50, title.c_str()), 1);
  Box box = differences(composite(screenLayers("scr", "scr_bg_dl", 50)), 0, kH - 1);
  TFONT* font = TFONT_GetFont(face, 32, TFONT_STYLE_BOLD, window);
  ASSERT_NE(font, nullptr);
  int shown = TFONT_GetStringWidth(font, (std::string(27, 'i') + "...").c_str(), -1);
  TFONT_ReleaseFont(font);
  EXPECT_NEAR(box.right - box.left + 1, shown, 4);
}

TEST_F(ProgressScreen, TouchedButtonWaitsForItsTimer) {
  ASSERT_EQ(UIDrawScreen(screen, 0, nullptr), 1);
  uint16_t normal = pixel(240, 645);
  // The button takes touches from (64, 638) to (416, 726), bounds included.
  for (auto [x, y] : {std::pair{63, 680}, {417, 680}, {240, 637}, {240, 727}})
    EXPECT_EQ(UISendEventScreen(screen, x, y), 1);
  EXPECT_EQ(pixel(240, 645), normal);
  ASSERT_EQ(UISendEventScreen(screen, 416, 726), 1);
  EXPECT_NE(pixel(240, 645), normal);  // drawn selected at once
  EXPECT_EQ(UISendEventScreen(screen, 240, 680), 1);  // ignored meanwhile
  EXPECT_EQ(calls, 0);
  ASSERT_TRUE(pumpUntil([] { return calls > 0; }, 2000));
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(pixel(240, 645), normal);

  // Destroyed while its timer runs: the tick never comes.
  ASSERT_EQ(UISendEventScreen(screen, 240, 680), 1);
  UIDestroyScreen(screen);
  screen = 0;
  EXPECT_FALSE(pumpUntil([] { return calls > 1; }, 300));
  EXPECT_EQ(UISendEventScreen(0, 240, 680), -1);

  // A callback that destroys its screen: nothing of it is touched afterwards
  // (the address sanitizer would see it).
  screen = UICreateScreen(window, face, 1, [](HSCREEN h) {
    ++calls;
    UIDestroyScreen(h);
  });
  ASSERT_EQ(UIDrawScreen(screen, 0, nullptr), 1);
  ASSERT_EQ(UISendEventScreen(screen, 240, 680), 1);
  screen = 0;
  EXPECT_TRUE(pumpUntil([] { return calls == 2; }, 2000));
}

TEST_F(ProgressScreen, CallStateFollowsTheUpdates) {
  // An incoming call, then none (the status bar itself is the screen test's).
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 0x10000), S_OK);
  ASSERT_EQ(TTAPI_GetPhoneState(), TTAPI_STATE_RINGING);
  ASSERT_EQ(_IDrawProgressScreen(screen, 10, "Game"), 1);
  EXPECT_EQ(g_dlui.bCovered, 1);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 0), S_OK);
  ASSERT_EQ(_IDrawProgressScreen(screen, 11, "Game"), 1);
  EXPECT_EQ(g_dlui.bCovered, 0);
}

TEST_F(ProgressScreen, DrawingHidesTheInputPanelButton) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"MS_SIPBUTTON";
  RegisterClassW(&wc);
  HWND sip = CreateWindowExW(0, u"MS_SIPBUTTON", u"", WS_VISIBLE, 400, 760, 48, 40, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(sip, nullptr);
  ASSERT_TRUE(IsWindowVisible(sip));
  ASSERT_EQ(UIDrawScreen(screen, 0, nullptr), 1);
  EXPECT_FALSE(IsWindowVisible(sip));
  DestroyWindow(sip);
  porting_HideSipButton();  // none there: nothing happens
}

TEST(ProgressScreenArguments, CreationNeedsItsCallback) {
  EXPECT_EQ(UICreateScreen(0, "NanumGothic", 1, nullptr), -1);
  UIDestroyScreen(0);
  UIDestroyScreen(-1);
}

}  // namespace
