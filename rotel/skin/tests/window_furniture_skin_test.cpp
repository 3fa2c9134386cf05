// The delegates of the window furniture on a window stack of a chosen screen size: the soft-key strip's cells, the
// room windows and frames leave for it, the frame's title bar and the dialog's title, icon, body, size from content
// and centring; the menu's size and place above the soft keys or beside its parent's row; the progress bar's and slider's bar, fill, thumb and zones, and their paint; and the default
// skin's records of all of them read whole.
#include <gtest/gtest.h>

#include <vector>

#include "boxed_values.h"
#include "handset_testkit.h"
#include "platform_pump.h"
#include "mrxs_ui_frame.h"
#include "mrxs_ui_menu.h"
#include "mrxs_ui_menubar.h"
#include "mrxs_ui_message_box.h"
#include "mrxs_ui_progress.h"
#include "mrxs_ui_softkey_pane.h"
#include "mrxs_ui_title.h"
#include "mrxs_ui_standard_dialog.h"
#include "mrxs_ui_text_field.h"
#include "object_ref.h"
#include "recording_graphics.h"
#include "sized_image.h"
#include "skin_in_memory.h"
#include "t_application.h"
#include "t_frame.h"
#include "t_label.h"
#include "t_list.h"
#include "t_menu.h"
#include "t_message_box.h"
#include "t_slider.h"
#include "t_softkey_pane.h"
#include "t_standard_dialog.h"
#include "t_text_field.h"
#include "t_window_stack.h"
#include "type_id.h"

namespace {

int g_width = 240, g_height = 320, g_indicator = 20;

class Screen : public RecordingGraphics {
 public:
  TRectangle getBounds(int) override { return TRectangle(0, 0, g_width, g_height); }
  int getIndicatorHeight() override { return g_indicator; }
};

// Notes the backgrounds and images drawn, where the graphics origin puts them, and the clip of each.
class Drawing : public RecordingGraphics {
 public:
  struct Drawn {
    const void* what;
    TRectangle at;
    TRectangle clip;
  };
  void translate(const CJepPoint& offset) override {
    origin.x += offset.x;
    origin.y += offset.y;
  }
  void drawBackground(TBackground* b, const TRectangle& r) override { note(b, r); }
  void drawImage(const CJepPoint& at, TImage* image, IBackgroundAnimationTarget*, int) override {
    note(image, TRectangle(at.x, at.y, image->getWidth(), image->getHeight()));
  }
  void note(const void* what, TRectangle r) {
    r.move(origin);
    TRectangle c = clip;
    c.move(origin);
    drawn.push_back({what, r, c});
  }
  std::vector<Drawn> drawn;
  CJepPoint origin;
};

using Sized = SizedImage;

TBackground* backgroundOf(int w, int h, TMargin m = TMargin()) {
  auto* b = new TBackground();
  TObjectRef<TImage> image(new Sized(w, h));
  b->setImage(image.get(), m);
  return b;
}

class Quiet : public TApplication {
 public:
  void terminate() override {}
};

void expectRect(const TRectangle& r, int x, int y, int w, int h) {
  EXPECT_EQ(r.getX(), x);
  EXPECT_EQ(r.getY(), y);
  EXPECT_EQ(r.getWidth(), w);
  EXPECT_EQ(r.getHeight(), h);
}

class Furniture : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
    initTypeIDs();
  }
  void TearDown() override {
    if (app) {
      app->setExitWhenEmpty(true);
      app->release();
    }
    CJepGraphics::setGraphics(nullptr, 0);
    g_width = 240;
    g_height = 320;
    g_indicator = 20;
  }
  // A stack on a screen of the size, with a soft-key strip of the height and cell margin.
  void start(int width, int height, int strip, TMargin cells = TMargin(2, 2, 2, 2)) {
    g_width = width;
    g_height = height;
    CJepGraphics::destroy();
    CJepGraphics::setGraphics(new Screen(), 0);
    app = new Quiet();
    app->addRef();
    stack = app->getWindowStack(0);
    ASSERT_NE(stack, nullptr);
    pane = new MrxsUiSoftkeyPane();
    pane->assignProperty(MrxsUiSoftkeyPane::kHeight, &strip);
    pane->assignProperty(MrxsUiSoftkeyPane::kCellMargin, &cells);
    stack->setDefaultSoftkeyUi(pane.get());
  }

  Quiet* app = nullptr;
  TWindowStack* stack = nullptr;
  TObjectRef<MrxsUiSoftkeyPane> pane;
  TObjectRef<MrxsUiWindow> windowSkin{new MrxsUiWindow()};
};

}  // namespace

// The strip along the bottom, its three cells filling the width (the middle one takes what the division leaves),
// the labels shrunk by the cell margin, the progress indicator over the middle and right cells.
TEST_F(Furniture, SoftkeyCellsAcrossTheScreen) {
  struct Case {
    int width, height;
    int left[4], centre[4], right[4], progress[4];
  } cases[] = {{240, 32, {2, 2, 76, 28}, {82, 2, 76, 28}, {162, 2, 76, 28}, {80, 0, 160, 28}},
               {241, 32, {2, 2, 76, 28}, {82, 2, 77, 28}, {163, 2, 76, 28}, {81, 0, 160, 28}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    start(c.width, 320, c.height);
    TObjectRef<TWindow> window(new TWindow());
    window->setComponentUi(windowSkin.get(), true);
    window->setSoftkeys(TString("Menu"), TString("Go"), TString("Back"));
    window->setSoftkeyShown(true);
    stack->push(window.get(), nullptr);
    TSoftkeyPane* strip = stack->getSoftkeyPane();
    ASSERT_EQ(strip->getComponentUi(), pane.get());
    expectRect(strip->getBounds(), 0, 320 - c.height, c.width, c.height);
    const int* want[] = {c.left, c.centre, c.right, c.progress};
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      TComponent* child = strip->getComponent(i);
      expectRect(child->getBounds(), want[i][0], want[i][1], want[i][2], want[i][3]);
    }
    EXPECT_NE(dynamic_cast<MrxsUiButton*>(strip->getComponent(0)->getComponentUi()), nullptr);
    EXPECT_NE(dynamic_cast<MrxsUiProgressBar*>(strip->getComponent(3)->getComponentUi()), nullptr);
    // The window's content ends where the strip starts.
    window->layout();
    expectRect(window->getContentPane()->getBounds(), 0, 0, c.width, 320 - c.height);
    stack->pop(nullptr, true);
    app->setExitWhenEmpty(true);
    app->release();
    app = nullptr;
  }
}

TEST_F(Furniture, StripOfHeightZeroAndComponentsKeptInPlace) {
  start(240, 320, 0);
  TObjectRef<TWindow> window(new TWindow());
  window->setComponentUi(windowSkin.get(), true);
  window->setSoftkeyShown(true);
  window->setCoveringIndicator(false);
  stack->push(window.get(), nullptr);
  TSoftkeyPane* strip = stack->getSoftkeyPane();
  expectRect(strip->getBounds(), 0, 320, 240, 0);
  window->layout();
  expectRect(window->getContentPane()->getBounds(), 0, 20, 240, 300);
  // Without the default-position property the placed components keep their bounds; the labels still move.
  TObjectRef<TComponent> icon(new TImageLabel());
  icon->setBounds(1, 2, 3, 4);
  strip->setSoftkeyComponent(TSoftkeyPane::LEFT, icon.get());
  strip->putText("softkeyComp.useDefaultPos", TString("FALSE"));
  strip->layout();
  expectRect(strip->getComponent(4)->getBounds(), 1, 2, 3, 4);
  expectRect(strip->getComponent(0)->getBounds(), 2, 2, 76, -4);
  stack->pop(nullptr, true);
}

// The frame fills the screen: title bar under the indicator (when the frame leaves it showing) shrunk by the
// title margin, the title label inset by it again, the content between the bar and the strip.
TEST_F(Furniture, FrameTitleBarAndContent) {
  start(240, 320, 32);
  TObjectRef<MrxsUiFrame> skin(new MrxsUiFrame());
  int titleHeight = 28;
  TMargin margin(5, 3, 5, 3);
  TObjectRef<TBackground> titleBg(backgroundOf(8, 8));
  skin->assignProperty(MrxsUiFrame::kTitleHeight, &titleHeight);
  skin->assignProperty(MrxsUiFrame::kTitleMargin, &margin);
  skin->assignProperty(MrxsUiFrame::kTitleBackground, titleBg.get());
  struct Case {
    bool indicator, softkeys;
    int bar[4], content[4];
  } cases[] = {{true, true, {5, 23, 230, 22}, {0, 45, 240, 243}},
               {false, true, {5, 3, 230, 22}, {0, 25, 240, 263}},
               {true, false, {5, 23, 230, 22}, {0, 45, 240, 275}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.indicator << c.softkeys);
    TObjectRef<TFrame> frame(new TFrame(TString("Inbox")));
    frame->setCoveringIndicator(!c.indicator);
    frame->setSoftkeyShown(c.softkeys);
    frame->setComponentUi(skin.get(), true);
    stack->push(frame.get(), nullptr);
    EXPECT_TRUE(skin->layout(frame.get()));
    expectRect(frame->getBounds(), 0, 0, 240, 320);
    expectRect(frame->getTitleBar()->getBounds(), c.bar[0], c.bar[1], c.bar[2], c.bar[3]);
    expectRect(frame->getTitleLabel()->getBounds(), 5, 3, 220, 16);
    expectRect(frame->getContentPane()->getBounds(), c.content[0], c.content[1], c.content[2], c.content[3]);
    EXPECT_EQ(frame->getTitleBar()->getBackground(TComponent::BG_NORMAL), titleBg.get());
    EXPECT_STREQ(frame->getTitleLabel()->getText().c_str(), "Inbox");
    EXPECT_NE(dynamic_cast<MrxsUiImageLabel*>(frame->getTitleLabel()->getComponentUi()), nullptr);
    stack->pop(nullptr, true);
  }
}

// The dialog: title at its own top with the skin's icon by type, the body inside the body margin, sized from its
// content (or its title) and centred, a negative position when larger than the screen.
TEST_F(Furniture, DialogTitleIconBodySizeAndCentring) {
  start(240, 320, 32);
  TObjectRef<MrxsUiDialog> skin(new MrxsUiDialog());
  int titleHeight = 28, icons = 3;
  TMargin body(6, 6, 6, 6);
  skin->assignProperty(MrxsUiFrame::kTitleHeight, &titleHeight);
  skin->assignProperty(MrxsUiDialog::kBodyMargin, &body);
  skin->assignProperty(MrxsUiDialog::kIconCount, &icons);
  TObjectRef<TImage> icon2(new Sized(16, 16));
  skin->assignProperty(MrxsUiDialog::kFirstIcon + 2, icon2.get());
  EXPECT_EQ(skin->icon(2), icon2.get());
  struct Icon {
    int type;
    bool shown;
  } iconCases[] = {{-2, false}, {2, true}, {0, false}, {4, false}, {7, false}, {-1, false}};
  for (const Icon& c : iconCases) EXPECT_EQ(skin->icon(c.type) != nullptr, c.shown) << c.type;

  struct Case {
    const char* name;
    int w, h;  // the dialog's own size before the layout
    bool autoSize;
    int titleImageWidth;  // 0: none
    int iconType;
    int bounds[4];
  } cases[] = {
      {"centred", 200, 100, false, 0, -2, {20, 110, 200, 100}},
      {"icon 2 shown", 200, 100, false, 0, 2, {20, 110, 200, 100}},
      {"sized from content", 10, 10, true, 0, -2, {64, 115, 112, 90}},
      {"title wider than content", 10, 10, true, 150, 2, {39, 115, 162, 90}},
      {"larger than the screen", 300, 400, false, 0, -2, {-30, -40, 300, 400}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TObjectRef<TDialog> dialog(new TDialog(TString("")));
    dialog->setBounds(0, 0, c.w, c.h);
    dialog->setAutoSize(c.autoSize);
    dialog->setIconType(c.iconType);
    TObjectRef<TImage> titleImage(c.titleImageWidth ? new Sized(c.titleImageWidth, 10) : nullptr);
    if (c.titleImageWidth) dialog->setTitleImage(titleImage.get());
    auto* child = new TContainer();
    child->setBounds(0, 0, 100, 50);
    dialog->add(child);
    dialog->setComponentUi(skin.get(), true);
    dialog->open(stack, false);
    EXPECT_TRUE(skin->layout(dialog.get()));
    TRectangle d = dialog->getBounds();
    expectRect(d, c.bounds[0], c.bounds[1], c.bounds[2], c.bounds[3]);
    expectRect(dialog->getTitleBar()->getBounds(), 0, 0, d.getWidth(), 28);
    expectRect(dialog->getContentPane()->getBounds(), 6, 34, d.getWidth() - 12, d.getHeight() - 40);
    TImage* shown = dialog->getTitleLabel()->getImage(true);
    if (c.titleImageWidth)
      EXPECT_EQ(shown, titleImage.get()) << "the title image wins over the icon";
    else
      EXPECT_EQ(shown, c.iconType == 2 ? icon2.get() : nullptr);
    EXPECT_NE(dialog->getTitleLabel()->getComponentUi(), skin->getProperty(MrxsUiFrame::kTitleSkin))
        << "the label draws with an unshared copy of the title skin";
    dialog->close();
  }

  // A clone carries the icons, title image gap, body margin and dialog rectangle.
  TMargin gap(3, 0, 3, 0);
  skin->assignProperty(MrxsUiDialog::kTitleImageGap, &gap);
  TObjectRef<TComponentUi> copy(skin->clone(nullptr));
  auto* dialogCopy = dynamic_cast<MrxsUiDialog*>(copy.get());
  ASSERT_NE(dialogCopy, nullptr);
  EXPECT_EQ(dialogCopy->icon(2), icon2.get());
  EXPECT_EQ(static_cast<TMargin*>(copy->getProperty(MrxsUiDialog::kTitleImageGap))->left, 3);
  EXPECT_EQ(static_cast<TMargin*>(copy->getProperty(MrxsUiDialog::kBodyMargin))->top, 6);
  EXPECT_EQ(*static_cast<int*>(copy->getProperty(MrxsUiFrame::kTitleHeight)), 28);
}

// Progress bar 100 x 20 with inset {5, 0, 5, 0} and an 8-pixel bar image: the bar centred in the height, the fill
// in proportion to the value; the disabled bar for a disabled or unfocusable bar.
TEST_F(Furniture, ProgressBarGeometryAndPaint) {
  TObjectRef<MrxsUiProgressBar> skin(new MrxsUiProgressBar());
  TObjectRef<TBackground> barBg(backgroundOf(12, 8, TMargin(3, 3, 3, 3))), fillBg(backgroundOf(12, 8, TMargin(3, 3, 3, 3)));
  TObjectRef<TBackground> off(backgroundOf(12, 8));
  TMargin inset(5, 0, 5, 0);
  skin->assignProperty(MrxsUiProgressBar::kBar, barBg.get());
  skin->assignProperty(MrxsUiProgressBar::kFill, fillBg.get());
  skin->assignProperty(MrxsUiProgressBar::kDisabledBar, off.get());
  skin->assignProperty(MrxsUiProgressBar::kInset, &inset);
  TObjectRef<TProgressBar> bar(new TProgressBar(100, 0, 25));
  bar->setBounds(10, 30, 100, 20);
  bar->setComponentUi(skin.get(), true);
  expectRect(skin->barRect(bar.get()), 5, 6, 90, 8);
  struct Case {
    int value, fill;
  } cases[] = {{25, 22}, {0, 0}, {100, 90}, {1, 0}};
  for (const Case& c : cases) {
    bar->setValue(c.value);
    expectRect(skin->fillRect(bar.get()), c.value == 0 ? 0 : 5, c.value == 0 ? 0 : 6, c.fill, c.value == 0 ? 0 : 8);
  }
  bar->setValue(25);
  struct Look {
    bool focusable, enabled;
    TBackground* drawn;
  } looks[] = {{true, true, barBg.get()}, {false, true, off.get()}, {true, false, off.get()}};
  for (const Look& l : looks) {
    bar->setFocusable(l.focusable);
    bar->setEnabled(l.enabled);
    Drawing g;
    g.clip = TRectangle(0, 0, 240, 320);
    EXPECT_TRUE(skin->paint(bar.get(), &g));
    ASSERT_GE(g.drawn.size(), 2u);
    EXPECT_EQ(g.drawn[0].what, l.drawn);
    expectRect(g.drawn[0].at, 15, 36, 90, 8);
    // 22 wide, more than both ends of the fill image: the fill is drawn as a nine-part background.
    EXPECT_EQ(g.drawn[1].what, fillBg.get());
    expectRect(g.drawn[1].at, 15, 36, 22, 8);
    EXPECT_EQ(g.origin.x, 0);
    expectRect(g.clip, 0, 0, 240, 320);
  }
  // A fill narrower than the image's left end shows only the image's start, clipped to the fill.
  bar->setValue(2);
  Drawing g;
  EXPECT_TRUE(skin->paint(bar.get(), &g));
  ASSERT_EQ(g.drawn.size(), 2u);
  EXPECT_EQ(g.drawn[1].what, fillBg->getImage());
  expectRect(g.drawn[1].clip, 15, 36, 1, 8);
  // Outside the clip: nothing, origin and clip unchanged.
  Drawing away;
  away.clip = TRectangle(200, 200, 10, 10);
  EXPECT_FALSE(skin->paint(bar.get(), &away));
  EXPECT_TRUE(away.drawn.empty());
  EXPECT_EQ(away.origin.x, 0);
  expectRect(away.clip, 200, 200, 10, 10);
}

// The slider's fill and thumb from the value while value-driven, then from the recorded position; the zones.
TEST_F(Furniture, SliderThumbFillAndZones) {
  TObjectRef<MrxsUiSlider> skin(new MrxsUiSlider());
  TObjectRef<TBackground> barBg(backgroundOf(12, 8)), fillBg(backgroundOf(12, 8));
  TObjectRef<TImage> thumb(new Sized(20, 20));
  skin->assignProperty(MrxsUiProgressBar::kBar, barBg.get());
  skin->assignProperty(MrxsUiProgressBar::kFill, fillBg.get());
  skin->assignProperty(MrxsUiSlider::kThumb, thumb.get());
  TObjectRef<TSlider> slider(new TSlider(100, 0, 0));
  slider->setBounds(0, 0, 200, 30);
  slider->setComponentUi(skin.get(), true);
  slider->setValue(50);
  ASSERT_TRUE(slider->isValueDriven());
  expectRect(skin->sliderFillRect(slider.get()), 0, 11, 100, 8);
  expectRect(skin->thumbRect(slider.get()), 90, 5, 20, 20);
  EXPECT_FALSE(slider->isValueDriven());
  EXPECT_EQ(slider->getThumbPosition(), 100);
  // Minimum and maximum: the thumb's left edge at the bar's ends.
  struct Case {
    int value, thumbX;
  } ends[] = {{0, 0}, {100, 180}};
  for (const Case& c : ends) {
    slider->setValue(c.value);
    EXPECT_EQ(skin->thumbRect(slider.get()).getX(), c.thumbX) << c.value;
  }
  slider->setValue(50);
  struct Zone {
    int x, y, zone;
  } zones[] = {{100, 15, TSlider::ZONE_THUMB}, {91, 12, TSlider::ZONE_THUMB}, {150, 15, TSlider::ZONE_BAR},
               {150, 2, TSlider::ZONE_INSIDE}, {150, 40, TSlider::ZONE_OUTSIDE}, {-1, 15, TSlider::ZONE_OUTSIDE}};
  for (const Zone& z : zones) EXPECT_EQ(skin->containsPoint(slider.get(), CJepPoint(z.x, z.y)), z.zone) << z.x;
  // A disabled slider still draws the normal bar; the thumb last, at its rectangle.
  slider->setEnabled(false);
  Drawing g;
  EXPECT_TRUE(skin->paint(slider.get(), &g));
  ASSERT_EQ(g.drawn.size(), 3u);
  EXPECT_EQ(g.drawn[0].what, barBg.get());
  EXPECT_EQ(g.drawn[2].what, thumb.get());
  expectRect(g.drawn[2].at, 90, 5, 20, 20);
  // An empty range and a skin without a thumb divide by nothing.
  TObjectRef<TSlider> flat(new TSlider());
  flat->setMaximum(0);
  flat->setBounds(0, 0, 200, 30);
  flat->setValue(0);
  EXPECT_EQ(skin->sliderFillRect(flat.get()).getWidth(), 10);
  TObjectRef<MrxsUiSlider> bare(new MrxsUiSlider());
  bare->assignProperty(MrxsUiProgressBar::kBar, barBg.get());
  bare->assignProperty(MrxsUiProgressBar::kFill, fillBg.get());
  slider->setValue(40);
  EXPECT_EQ(bare->sliderFillRect(slider.get()).getWidth(), 80);
  expectRect(bare->thumbRect(slider.get()), 0, 0, 0, 0);
}

// The default skin's records of the strip, frame, dialog, progress bar and slider, read whole.
TEST_F(Furniture, DefaultSkinRecords) {
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiSoftkeyPane> strip(new MrxsUiSoftkeyPane());
  ASSERT_NE(skin.reader->getComponentUi(0x400003, false, strip.get()), nullptr);
  EXPECT_EQ(strip->height(), 32);
  EXPECT_EQ(static_cast<TMargin*>(strip->getProperty(MrxsUiSoftkeyPane::kCellMargin))->left, 2);
  auto* keys = static_cast<TComponentUi*>(static_cast<IObject*>(strip->getProperty(MrxsUiSoftkeyPane::kButtonSkin)));
  ASSERT_NE(keys, nullptr);
  EXPECT_NE(keys->getProperty(MrxsUiLabel::kFont), nullptr);
  auto* progress =
      static_cast<TComponentUi*>(static_cast<IObject*>(strip->getProperty(MrxsUiSoftkeyPane::kProgressSkin)));
  ASSERT_NE(progress, nullptr);
  EXPECT_EQ(static_cast<TMargin*>(progress->getProperty(MrxsUiProgressBar::kInset))->left, 4);
  EXPECT_NE(progress->getProperty(MrxsUiProgressBar::kFill), nullptr);

  TObjectRef<MrxsUiFrame> frame(new MrxsUiFrame());
  ASSERT_NE(skin.reader->getComponentUi(0x400014, false, frame.get()), nullptr);
  EXPECT_EQ(*static_cast<int*>(frame->getProperty(MrxsUiFrame::kTitleHeight)), 28);
  EXPECT_NE(frame->getProperty(MrxsUiFrame::kTitleBackground), nullptr);
  EXPECT_NE(frame->windowBackground(), nullptr);

  TObjectRef<MrxsUiDialog> dialog(new MrxsUiDialog());
  ASSERT_NE(skin.reader->getComponentUi(0x400015, false, dialog.get()), nullptr);
  EXPECT_NE(dialog->icon(0), nullptr);
  EXPECT_EQ(dialog->icon(1), nullptr);
  EXPECT_EQ(static_cast<TMargin*>(dialog->getProperty(MrxsUiDialog::kBodyMargin))->top, 6);

  // The progress record names the disabled bar second: it lands in 53003, the fill in 53002.
  TObjectRef<MrxsUiProgressBar> bar(new MrxsUiProgressBar());
  ASSERT_NE(skin.reader->getComponentUi(0x400035, false, bar.get()), nullptr);
  auto image = [](TComponentUi* ui, int id) {
    auto* b = dynamic_cast<TBackground*>(static_cast<IObject*>(ui->getProperty(id)));
    return b ? b->getImage() : nullptr;
  };
  ASSERT_NE(image(bar.get(), MrxsUiProgressBar::kDisabledBar), nullptr);
  EXPECT_NE(image(bar.get(), MrxsUiProgressBar::kDisabledBar), image(bar.get(), MrxsUiProgressBar::kFill));
  TObjectRef<MrxsUiSlider> slider(new MrxsUiSlider());
  ASSERT_NE(skin.reader->getComponentUi(0x400036, false, slider.get()), nullptr);
  auto* thumb = dynamic_cast<TImage*>(static_cast<IObject*>(slider->getProperty(MrxsUiSlider::kThumb)));
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->getWidth(), 16);
}

TEST_F(Furniture, MenuSizeAndPlace) {
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiMenu> ui(new MrxsUiMenu());
  ASSERT_NE(skin.reader->getComponentUi(0x400016, false, ui.get()), nullptr);
  // The record read whole, with both list skins nested in it.
  auto* fixed = static_cast<CJepPoint*>(ui->getProperty(MrxsUiMenu::kFixedSize));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(fixed->x, 120);
  EXPECT_EQ(fixed->y, 150);
  EXPECT_NE(ui->getProperty(MrxsUiMenu::kArrow), nullptr);
  for (int id : {MrxsUiMenu::kRootList, MrxsUiMenu::kSubList}) {
    auto* list = dynamic_cast<MrxsUiList*>(static_cast<IObject*>(ui->getProperty(id)));
    ASSERT_NE(list, nullptr) << id;
    EXPECT_GT(*static_cast<int*>(list->getProperty(13025)), 0) << "item height of " << id;
  }
  // A menu 100 wide and 150 high on a 240-wide strip whose top is at 280.
  CJepPoint size(100, 150);
  ui->assignProperty(MrxsUiMenu::kFixedSize, &size);
  start(240, 320, 40);
  TObjectRef<TWindow> window(new TWindow());
  window->setComponentUi(windowSkin.get(), true);
  window->setSoftkeys(TString("Menu"), TString(""), TString(""));
  window->setSoftkeyShown(true);
  stack->push(window.get(), nullptr);
  struct Case {
    int alignment, x;
  } cases[] = {{0, 0}, {1, 140}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.alignment);
    TObjectRef<TMenu> menu(new TMenu());
    menu->setSoftkeyShown(true);
    menu->setSizeLimited(false);
    menu->setAlignment(c.alignment);
    menu->addItem(TString("Open"), 1, true);
    menu->addItem(TString("Save"), 2, true);
    TMenu* sub = menu->getOrCreateSubMenu(0);
    sub->addItem(TString("Recent"), 10, true);
    menu->setComponentUi(ui.get(), true);
    sub->setComponentUi(ui.get(), true);
    menu->open(stack, false);
    ASSERT_EQ(stack->getTopWindow(), menu.get());
    EXPECT_TRUE(menu->layout());
    expectRect(menu->getBounds(), c.x, 130, 100, 150);
    TRectangle list = menu->getList()->getBounds();
    EXPECT_EQ(list.getX(), 2) << "inside the list margin";
    EXPECT_EQ(list.getWidth(), 96);
    // The row with a sub-menu carries the arrow; the other none.
    auto* row0 = static_cast<TContainer*>(menu->getList()->getComponent(0));
    auto* row1 = static_cast<TContainer*>(menu->getList()->getComponent(1));
    EXPECT_EQ(row0->getComponentCount(), 3);
    EXPECT_EQ(row1->getComponentCount(), 2);

    // The sub-menu opens beside the focused row, on the other side: pushed back inside the strip's width on the
    // right, never left of 0 on the left; raised to end at the strip's top but never above its parent.
    menu->setFocusedItemIndex(0);
    TEvent right;
    right.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_RIGHT, 0);
    ASSERT_TRUE(menu->handleKeyEvent(&right));
    ASSERT_EQ(stack->getTopWindow(), sub);
    EXPECT_TRUE(sub->layout());
    TRectangle item = menu->getList()->getComponent(0)->getBounds();
    int expectedX = c.alignment == 0 ? 0 + 100 - 10 : 140 + item.getX() - 100 + 10;
    expectRect(sub->getBounds(), expectedX, 130, 100, 150);
    menu->setBounds(230, 130, 100, 150);
    CJepPoint at = ui->computePosition(sub, 100, 150);
    EXPECT_EQ(at.x, c.alignment == 0 ? 140 : 140 + item.getX());
    menu->setBounds(20, 200, 100, 150);
    at = ui->computePosition(sub, 100, 150);
    EXPECT_EQ(at.x, c.alignment == 0 ? 110 : 0);
    EXPECT_EQ(at.y, 200) << "raised to the strip's top, then back down to the parent's";
    // An item that lost its sub-menu loses its arrow on the next layout.
    menu->setBounds(c.x, 130, 100, 150);
    stack->pop(nullptr, true);
    menu->removeItem(0);
    menu->insertItem(0, TString("Open"), 1, true);
    EXPECT_TRUE(menu->layout());
    EXPECT_EQ(static_cast<TContainer*>(menu->getList()->getComponent(0))->getComponentCount(), 2);
    stack->pop(nullptr, true);
  }
}

// The default skin's records of the page bars, read whole: the title's image-label part, its button pictures and
// margin; the sub-title's band; the menu bar's backgrounds, separator and extra button pictures.
TEST_F(Furniture, BarRecords) {
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  auto imageOf = [](TComponentUi* ui, int id) { return dynamic_cast<TImage*>(static_cast<IObject*>(ui->getProperty(id))); };
  auto backgroundOf = [](TComponentUi* ui, int id) {
    return dynamic_cast<TBackground*>(static_cast<IObject*>(ui->getProperty(id)));
  };
  TObjectRef<MrxsUiTitle> title(new MrxsUiTitle());
  ASSERT_NE(skin.reader->getComponentUi(0x400049, false, title.get()), nullptr);
  ASSERT_NE(imageOf(title.get(), MrxsUiTitle::kButton), nullptr);
  EXPECT_EQ(imageOf(title.get(), MrxsUiTitle::kButton)->getWidth(), 30);
  EXPECT_NE(imageOf(title.get(), MrxsUiTitle::kPressedButton), nullptr);
  EXPECT_EQ(*static_cast<int*>(title->getProperty(MrxsUiTitle::kButtonMargin)), 10);
  EXPECT_NE(title->getProperty(MrxsUiLabel::kFont), nullptr);
  EXPECT_NE(backgroundOf(title.get(), MrxsUiImageLabel::kFocusableBackground), nullptr);

  TObjectRef<MrxsUiSubTitle> sub(new MrxsUiSubTitle());
  ASSERT_NE(skin.reader->getComponentUi(0x400048, false, sub.get()), nullptr);
  ASSERT_NE(backgroundOf(sub.get(), MrxsUiSubTitle::kBackground), nullptr);

  TObjectRef<MrxsUiMenubar> bar(new MrxsUiMenubar());
  ASSERT_NE(skin.reader->getComponentUi(0x40004A, false, bar.get()), nullptr);
  EXPECT_NE(backgroundOf(bar.get(), MrxsUiMenubar::kBackground), nullptr);
  EXPECT_NE(backgroundOf(bar.get(), MrxsUiMenubar::kPressedBackground), nullptr);
  ASSERT_NE(imageOf(bar.get(), MrxsUiMenubar::kSeparator), nullptr);
  EXPECT_EQ(imageOf(bar.get(), MrxsUiMenubar::kSeparator)->getHeight(), 28);
  EXPECT_NE(imageOf(bar.get(), MrxsUiMenubar::kExtraButton), imageOf(bar.get(), MrxsUiMenubar::kPressedExtraButton));
}

// The standard dialog's default record on a 480 x 800 screen: its fixed place, the grid and editor under the title,
// the buttons on their pitch with their cells of the key-hint sheet, the page indicator centred with the title, and
// the default items, of which each dialog gets its own copy.
TEST_F(Furniture, StandardDialogPlacesItsPartsAndFillsThePage) {
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiStandardDialog> ui(new MrxsUiStandardDialog());
  ASSERT_NE(skin.reader->getComponentUi(0x400033, false, ui.get()), nullptr);
  auto* sheet = dynamic_cast<TImage*>(static_cast<IObject*>(ui->getProperty(MrxsUiStandardDialog::kButtonImage)));
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->getWidth(), 60);
  EXPECT_EQ(sheet->getHeight(), 80);
  EXPECT_EQ(static_cast<TColor*>(ui->getProperty(MrxsUiStandardDialog::kGridTextColour))->getValue(), 0x1A1A1Au);
  struct Int {
    int id, value;
  } ints[] = {{MrxsUiStandardDialog::kEditorInset, 10}, {MrxsUiStandardDialog::kEditorHeight, 40},
              {MrxsUiStandardDialog::kCellColumns, 3}, {MrxsUiStandardDialog::kCellRows, 4}};
  for (const Int& c : ints) EXPECT_EQ(*static_cast<int*>(ui->getProperty(c.id)), c.value) << c.id;
  EXPECT_EQ(ui->getProperty(MrxsUiStandardDialog::kTitleMarginAgain), ui->getProperty(MrxsUiFrame::kTitleMargin));
  expectRect(*static_cast<TRectangle*>(ui->getProperty(MrxsUiDialog::kDialogRect)), 20, 180, 440, 360);
  auto itemText = [](TObjectVector* items, int i) {
    auto* item = items ? dynamic_cast<TObjTString*>(items->elementAt(i)) : nullptr;
    return item ? std::string(TString(*item).c_str()) : std::string("(none)");
  };
  TObjectVector* defaults = ui->defaultItems();
  ASSERT_NE(defaults, nullptr);
  ASSERT_EQ(defaults->size(), 36);
  EXPECT_EQ(itemText(defaults, 0), ".");
  EXPECT_EQ(itemText(defaults, 35), ":(");

  start(480, 800, 32);
  TObjectRef<TStandardDialog> dialog(new TStandardDialog(TString("Symbols"), 2));
  dialog->setBounds(0, 0, 240, 200);
  dialog->setComponentUi(ui.get(), true);
  dialog->open(stack, false);
  EXPECT_TRUE(ui->layout(dialog.get()));
  expectRect(dialog->getBounds(), 20, 180, 440, 360);
  // Content pane 428 x 320 under the 28-pixel title, grid margin {4, 6, 4, 4}, editor inset 10, height 40.
  TContainer* pane = dialog->getContentPane();
  expectRect(pane->getBounds(), 6, 34, 428, 320);
  expectRect(pane->findComponentByTag(TStandardDialog::TAG_GRID)->getBounds(), 4, 6, 420, 264);
  expectRect(dialog->getEditor()->getBounds(), 10, 276, 408, 40);
  // The defaults: 36 symbols in 3 pages, a copy of the skin's own list.
  ASSERT_NE(dialog->getItems(), nullptr);
  EXPECT_EQ(dialog->getItems()->size(), 36);
  EXPECT_NE(dialog->getItems(), defaults);
  EXPECT_EQ(dialog->getPageCount(), 3);
  // Title and page indicator centred together in the 440-wide title label.
  auto* titleSkin = static_cast<MrxsUiImageLabel*>(static_cast<IObject*>(ui->getProperty(MrxsUiFrame::kTitleSkin)));
  ASSERT_NE(titleSkin, nullptr);
  ASSERT_NE(titleSkin->font(), nullptr);
  auto* page = static_cast<TLabel*>(dialog->getTitleBar()->findComponentByTag(TStandardDialog::TAG_PAGE_LABEL));
  ASSERT_NE(page, nullptr);
  EXPECT_STREQ(page->getText().c_str(), " (1/3)");
  // (Without the handset's fonts here the widths may be 0; the screen test shows the two side by side.)
  int wt = titleSkin->font()->getStringWidth("Symbols", 7), wp = titleSkin->font()->getStringWidth(" (1/3)", 6);
  expectRect(dialog->getTitleLabel()->getBounds(), (440 - wt - wp) / 2, 0, wt, 28);
  expectRect(page->getBounds(), (440 - wt - wp) / 2 + wt, 0, wp, 28);

  // Buttons on a 134 x 58 pitch with gaps 9 and 6, one delegate for all, each with its cell of the 3 x 4 sheet.
  auto* grid = static_cast<TContainer*>(pane->findComponentByTag(TStandardDialog::TAG_GRID));
  ASSERT_EQ(grid->getComponentCount(), 12);
  auto button = [&](int i) { return static_cast<TImageLabel*>(grid->getComponent(i)); };
  expectRect(button(4)->getBounds(), 143, 64, 134, 58);
  expectRect(button(4)->getImageBounds(), 20, 20, 20, 20);
  expectRect(button(11)->getImageBounds(), 40, 60, 20, 20);
  EXPECT_EQ(button(4)->getImage(true), sheet);
  EXPECT_STREQ(button(4)->getText().c_str(), "@");
  EXPECT_EQ(button(0)->getComponentUi(), button(11)->getComponentUi());
  EXPECT_NE(button(0)->getComponentUi(), nullptr);

  // 15 items, page 2: buttons 0-2 show items 12-14, the others are hidden and empty.
  const char* fifteen[15] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"};
  dialog->setItems(fifteen, 15);
  dialog->setPage(2);
  ui->layout(dialog.get());
  EXPECT_STREQ(page->getText().c_str(), " (2/2)");
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(button(i)->isVisible(), i < 3) << i;
    EXPECT_STREQ(button(i)->getText().c_str(), i < 3 ? fifteen[12 + i] : "") << i;
  }
  // Two dialogs after one setItems: the second still gets the skin's 36 defaults.
  EXPECT_EQ(defaults->size(), 36);
  TObjectRef<TStandardDialog> second(new TStandardDialog(TString("More"), 2));
  second->setComponentUi(ui.get(), true);
  second->open(stack, false);
  ui->layout(second.get());
  ASSERT_NE(second->getItems(), nullptr);
  EXPECT_EQ(second->getItems()->size(), 36);
  EXPECT_EQ(itemText(second->getItems(), 0), ".");

  // The paint clips the dialog's background to its fixed place and gives the clip back.
  struct Backgrounds : Drawing {
    void drawComponentBackground(TBackground* b, const TRectangle& r, IBackgroundAnimationTarget*) override {
      note(b, r);
    }
  } g;
  ui->paint(second.get(), &g);
  ASSERT_FALSE(g.drawn.empty());
  expectRect(g.drawn[0].at, 20, 180, 440, 360);
  expectRect(g.drawn[0].clip, 20, 180, 440, 360);
  expectRect(g.clip, 0, 0, 1000, 1000);
  // ...and dresses the editor with an unshared copy of its delegate carrying the record's editor font, margin and
  // backgrounds, afresh on every paint.
  TObjectRef<MrxsUiTextField> fieldUi(new MrxsUiTextField());
  TTextField* editor = second->getEditor();
  editor->setComponentUi(fieldUi.get(), true);
  ui->paint(second.get(), &g);
  TObjectRef<TComponentUi> held(editor->getComponentUi());
  TComponentUi* dressed = held.get();
  ASSERT_NE(dressed, nullptr);
  EXPECT_NE(dressed, fieldUi.get());
  EXPECT_EQ(fieldUi->getProperty(MrxsUiTextField::kFont), nullptr) << "the shared delegate is left as it was";
  EXPECT_NE(dressed->getProperty(MrxsUiTextField::kFont), nullptr);
  EXPECT_EQ(static_cast<TMargin*>(dressed->getProperty(MrxsUiTextField::kMargin))->left, 6);
  for (int id : {MrxsUiTextField::kNormalBackground, MrxsUiTextField::kFocusedBackground,
                 MrxsUiTextField::kDisabledBackground})
    EXPECT_NE(dressed->getProperty(id), nullptr) << id;
  ui->paint(second.get(), &g);
  EXPECT_NE(editor->getComponentUi(), dressed);
  second->close();

  // A sheet divided into 0 columns and rows is one cell: every button shows the whole sheet.
  TObjectRef<TComponentUi> whole(ui->clone(nullptr));
  int zero = 0;
  whole->assignProperty(MrxsUiStandardDialog::kCellColumns, &zero);
  whole->assignProperty(MrxsUiStandardDialog::kCellRows, &zero);
  dialog->setComponentUi(whole.get(), true);
  whole->layout(dialog.get());
  expectRect(button(0)->getImageBounds(), 0, 0, 60, 80);
  expectRect(button(1)->getImageBounds(), 0, 80, 60, 80);
  dialog->close();
}

// ---- message boxes -----------------------------------------------------------------------------------------------

// The message box's default record on a 480 x 800 screen: its values, the two part skins and three busy frames
// read inline; a two-button box in its default place with the message taking the room the buttons leave.
TEST_F(Furniture, MessageBoxRecordAndItsDefaultPlace) {
  std::vector<unsigned char> file = SkinInMemory::bytesOf(DEFAULT_SKIN);
  SkinInMemory skin;
  ASSERT_TRUE(skin.open(file));
  TObjectRef<MrxsUiMessageBox> ui(new MrxsUiMessageBox());
  ASSERT_NE(skin.reader->getComponentUi(0x400032, false, ui.get()), nullptr);
  struct Int {
    int id, value;
  } ints[] = {{MrxsUiMessageBox::kButtonHeight, 44},   {MrxsUiMessageBox::kTwoButtonWidth, 140},
              {MrxsUiMessageBox::kOneButtonWidth, 160}, {MrxsUiMessageBox::kButtonGap, 20},
              {MrxsUiMessageBox::kBottomReserve, 10},   {MrxsUiMessageBox::kMessageLineHeight, 24},
              {MrxsUiMessageBox::kIndicatorWidth, 300}, {MrxsUiMessageBox::kCheckBoxHeight, 40},
              {MrxsUiMessageBox::kCheckBoxX, 10}};
  for (const Int& c : ints) EXPECT_EQ(*static_cast<int*>(ui->getProperty(c.id)), c.value) << c.id;
  expectRect(*static_cast<TRectangle*>(ui->getProperty(MrxsUiDialog::kDialogRect)), 40, 300, 400, 200);
  EXPECT_EQ(ui->animationImageCount(), 3);
  ASSERT_NE(ui->buttonSkin(), nullptr);
  EXPECT_NE(ui->buttonSkin()->font(), nullptr) << "the button record was read";
  ASSERT_NE(ui->checkBoxSkin(), nullptr);
  EXPECT_NE(ui->checkBoxSkin()->strip(MrxsUiToggleBox::NORMAL), nullptr) << "the check box record was read";
  EXPECT_EQ(ui->getProperty(MrxsUiMessageBox::kButtonSkin) != nullptr, true);
  EXPECT_EQ(ui->getProperty(50018), nullptr);

  start(480, 800, 32);
  TObjectRef<TMessageBox> box(new TMessageBox(2));
  box->setText(TString("Sure?"));
  box->setComponentUi(ui.get(), true);
  box->open(stack, false);
  EXPECT_TRUE(ui->layout(box.get()));
  expectRect(box->getBounds(), 40, 300, 400, 200);
  // Content 388 x 160 under the 28-pixel title inside the 6-pixel body margin; buttons 44 high at its bottom.
  expectRect(box->getContentPane()->getBounds(), 6, 34, 388, 160);
  expectRect(box->getPart(3)->getBounds(), 44, 116, 140, 44);
  expectRect(box->getPart(4)->getBounds(), 204, 116, 140, 44);
  EXPECT_EQ(box->getPart(3)->getComponentUi(), ui->buttonSkin());
  expectRect(box->getPart(1)->getBounds(), 0, 0, 388, 160 - 44 - 10);
  // A busy box fills its animation from the skin once.
  box->setType(6);
  ui->layout(box.get());
  ui->layout(box.get());
  auto* animation = static_cast<TContainer*>(box->getPart(6));
  ASSERT_EQ(animation->getComponentCount(), 3);
  EXPECT_FALSE(animation->getComponent(0)->isVisible());
  EXPECT_FALSE(animation->getComponent(0)->isFocusable());
  // A check box box: the check box strip above the buttons, with the check box skin.
  box->setType(8);
  ui->layout(box.get());
  EXPECT_EQ(box->getPart(7)->getComponentUi(), ui->checkBoxSkin());
  TRectangle check = box->getPart(7)->getBounds();
  EXPECT_EQ(check.getX(), 10);
  EXPECT_EQ(check.getHeight(), 40);
  EXPECT_EQ(check.getY(), 120);
  EXPECT_EQ(box->getPart(3)->getBounds().getY(), 160 - 40 - 44);
  stack->pop(nullptr, true);
}

// The worked values: the message takes the spare height, a box too small grows around its centre, two wide
// buttons are kept inside the content.
TEST_F(Furniture, MessageBoxStretchesGrowsAndFitsItsButtons) {
  start(480, 800, 32);
  struct Case {
    int lineHeight;   // one line of message text
    int box[4];       // the box afterwards
    int message;      // the message's height afterwards
  } cases[] = {{40, {0, 300, 200, 200}, 160}, {220, {0, 270, 200, 260}, 220}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lineHeight);
    TObjectRef<MrxsUiMessageBox> ui(new MrxsUiMessageBox());
    int buttonHeight = 30, reserve = 10, width = 120, gap = 10;
    ui->assignProperty(MrxsUiMessageBox::kButtonHeight, &buttonHeight);
    ui->assignProperty(MrxsUiMessageBox::kBottomReserve, &reserve);
    ui->assignProperty(MrxsUiMessageBox::kTwoButtonWidth, &width);
    ui->assignProperty(MrxsUiMessageBox::kButtonGap, &gap);
    ui->assignProperty(MrxsUiMessageBox::kMessageLineHeight, &c.lineHeight);
    TObjectRef<TMessageBox> box(new TMessageBox(2));
    box->setCentered(false);
    box->setText(TString("M"));
    box->setBounds(0, 300, 200, 200);
    box->setComponentUi(ui.get(), true);
    box->open(stack, false);
    ui->layout(box.get());
    expectRect(box->getBounds(), c.box[0], c.box[1], c.box[2], c.box[3]);
    EXPECT_EQ(box->getPart(1)->getBounds().getHeight(), c.message);
    // Two 120-wide buttons with a gap of 10 in a 200-wide content: both kept inside, 90 wide.
    expectRect(box->getPart(3)->getBounds(), 5, c.box[3] - 30, 90, 30);
    expectRect(box->getPart(4)->getBounds(), 105, c.box[3] - 30, 90, 30);
    stack->pop(nullptr, true);
  }
}
