// The install-location selector drawn on a 480 x 800 platform window: the
// back buffer against the composite of the same PNG files, the list opened,
// greyed and chosen, the check box, the install button's timer and the sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlui_combo.h"
#include "dlui_fixture.h"

namespace {

using namespace dlui_test;

constexpr int kOriginY = 120;

struct Answer {
  int index, remove;
  bool operator==(const Answer& o) const { return index == o.index && remove == o.remove; }
};

// The panel with its list closed or open (n rows, `selected` highlighted).
std::vector<Layer> panel(bool open, bool checked, int rows = 0, int selected = -1) {
  int y = kOriginY;
  std::vector<Layer> layers{{"cb_bg", 0, y},
                            {"cb_title", (kW - 207) / 2, y + 45},
                            {"cb_label", 45, y + 125},
                            {open ? "cb_field_open" : "cb_field_closed", 258, y + 114},
                            {checked ? "cb_check_on" : "cb_check_off", 61, y + 258},
                            {"cb_btn_nor", (kW - 391) / 2, y + 420}};
  if (open) {
    layers.push_back({"cb_list_t", 258, y + 156});
    for (int i = 0; i < rows; ++i) {
      layers.push_back({"cb_list_m", 258, y + 168 + 40 * i});
      if (i == selected) layers.push_back({"cb_list_hl", 266, y + 168 + 40 * i});
    }
    layers.push_back({"cb_list_b", 258, y + 168 + 40 * rows});
  }
  return layers;
}

class LocationSelector : public DluiTest {
 protected:
  void SetUp() override {
    DluiTest::SetUp();
    answers().clear();
  }
  void TearDown() override {
    if (combo > 0) UIDestroyCombo(combo, 1);
    DluiTest::TearDown();
  }
  static std::vector<Answer>& answers() {
    static std::vector<Answer> a;
    return a;
  }
  static void answer(HCOMBO, int index, int remove) { answers().push_back({index, remove}); }
  HCOMBO make(int n, const uint8_t* greyed, ComboResultCB cb = answer) {
    const char* names[] = {"Phone", "Card", "Flash"};
    const int needed[] = {1234, 1234, 1234};
    const int avail[] = {50000, 100, 700000};
    return UICreateCombo(window, face, 0, kOriginY, n, names, needed, avail, greyed, cb);
  }
  ComboInfo* info() { return reinterpret_cast<ComboInfo*>(combo); }
  // Where a band of the window differs from the composite, within columns.
  Box inkIn(const std::vector<uint16_t>& expected, int left, int top, int right, int bottom) {
    return differences(expected, top, bottom, left, right);
  }
  HCOMBO combo = 0;
};

TEST_F(LocationSelector, PanelMatchesTheCompositeAndShowsTheSizes) {
  const uint8_t greyed[] = {0, 1, 0};
  combo = make(3, greyed);
  ASSERT_GT(combo, 0);
  ASSERT_EQ(UIDrawCombo(combo), 1);
  std::vector<uint16_t> closed = composite(panel(false, true));
  ASSERT_EQ(closed.size(), static_cast<size_t>(kW * kH));
  // The pictures are the composite; the texts lie where they belong.
  EXPECT_TRUE(differences(closed, 0, kOriginY + 124).empty());
  EXPECT_TRUE(differences(closed, kOriginY + 420, kH - 1).empty());
  Box name = inkIn(closed, 258, kOriginY + 114, 479, kOriginY + 160);
  EXPECT_GE(name.left, 269);
  EXPECT_GE(name.top, kOriginY + 125);
  // "1234 KB" at (300, 178): its ink is as wide as the text.
  Box needed = inkIn(closed, 300, kOriginY + 178, 479, kOriginY + 200);
  TFONT* font = TFONT_GetFont(face, 24, 0, window);
  ASSERT_NE(font, nullptr);
  EXPECT_NEAR(needed.right - needed.left + 1, TFONT_GetStringWidth(font, "1234 KB", -1), 3);
  EXPECT_GT(TFONT_GetStringWidth(font, "700000 KB", -1), needed.right - needed.left + 4);
  TFONT_ReleaseFont(font);
  // The two explanation lines are centred on the display.
  for (int row : {333, 361}) {
    Box line = inkIn(closed, 0, kOriginY + row, kW - 1, kOriginY + row + 23);
    ASSERT_FALSE(line.empty()) << row;
    EXPECT_NEAR(line.left, kW - 1 - line.right, 3) << row;
  }
}

TEST_F(LocationSelector, ListOpensGreysAndChooses) {
  const uint8_t greyed[] = {0, 1, 0};
  combo = make(3, greyed);
  ASSERT_EQ(UIDrawCombo(combo), 1);
  EXPECT_EQ(info()->nSelIndex, 0);
  ASSERT_EQ(UISendEventCombo(combo, 300, kOriginY + 130), 1);  // the field
  EXPECT_EQ(info()->bSelectLocation, 1);
  std::vector<uint16_t> open = composite(panel(true, true, 3, 0));
  // The list's slices are the composite where no name is written.
  EXPECT_TRUE(inkIn(open, 258, kOriginY + 156, 265, kOriginY + 168 + 120 + 11).empty());
  EXPECT_TRUE(inkIn(open, 258, kOriginY + 114, 479, kOriginY + 124).empty());
  // The greyed row's name is grey, the others black.
  auto darkest = [&](int row) {
    int least = 0xFFFF;
    for (int y = kOriginY + 168 + 40 * row; y < kOriginY + 208 + 40 * row; ++y)
      for (int x = 270; x < 436; ++x) least = std::min(least, pixel(x, y) >> 11);
    return least;
  };
  EXPECT_EQ(darkest(0), 0);
  EXPECT_GT(darkest(1), 8);
  EXPECT_EQ(darkest(2), 0);

  // Drawn again whole (the window was uncovered), the panel covers the list;
  // the list is then drawn again over it.
  ASSERT_EQ(UIDrawCombo(combo), 1);
  EXPECT_FALSE(inkIn(open, 258, kOriginY + 156, 265, kOriginY + 168 + 120 + 11).empty());
  ASSERT_EQ(UIRedrawComboList(combo), 1);
  EXPECT_TRUE(inkIn(open, 258, kOriginY + 156, 265, kOriginY + 168 + 120 + 11).empty());

  // A touch on the greyed row, or beside the list, leaves it open.
  EXPECT_EQ(UISendEventCombo(combo, 300, kOriginY + 168 + 40 + 20), 1);
  EXPECT_EQ(UISendEventCombo(combo, 460, kOriginY + 168 + 20), 1);
  EXPECT_EQ(info()->bSelectLocation, 1);
  EXPECT_EQ(info()->nSelIndex, 0);
  // The third row, 16 pixels beyond its picture: chosen, the list closed.
  ASSERT_EQ(UISendEventCombo(combo, 258 + 178 + 16, kOriginY + 168 + 80 + 20), 1);
  EXPECT_EQ(info()->bSelectLocation, 0);
  EXPECT_EQ(info()->nSelIndex, 2);
  std::vector<uint16_t> closed = composite(panel(false, true));
  EXPECT_TRUE(inkIn(closed, 258, kOriginY + 161, 265, kOriginY + 300).empty());  // the list is gone
  Box avail = inkIn(closed, 300, kOriginY + 206, 479, kOriginY + 228);
  TFONT* font = TFONT_GetFont(face, 24, 0, window);
  EXPECT_NEAR(avail.right - avail.left + 1, TFONT_GetStringWidth(font, "700000 KB", -1), 3);
  TFONT_ReleaseFont(font);
  EXPECT_EQ(UIRedrawComboList(combo), 1);  // closed: nothing to draw
}

TEST_F(LocationSelector, CheckBoxAndInstallButton) {
  const uint8_t greyed[] = {0, 0};
  combo = make(2, greyed);
  ASSERT_EQ(UIDrawCombo(combo), 1);
  std::vector<uint16_t> on = composite(panel(false, true)), off = composite(panel(false, false));
  auto box = [&](const std::vector<uint16_t>& e) { return inkIn(e, 61, kOriginY + 258, 88, kOriginY + 285).empty(); };
  EXPECT_TRUE(box(on));
  // The box takes touches 15 pixels around it.
  ASSERT_EQ(UISendEventCombo(combo, 46, kOriginY + 243), 1);
  EXPECT_TRUE(box(off));
  EXPECT_EQ(UISendEventCombo(combo, 45, kOriginY + 243), 1);  // beside it
  EXPECT_TRUE(box(off));
  ASSERT_EQ(UISendEventCombo(combo, 104, kOriginY + 301), 1);
  EXPECT_TRUE(box(on));
  ASSERT_EQ(UISendEventCombo(combo, 61, kOriginY + 258), 1);
  EXPECT_TRUE(box(off));

  // With the list open the install button still answers, after its timer,
  // with the closed field's entry and the box as shown; touches meanwhile
  // are ignored.
  ASSERT_EQ(UISendEventCombo(combo, 300, kOriginY + 130), 1);
  uint16_t normal = pixel(240, kOriginY + 425);
  ASSERT_EQ(UISendEventCombo(combo, 44, kOriginY + 420), 1);
  EXPECT_NE(pixel(240, kOriginY + 425), normal);
  EXPECT_EQ(UISendEventCombo(combo, 61, kOriginY + 258), 1);
  EXPECT_EQ(UISendEventCombo(combo, 300, kOriginY + 168 + 60), 1);
  EXPECT_TRUE(answers().empty());
  ASSERT_TRUE(pumpUntil([] { return !answers().empty(); }, 2000));
  EXPECT_EQ(answers(), (std::vector<Answer>{{0, 0}}));
  EXPECT_EQ(UIRedrawComboList(combo), 1);

  // A callback that destroys its selector; the saved screen comes back.
  UIDestroyCombo(combo, 1);
  combo = make(2, greyed, [](HCOMBO h, int index, int remove) {
    answers().push_back({index, remove});
    UIDestroyCombo(h, 0);
  });
  ASSERT_EQ(UIDrawCombo(combo), 1);
  ASSERT_EQ(UISendEventCombo(combo, 240, kOriginY + 460), 1);
  ASSERT_TRUE(pumpUntil([] { return answers().size() == 2; }, 2000));
  combo = 0;
  EXPECT_TRUE(differences(composite({}), 0, kH - 1).empty());

  // Destroyed while its timer runs: the tick never comes.
  combo = make(2, greyed);
  ASSERT_EQ(UIDrawCombo(combo), 1);
  ASSERT_EQ(UISendEventCombo(combo, 240, kOriginY + 460), 1);
  UIDestroyCombo(combo, 1);
  combo = 0;
  EXPECT_FALSE(pumpUntil([] { return answers().size() > 2; }, 300));
}

TEST_F(LocationSelector, BadListsAreRefused) {
  const uint8_t none[] = {1, 1};
  const uint8_t fine[] = {0, 0};
  const char* names[] = {"a", nullptr};
  const int kb[] = {1, 1};
  EXPECT_EQ(make(2, none), -1);  // nothing could be chosen
  EXPECT_EQ(make(0, fine), -1);
  EXPECT_EQ(make(2, fine, nullptr), -1);
  EXPECT_EQ(UICreateCombo(window, face, 0, 0, 2, names, kb, kb, fine, answer), -1);
  EXPECT_EQ(UICreateCombo(window, nullptr, 0, 0, 1, names, kb, kb, fine, answer), -1);
  EXPECT_EQ(UIDrawCombo(0), -1);
  EXPECT_EQ(UISendEventCombo(0, 1, 1), -1);
  UIDestroyCombo(0, 0);
  // The first selectable entry is chosen at the start.
  const uint8_t firstGrey[] = {1, 0};
  combo = make(2, firstGrey);
  ASSERT_GT(combo, 0);
  EXPECT_EQ(info()->nSelIndex, 1);
  EXPECT_EQ(info()->bDelete, 1);
}

}  // namespace
