// The popup drawn on a 480 x 800 platform window: the back buffer against a
// picture composited independently from the same PNG files with ImageMagick,
// text lines by their bounding boxes, touches with the 100 ms timer and keys.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "dlui_fixture.h"
#include "dlui_notice.h"
#include "dlui_popup.h"

namespace {

using namespace dlui_test;

class Popup : public DluiTest {
 protected:
  void SetUp() override {
    DluiTest::SetUp();
    res = UICreateResPopup();
    ASSERT_NE(res, nullptr);
    calls().clear();
  }
  void TearDown() override {
    if (popup > 0) UIDestroyPopup(popup, 1);
    UIDestroyResPopup(res);
    DluiTest::TearDown();
  }
  static std::vector<int>& calls() {
    static std::vector<int> c;
    return c;
  }
  static void answer(HPOPUP, int index) { calls().push_back(index); }

  HPOPUP make(int buttons, PopupResultCB cb = answer) {
    const char* labels[] = {"OK", "Cancel"};
    return UICreatePopup(res, window, face, buttons, labels, cb);
  }
  PopupRes* res = nullptr;
  HPOPUP popup = 0;
};

TEST_F(Popup, OneLineOneButtonMatchesTheComposite) {
  popup = make(1);
  ASSERT_GT(popup, 0);
  const char* lines[] = {"Download failed"};
  ASSERT_EQ(UIDrawPopup(popup, 0, 150, DLUI_BTN_ONE, 0, 1, lines), 1);

  std::vector<Layer> layers = background(150, true);
  addButton(layers, "btn_nor", 48, 341, 316);
  std::vector<uint16_t> expected = composite(layers);
  ASSERT_EQ(expected.size(), static_cast<size_t>(kW * kH));

  // Everything but the line and the label is the composite, the screen
  // above and below the popup included.
  Box line = differences(expected, 0, 340);
  ASSERT_FALSE(line.empty());
  EXPECT_GE(line.top, 252);
  EXPECT_LE(line.bottom, 252 + 36);
  EXPECT_NEAR(line.left, kW - 1 - line.right, 3);  // centred on the display
  Box label = differences(expected, 341, kH - 1);
  ASSERT_FALSE(label.empty());
  EXPECT_GE(label.top, 341);
  EXPECT_LE(label.bottom, 427);
  EXPECT_NEAR(label.left, kW - 1 - label.right, 3);
  EXPECT_GT(label.left, 48 + 34);

  // The button's rectangle takes touches from x 48 to 432, rows 341 to 427.
  for (auto [x, y] : {std::pair{47, 380}, {433, 380}, {200, 340}, {200, 428}})
    EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_TOUCH, x, y), 1);
  EXPECT_EQ(calls().size(), 0u);
  EXPECT_TRUE(pumpUntil([] { return false; }, 150) == false);
  EXPECT_EQ(calls().size(), 0u);
  EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_TOUCH, 432, 427), 1);
  EXPECT_TRUE(pumpUntil([] { return calls().size() == 1; }, 2000));
}

TEST_F(Popup, TouchedButtonIsSelectedAndAnswersAfterTheTimer) {
  popup = make(2);
  const char* lines[] = {"Retry?"};
  ASSERT_EQ(UIDrawPopup(popup, 0, 150, DLUI_BTN_TWO, 0, 1, lines), 1);
  std::vector<Layer> layers = background(150, true);
  addButton(layers, "btn_nor", 48, 341, 114);
  addButton(layers, "btn_nor", 250, 341, 114);
  EXPECT_TRUE(differences(composite(layers), 341, 427).empty() == false);  // labels only
  uint16_t normal = pixel(300, 345);

  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(UISendEventPopup(popup, DLUI_EVENT_TOUCH, 300, 380), 1);
  EXPECT_NE(pixel(300, 345), normal);  // drawn selected at once
  EXPECT_EQ(pixel(100, 345), normal);
  // While the timer runs, touches and keys are ignored.
  EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_TOUCH, 100, 380), 1);
  EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_KEY, DLUI_KEY_SELECT, 0), 1);
  EXPECT_TRUE(calls().empty());
  ASSERT_TRUE(pumpUntil([] { return !calls().empty(); }, 2000));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(95));
  EXPECT_EQ(calls(), std::vector<int>{1});
}

TEST_F(Popup, KeysMoveAndChooseOnTwoButtons) {
  popup = make(2);
  const char* lines[] = {"a", "b"};
  ASSERT_EQ(UIDrawPopup(popup, 0, 150, DLUI_BTN_TWO, 0, 2, lines), 1);
  uint16_t normal = pixel(100, 345);
  EXPECT_EQ(pixel(300, 345), normal);  // no pre-selection
  EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_KEY, DLUI_KEY_LEFT, 0), 1);
  EXPECT_EQ(pixel(100, 345), normal);  // left does nothing on the first
  EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_KEY, DLUI_KEY_RIGHT, 0), 1);
  uint16_t selected = pixel(300, 345);
  EXPECT_NE(selected, normal);
  // Each look drawn over the other is the look itself: the caps match the
  // composite, their soft corners included.
  std::vector<Layer> looks = background(150, true);
  addButton(looks, "btn_nor", 48, 341, 114);
  addButton(looks, "btn_sel", 250, 341, 114);
  std::vector<uint16_t> expected = composite(looks);
  EXPECT_TRUE(differences(expected, 341, 427, 48, 81).empty());
  EXPECT_TRUE(differences(expected, 341, 427, 250, 283).empty());
  EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_KEY, DLUI_KEY_RIGHT, 0), 1);
  EXPECT_EQ(pixel(300, 345), selected);
  EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_KEY, DLUI_KEY_SELECT, 0), 1);
  EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_KEY, DLUI_KEY_LEFT, 0), 1);
  EXPECT_EQ(pixel(100, 345), selected);
  EXPECT_EQ(UISendEventPopup(popup, DLUI_EVENT_KEY, DLUI_KEY_SELECT, 0), 1);
  EXPECT_EQ(calls(), (std::vector<int>{1, 0}));

  HPOPUP none = make(0, nullptr);
  ASSERT_EQ(UIDrawPopup(none, 0, 150, DLUI_BTN_NONE, 0, 1, lines), 1);
  EXPECT_EQ(UISendEventPopup(none, DLUI_EVENT_KEY, DLUI_KEY_SELECT, 0), 1);
  EXPECT_EQ(UISendEventPopup(none, DLUI_EVENT_TOUCH, 240, 400), 1);
  UIDestroyPopup(none, 1);
}

TEST_F(Popup, LineRowsAndCounts) {
  popup = make(0, nullptr);
  const char* four[] = {"one", "two", "three", "four", "five"};
  ASSERT_EQ(UIDrawPopup(popup, 0, 150, DLUI_BTN_NONE, 0, 4, four), 1);
  std::vector<uint16_t> expected = composite(background(150, false));
  // Each line's ink starts at or below its row and ends before the next.
  int rows[] = {50, 86, 122, 158};
  for (int i = 0; i < 4; ++i) {
    Box b = differences(expected, 150 + rows[i], 150 + rows[i] + 35);
    ASSERT_FALSE(b.empty()) << i;
    EXPECT_NEAR(b.left, kW - 1 - b.right, 3) << i;
  }
  EXPECT_TRUE(differences(expected, 0, 150 + 49).empty());
  EXPECT_TRUE(differences(expected, 150 + 158 + 36, kH - 1).empty());
  // The first of four lines lies on the panel, not on the header band above it.
  for (int row = 150 + 46; row < 150 + rows[0] + 35; ++row)
    ASSERT_EQ(expected[row * kW + kW / 2], expected[(150 + 110) * kW + kW / 2]) << row;

  // Five lines: the background is drawn, the lines fail, the result is -1.
  EXPECT_EQ(UIDrawPopup(popup, 0, 150, DLUI_BTN_NONE, 0, 5, four), -1);
  EXPECT_EQ(UIDrawPopup(popup, 0, 150, 3, 0, 1, four), -1);  // no such button type
  EXPECT_EQ(UIRedrawPopup(0), -1);
  HPOPUP fresh = make(0, nullptr);
  EXPECT_EQ(UIRedrawPopup(fresh), -1);  // never drawn
  UIDestroyPopup(fresh, 1);
}

TEST_F(Popup, DestroyRestoresTheScreenAndCancelsTheTimer) {
  // A callback that destroys its popup: nothing of it is touched afterwards
  // (the address sanitizer would see it).
  static HPOPUP* self;
  self = &popup;
  popup = make(1, [](HPOPUP h, int index) {
    calls().push_back(index);
    UIDestroyPopup(h, 0);
    *self = 0;
  });
  const char* lines[] = {"x"};
  ASSERT_EQ(UIDrawPopup(popup, 0, 150, DLUI_BTN_ONE, 0, 1, lines), 1);
  ASSERT_EQ(UISendEventPopup(popup, DLUI_EVENT_TOUCH, 240, 380), 1);
  ASSERT_TRUE(pumpUntil([] { return !calls().empty(); }, 2000));
  EXPECT_EQ(popup, 0);
  EXPECT_TRUE(differences(composite({}), 0, kH - 1).empty());  // the saved screen is back

  // Destroyed while its timer runs: the tick never comes.
  popup = make(1);
  ASSERT_EQ(UIDrawPopup(popup, 0, 150, DLUI_BTN_ONE, 0, 1, lines), 1);
  ASSERT_EQ(UISendEventPopup(popup, DLUI_EVENT_TOUCH, 240, 380), 1);
  UIDestroyPopup(popup, 1);
  popup = 0;
  calls().clear();
  EXPECT_FALSE(pumpUntil([] { return !calls().empty(); }, 300));
}

TEST_F(Popup, StockNoticesDrawTheirLinesAndButtons) {
  g_dlui = DLUIContext{window, res, 0, {}, answer, 0};
  std::strcpy(g_dlui.szFontName, face);
  std::vector<uint16_t> withButtons = composite(background(150, true));
  // Two lines ("다운로드가" / "완료되었습니다.") at rows 84 and 120 of the popup.
  ASSERT_EQ(DLUI_PopupOneBtn(7, nullptr), 1);
  HPOPUP shown = g_dlui.hPopup;
  EXPECT_FALSE(differences(withButtons, 150 + 84, 150 + 84 + 35).empty());
  EXPECT_FALSE(differences(withButtons, 150 + 120, 150 + 120 + 35).empty());
  EXPECT_EQ(DLUI_PopupOneBtn(6, nullptr), -1);  // no such notice: the one shown stays
  EXPECT_EQ(g_dlui.hPopup, shown);
  EXPECT_EQ(UISendEventPopup(shown, DLUI_EVENT_KEY, DLUI_KEY_SELECT, 0), 1);
  EXPECT_EQ(calls(), std::vector<int>{0});
  UIDestroyPopup(g_dlui.hPopup, 1);

  // The code goes into the middle line; the second button answers 1.
  ASSERT_EQ(DLUI_PopupTwoBtn(11, nullptr, nullptr, answer, -3), 1);
  EXPECT_EQ(UISendEventPopup(g_dlui.hPopup, DLUI_EVENT_KEY, DLUI_KEY_RIGHT, 0), 1);
  EXPECT_EQ(UISendEventPopup(g_dlui.hPopup, DLUI_EVENT_KEY, DLUI_KEY_SELECT, 0), 1);
  EXPECT_EQ(calls(), (std::vector<int>{0, 1}));
  UIDestroyPopup(g_dlui.hPopup, 1);

  ASSERT_EQ(DLUI_PopupNoBtn(2), 1);
  UIDestroyPopup(g_dlui.hPopup, 1);
  g_dlui = DLUIContext{};
}

}  // namespace
