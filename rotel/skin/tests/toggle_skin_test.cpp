// The check box's and radio button's delegates: the strip each state shows and the frame of it that the checked
// (selected) state picks, on a graphics context that records; clipping, zones, copies; and the default skin's
// records of both read whole.
#include <gtest/gtest.h>

#include <vector>

#include "handset_testkit.h"
#include "mrxs_ui_check_box.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "recording_graphics.h"
#include "sized_image.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_check_box.h"
#include "type_id.h"

namespace {

// Notes each image drawn with the region of it that was drawn.
class Images : public RecordingGraphics {
 public:
  struct Drawn {
    TImage* image;
    TRectangle region;
  };
  void drawImageRegion(const CJepPoint&, TImage* image, const TRectangle& region, int, bool) override {
    images.push_back({image, region});
  }
  std::vector<Drawn> images;
};

class ToggleSkin : public ::testing::Test {
 protected:
  void SetUp() override {
    initTypeIDs();
    for (int i = 0; i < 3; ++i) strips[i] = new SizedImage(40, 20);
    boxSkin = new MrxsUiCheckBox();
    radioSkin = new MrxsUiRadioButton();
    for (int i = 0; i < 3; ++i) {
      boxSkin->assignProperty(MrxsUiCheckBox::kNormalStrip + i, strips[i].get());
      radioSkin->assignProperty(MrxsUiRadioButton::kNormalStrip + i, strips[i].get());
    }
  }
  void TearDown() override {
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
  }
  template <class W>
  TObjectRef<W> widget(TComponentUi* ui) {
    TObjectRef<W> w(new W());
    w->setFocusable(true);
    w->setBounds(0, 0, 100, 24);
    w->setComponentUi(ui, true);
    return w;
  }
  // The strip (0 normal, 1 focused, 2 disabled, -1 another or none) and region a paint drew.
  struct Seen {
    int strip;
    TRectangle region;
    bool operator==(const Seen& o) const { return strip == o.strip && region == o.region; }
  };
  Seen paintOf(TComponent* c) {
    Images g;
    EXPECT_TRUE(c->getComponentUi()->paint(c, &g));
    if (g.images.empty()) return {-1, TRectangle()};
    int which = -1;
    for (int i = 0; i < 3; ++i)
      if (strips[i].get() == g.images[0].image) which = i;
    return {which, g.images[0].region};
  }

  TObjectRef<TImage> strips[3];
  TObjectRef<MrxsUiCheckBox> boxSkin;
  TObjectRef<MrxsUiRadioButton> radioSkin;
};

}  // namespace

TEST_F(ToggleSkin, StripAndFrameByState) {
  const TRectangle off(0, 0, 20, 20), on(20, 0, 20, 20);
  struct Case {
    const char* what;
    bool touch, focused, pressed, enabled, checked;
    Seen seen;
  } cases[] = {
      {"keys, idle, unchecked", false, false, false, true, false, {0, off}},
      {"keys, idle, checked", false, false, false, true, true, {0, on}},
      {"keys, focused", false, true, false, true, true, {1, on}},
      {"touch, focused, not pressed", true, true, false, true, false, {0, off}},
      {"touch, pressed", true, true, true, true, true, {1, on}},
      // Disabled on a fresh box: no normal-state image yet, so the disabled strip shows.
      {"disabled, never painted", false, false, false, false, true, {2, on}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TApplication::setTouchMode(c.touch);
    auto box = widget<TCheckBox>(boxSkin.get());
    auto radio = widget<TRadioButton>(radioSkin.get());
    for (TImageLabel* w : {static_cast<TImageLabel*>(box.get()), static_cast<TImageLabel*>(radio.get())}) {
      if (c.focused) w->setFocused(true);
      if (c.pressed) w->setPressed(true, false);
      w->setEnabled(c.enabled);
    }
    box->setChecked(c.checked);
    radio->setSelected(c.checked);
    boxSkin->layout(box.get());
    radioSkin->layout(radio.get());
    EXPECT_EQ(paintOf(box.get()), c.seen);
    EXPECT_EQ(paintOf(radio.get()), c.seen);
  }

  // A box painted enabled and then disabled keeps showing the normal strip.
  TApplication::setTouchMode(false);
  auto box = widget<TCheckBox>(boxSkin.get());
  paintOf(box.get());
  box->setEnabled(false);
  EXPECT_EQ(paintOf(box.get()), (Seen{0, off}));

  // A 41-pixel strip gives 20-pixel frames; its last column is never drawn.
  TObjectRef<TImage> odd(new SizedImage(41, 16));
  boxSkin->assignProperty(MrxsUiCheckBox::kNormalStrip, odd.get());
  auto wide = widget<TCheckBox>(boxSkin.get());
  wide->setChecked(true);
  Images g;
  boxSkin->paint(wide.get(), &g);
  ASSERT_FALSE(g.images.empty());
  EXPECT_EQ(g.images[0].region, TRectangle(20, 0, 20, 16));
}

TEST_F(ToggleSkin, ClipZonesAndCopies) {
  auto box = widget<TCheckBox>(boxSkin.get());
  box->setBounds(300, 300, 100, 24);
  Images g;
  g.clip = TRectangle(0, 0, 200, 200);
  EXPECT_FALSE(boxSkin->paint(box.get(), &g));
  EXPECT_TRUE(g.images.empty());
  EXPECT_EQ(g.clip, TRectangle(0, 0, 200, 200));

  struct Zone {
    int x, y, zone;
  } zones[] = {{0, 0, 0}, {99, 23, 0}, {100, 5, 1}, {5, 24, 1}, {-1, 0, 1}};
  for (const Zone& z : zones) EXPECT_EQ(radioSkin->containsPoint(box.get(), CJepPoint(z.x, z.y)), z.zone) << z.x;

  // A copy carries the strips and is of the same class.
  TObjectRef<TComponentUi> copy(radioSkin->clone(nullptr));
  auto* radioCopy = dynamic_cast<MrxsUiRadioButton*>(copy.get());
  ASSERT_NE(radioCopy, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(radioCopy->strip(i), strips[i].get());
  EXPECT_TRUE(MrxsUiCheckBox::isKindOf(MrxsUiImageLabel::staticClass()));
  EXPECT_FALSE(MrxsUiCheckBox::isKindOf(MrxsUiRadioButton::staticClass()));
}

TEST(ToggleDefaultSkin, RecordsReadWhole) {
  hs_test::makeRoot();
  ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
  initTypeIDs();
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiCheckBox> box(new MrxsUiCheckBox());
  ASSERT_NE(skin.reader->getComponentUi(0x40001B, false, box.get()), nullptr);
  TObjectRef<MrxsUiRadioButton> radio(new MrxsUiRadioButton());
  ASSERT_NE(skin.reader->getComponentUi(0x40001C, false, radio.get()), nullptr);
  for (MrxsUiToggleBox* ui : {static_cast<MrxsUiToggleBox*>(box.get()), static_cast<MrxsUiToggleBox*>(radio.get())}) {
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(ui->strip(i), nullptr) << i;
      EXPECT_EQ(ui->strip(i)->getWidth(), 40);
      EXPECT_EQ(ui->strip(i)->getHeight(), 20);
    }
    EXPECT_NE(ui->getProperty(MrxsUiLabel::kFont), nullptr);
  }
  finalizeTypeIDs();
}
