// The page bars and their skin delegates, without a handset: the menu bar's buttons (add, insert, replace, remove,
// the extra button), its touches over the cells its delegate works out, and its paint; the main title's button
// touches and paint in touch and key mode; the sub-title's background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jep_graphics.h"
#include "mrxs_ui_menubar.h"
#include "mrxs_ui_title.h"
#include "object_ref.h"
#include "sized_image.h"
#include "t_application.h"
#include "t_menubar.h"
#include "t_title.h"
#include "toolkit_events.h"
#include "type_id.h"

namespace {

// The value types the delegates publish their properties with.
class Types : public ::testing::Environment {
 public:
  // Registered through AddGlobalTestEnvironment below, so gtest runs this once before the first
  // test; every assignProperty call in the skin tests comes after it.
  void SetUp() override { initTypeIDs(); }
};
::testing::Environment* const kTypes = ::testing::AddGlobalTestEnvironment(new Types());

// A component that notes its component events as "code" or "code:parameter" (parameter when not 0).
template <class Base>
class Noting : public Base {
 public:
  std::vector<std::string> seen;
  // Records the event and returns false without calling Base::fireComponentEvent, so the base
  // class's own handling of component events never runs for these test components.
  bool fireComponentEvent(TEvent* e) override {
    std::string s = std::to_string(e->getComponentEventType());
    // A parameter of 0 leaves the bare code: cell 1 released is noted as "32:1", cell 0 released
    // as just "32".
    if (e->getComponentEventParam() != 0) s += ":" + std::to_string(e->getComponentEventParam());
    seen.push_back(s);
    return false;
  }
  // Joins the notes with single spaces and empties the list, so each check sees only the events
  // since the previous take; with nothing noted it returns an empty string.
  std::string take() {
    std::string all;
    for (const std::string& s : seen) all += (all.empty() ? "" : " ") + s;
    seen.clear();
    return all;
  }
};

// Draws nothing; notes every image drawn (with its size, at its place on the screen) and every background.
class Recording : public CJepGraphics {
 public:
  std::vector<std::string> images;
  std::vector<std::string> backgrounds;
  // The clip is kept on the screen and read and set in the moved coordinates.
  void translate(const CJepPoint& by) override { origin = CJepPoint(origin.x + by.x, origin.y + by.y); }
  CJepPoint getTranslation() override { return origin; }
  // Turns the stored screen clip back into moved coordinates: with the origin at (0, 300) a stored
  // clip at (0, 300) reads as (0, 0); setClip adds the origin the same way, so a set followed by a
  // get gives back the same rectangle.
  TRectangle getClip() override {
    return TRectangle(clip.getX() - origin.x, clip.getY() - origin.y, clip.getWidth(), clip.getHeight());
  }
  void setClip(const TRectangle& r) override {
    clip = TRectangle(r.getX() + origin.x, r.getY() + origin.y, r.getWidth(), r.getHeight());
  }
  // The noted place is the point plus the current translation: a 10 x 10 image drawn at (25, 15)
  // under an origin of (0, 300) is noted as "10x10@25,315", the form the skin cases below are
  // written in.
  void drawImage(const CJepPoint& at, TImage* image, IBackgroundAnimationTarget*, int) override {
    CJepPoint t = getTranslation();
    images.push_back(std::to_string(image->getWidth()) + "x" + std::to_string(image->getHeight()) + "@" +
                     std::to_string(at.x + t.x) + "," + std::to_string(at.y + t.y));
  }
  void drawImageRegion(const CJepPoint&, TImage*, const TRectangle&, int, bool) override {}
  // Notes the background's image width (0 when it has none), then the rectangle's screen x and its
  // width, as in "8@192,48"; the rectangle's y and height are not noted.
  void drawBackground(TBackground* b, const TRectangle& r) override {
    CJepPoint t = getTranslation();
    backgrounds.push_back(std::to_string(b->getImage() ? b->getImage()->getWidth() : 0) + "@" +
                          std::to_string(r.getX() + t.x) + "," + std::to_string(r.getWidth()));
  }
  void drawComponentBackground(TBackground*, const TRectangle&, IBackgroundAnimationTarget*) override {}
  void drawString(const CJepPoint&, const char*, int) override {}
  // Starts 1000 x 1000 at the screen's corner, wider than any bar here, so nothing is clipped
  // unless the painted code sets a clip itself.
  TRectangle clip = TRectangle(0, 0, 1000, 1000);
  CJepPoint origin;
};

// Returns a bare pointer to an image that has only a size; every caller here places it straight
// into a TObjectRef.
TImage* sized(int w, int h) { return new SizedImage(w, h); }

TBackground* backgroundOf(TImage* image) {
  auto* b = new TBackground();
  // TMargin() gives the default margin; the recorder reads back only the image's width.
  b->setImage(image, TMargin());
  return b;
}

// A menu bar of `buttons` buttons (normal images 10 + i wide, selected ones 20 + i) on a bar at (0, 300).
TObjectRef<Noting<TMenubar>> bar(int width, int buttons, bool extra) {
  // The bar sits at y 300 so the noted screen places show the translation; the widths 10 + i and
  // 20 + i tell from a paint record which button was drawn and whether its normal or selected
  // image was used.
  TObjectRef<Noting<TMenubar>> b(new Noting<TMenubar>());
  b->setBounds(0, 300, width, 40);
  for (int i = 0; i < buttons; ++i) {
    TObjectRef<TImage> normal(sized(10 + i, 10)), selected(sized(20 + i, 10));
    b->addButton(normal.get(), selected.get());
  }
  // Set after the buttons are added; with five buttons and the extra button only four are shown,
  // as the first test checks.
  b->setExtraButton(extra);
  // Each bar gets its own delegate here; the skin test swaps in a shared one afterwards.
  TObjectRef<MrxsUiMenubar> ui(new MrxsUiMenubar());
  b->setComponentUi(ui.get(), true);
  return b;
}

// The normal images' widths of the shown buttons, "-" for none.
std::string widths(TMenubar* b) {
  std::string s;
  // Walks only the counted buttons, so entries stored beyond the count never show; a counted
  // button with no normal image prints "-", e.g. addButton(nullptr, b) alone gives "-".
  for (int i = 0; i < b->getButtonCount(); ++i) {
    TImage* n = b->getButtonImage(i, false);
    s += (s.empty() ? "" : " ") + (n ? std::to_string(n->getWidth()) : std::string("-"));
  }
  return s;
}

}  // namespace

TEST(Menubar, ButtonsAddedInsertedReplacedAndRemoved) {
  TObjectRef<TImage> a(sized(1, 1)), b(sized(2, 1)), c(sized(3, 1)), d(sized(4, 1)), e(sized(5, 1)), f(sized(6, 1));
  struct Case {
    const char* what;
    // Captureless lambdas convert to this plain function pointer, so the images reach them through
    // the array argument rather than by capture.
    void (*act)(TMenubar*, TImage* const*);
    const char* shown;
  };
  TImage* const images[] = {a.get(), b.get(), c.get(), d.get(), e.get(), f.get()};
  const Case cases[] = {
      {"a sixth add is ignored",
       [](TMenubar* m, TImage* const* i) { for (int k = 0; k < 6; ++k) m->addButton(i[k], nullptr); }, "1 2 3 4 5"},
      {"a pair of nulls adds nothing",
       [](TMenubar* m, TImage* const* i) { m->addButton(nullptr, nullptr); m->addButton(nullptr, i[1]); }, "-"},
      {"insert at 3 on two buttons appends as button 2",
       [](TMenubar* m, TImage* const* i) { m->addButton(i[0], nullptr); m->addButton(i[1], nullptr);
                                           m->insertButton(3, i[2], nullptr); }, "1 2 3"},
      {"insert below the count moves the later buttons up",
       [](TMenubar* m, TImage* const* i) { m->addButton(i[0], nullptr); m->addButton(i[1], nullptr);
                                           m->insertButton(0, i[2], nullptr); }, "3 1 2"},
      {"insert outside 0-4 or with two nulls is ignored",
       [](TMenubar* m, TImage* const* i) { m->addButton(i[0], nullptr); m->insertButton(5, i[1], nullptr);
                                           m->insertButton(-1, i[1], nullptr);
                                           m->insertButton(0, nullptr, nullptr); }, "1"},
      {"remove 4 on two buttons removes button 1; 5 and -1 do nothing",
       [](TMenubar* m, TImage* const* i) { m->addButton(i[0], nullptr); m->addButton(i[1], nullptr);
                                           m->removeButton(5); m->removeButton(-1); m->removeButton(4); }, "1"},
      {"remove in the middle moves the later buttons down",
       [](TMenubar* m, TImage* const* i) { for (int k = 0; k < 3; ++k) m->addButton(i[k], nullptr);
                                           m->removeButton(0); }, "2 3"},
      {"an image set beyond the count is overwritten by the add that later takes its entry",
       [](TMenubar* m, TImage* const* i) { m->setButtonImage(1, i[5], false); m->addButton(i[0], nullptr);
                                           m->addButton(i[1], nullptr); }, "1 2"},
      {"five buttons and the extra button show four",
       [](TMenubar* m, TImage* const* i) { for (int k = 0; k < 5; ++k) m->addButton(i[k], nullptr);
                                           m->setExtraButton(true); }, "1 2 3 4"},
      {"remove all", [](TMenubar* m, TImage* const* i) { m->addButton(i[0], i[1]); m->removeAllButtons(); }, ""},
  };
  // A fresh bar per row keeps one row's buttons out of the next; no delegate is set, so only the
  // bar's own button list is exercised.
  for (const Case& k : cases) {
    TObjectRef<TMenubar> m(new TMenubar());
    k.act(m.get(), images);
    EXPECT_EQ(widths(m.get()), k.shown) << k.what;
  }
  // Index 3 is stored although the bar has no buttons and reads back as set; index 5 lies past the
  // five entries and gives null.
  TObjectRef<TMenubar> m(new TMenubar());
  m->setButtonImage(3, f.get(), true);
  EXPECT_EQ(m->getButtonImage(3, true), f.get()) << "entries beyond the count are returned as stored";
  EXPECT_EQ(m->getButtonImage(5, true), nullptr);
  EXPECT_TRUE(m->isFocusable());
}

// Each row feeds touches at y 20 and reads the notes: 9 for a press, 10 for each move or release,
// and between them 32:i when button i is released on its own cell, 33:i for the extra button.
// Cells split the width evenly: 240 / 4 = 60, so x 70 is cell 1; five buttons with the extra show
// four buttons plus the extra, five cells of 48, and x 200 falls in cell 4.
TEST(Menubar, TouchesOverTheCells) {
  struct Step {
    int type, x;
  };
  struct Case {
    const char* what;
    int width, buttons;
    bool extra;
    std::vector<Step> steps;
    const char* events;
  };
  const int D = TEvent::TOUCH_DOWN, M = TEvent::TOUCH_MOVED, U = TEvent::TOUCH_UP;
  // A 241-wide bar with three buttons has cells of 80 over x 0-239, leaving x 240 outside; a
  // single button takes only the right half, 120-239, so x 60 hits nothing and x 180 gives cell
  // 0's bare 32; a second press at 130 while cell 0 is held still ends in cell 0's 32.
  const Case cases[] = {
      {"press and release on cell 1", 240, 4, false, {{D, 70}, {U, 70}}, "9 32:1 10"},
      {"press on 1, moves and release over 2", 240, 4, false, {{D, 70}, {M, 130}, {M, 140}, {U, 140}}, "9 10 10 10"},
      {"five buttons and the extra one: the fifth cell is the extra button", 240, 5, true, {{D, 200}, {U, 200}},
       "9 33:4 10"},
      {"three buttons and the extra one: cell 3", 240, 3, true, {{D, 200}, {U, 200}}, "9 33:3 10"},
      {"the last column of a 241-pixel bar is no cell", 241, 3, false, {{D, 240}, {U, 240}}, "9 10"},
      {"one button: the left half is no cell", 240, 1, false, {{D, 60}, {U, 60}, {D, 180}, {U, 180}},
       "9 10 9 32 10"},
      {"a press while a cell is held keeps the first", 240, 4, false, {{D, 10}, {D, 130}, {U, 10}}, "9 9 32 10"},
  };
  for (const Case& k : cases) {
    auto b = bar(k.width, k.buttons, k.extra);
    for (const Step& s : k.steps) {
      // Every step is expected to be taken, even one over no cell or a move off the held cell.
      TEvent e = touch(s.type, s.x, 20);
      EXPECT_TRUE(b->handleTouchEvent(&e)) << k.what;
    }
    std::string got = b->take();
    // "9 32 10": parameter 0 of cell 0 is not written.
    EXPECT_EQ(got, k.events) << k.what;
  }
  // Losing the focus while a cell is held forgets it: the release is only 10.
  auto b = bar(240, 4, false);
  TEvent down = touch(D, 70, 20), up = touch(U, 70, 20);
  b->handleTouchEvent(&down);
  // x 70 lies in the second 60-pixel cell.
  EXPECT_EQ(b->getPressedIndex(), 1);
  b->setFocused(false);
  EXPECT_EQ(b->getPressedIndex(), -1);
  b->handleTouchEvent(&up);
  EXPECT_EQ(b->take(), "9 10");
  // A disabled bar takes no touch.
  b->setEnabled(false);
  EXPECT_FALSE(b->handleTouchEvent(&down));
}

// One delegate holding separator, extra-button and pressed-background pictures is shared by every
// bar in the cases; each case paints through the recorder and compares the noted screen places.
TEST(MenubarSkin, CellsSeparatorsPressedCellAndExtraButton) {
  TObjectRef<MrxsUiMenubar> shared(new MrxsUiMenubar());
  TObjectRef<TImage> separator(sized(2, 28)), extra(sized(24, 24)), pressedExtra(sized(26, 24)), cell(sized(8, 8));
  TObjectRef<TBackground> pressedBackground(backgroundOf(cell.get()));
  ASSERT_TRUE(shared->assignProperty(MrxsUiMenubar::kSeparator, separator.get()));
  ASSERT_TRUE(shared->assignProperty(MrxsUiMenubar::kExtraButton, extra.get()));
  ASSERT_TRUE(shared->assignProperty(MrxsUiMenubar::kPressedExtraButton, pressedExtra.get()));
  ASSERT_TRUE(shared->assignProperty(MrxsUiMenubar::kPressedBackground, pressedBackground.get()));
  struct Case {
    const char* what;
    int width, buttons;
    bool extra;
    int pressAt;  // -1: nothing pressed
    const char* images;
    const char* backgrounds;
  };
  // Places follow from centring in each cell: a 2 x 28 separator on the 60 boundary starts at 59
  // and at y 300 + (40 - 28) / 2 = 306; the 11-wide image of cell 1 (60-120) starts at 60 + (60 -
  // 11) / 2 = 84, at y 315; one button alone has the 120-240 cell, so its image starts at 175; the
  // 24-wide extra image in the 192-240 cell starts at 204.
  const Case cases[] = {
      {"four buttons: cells of 60, separators on 60, 120 and 180", 240, 4, false, -1,
       "2x28@59,306 2x28@119,306 2x28@179,306 10x10@25,315 11x10@84,315 12x10@144,315 13x10@203,315", ""},
      {"four buttons and the extra one: five cells of 48", 240, 4, true, -1,
       "2x28@47,306 2x28@95,306 2x28@143,306 2x28@191,306 10x10@19,315 11x10@66,315 12x10@114,315 13x10@161,315 "
       "24x24@204,308", ""},
      {"one button: the right half, one separator in the middle", 240, 1, false, -1, "2x28@119,306 10x10@175,315", ""},
      {"five buttons and the extra one pressed: buttons 0-3 and the pressed extra image", 240, 5, true, 220,
       "2x28@47,306 2x28@95,306 2x28@143,306 2x28@191,306 10x10@19,315 11x10@66,315 12x10@114,315 13x10@161,315 "
       "26x24@203,308", "8@192,48"},
      {"a pressed button shows its selected image over the pressed cell", 240, 2, false, 130,
       "2x28@119,306 10x10@55,315 21x10@169,315", "8@120,120"},
  };
  for (const Case& k : cases) {
    auto b = bar(k.width, k.buttons, k.extra);
    b->setComponentUi(shared.get(), true);
    // The press is left held so the paint shows the pressed cell: x 130 on two 120-wide cells
    // holds cell 1, noted as background "8@120,120", with the 21-wide selected image at 120 + (120
    // - 21) / 2 = 169; x 220 holds the extra button's 192-240 cell, whose 26-wide pressed image
    // starts at 203.
    if (k.pressAt >= 0) {
      TEvent down = touch(TEvent::TOUCH_DOWN, k.pressAt, 20);
      b->handleTouchEvent(&down);
    }
    Recording g;
    EXPECT_TRUE(b->paint(&g)) << k.what;
    std::string images, backgrounds;
    for (const std::string& s : g.images) images += (images.empty() ? "" : " ") + s;
    for (const std::string& s : g.backgrounds) backgrounds += (backgrounds.empty() ? "" : " ") + s;
    // Order counts in the expectations: every separator is noted before the button images, and the
    // extra button's image comes last.
    EXPECT_EQ(images, k.images) << k.what;
    EXPECT_EQ(backgrounds, k.backgrounds) << k.what;
    EXPECT_EQ(g.getTranslation().x, 0) << "the origin goes back";
  }
  // Two bars of different widths sharing the delegate each get their own cells.
  auto wide = bar(300, 3, false), narrow = bar(90, 3, false);
  wide->setComponentUi(shared.get(), true);
  narrow->setComponentUi(shared.get(), true);
  Recording g;
  // The wide bar is painted last, yet the narrow one still answers from its own 30-pixel cells: x
  // 80 / 30 is cell 2 there, while in the wide bar's 100-pixel cells x 80 is cell 0.
  wide->paint(&g);
  TEvent at = touch(TEvent::TOUCH_DOWN, 80, 20);
  EXPECT_EQ(narrow->hitTest(&at), 2);
  EXPECT_EQ(wide->hitTest(&at), 0);
}

// Each title gets its own delegate from getUnshared, so the button pictures assigned for one title
// do not reach the plain title's.
TEST(Title, ButtonTouchesAndPaint) {
  TObjectRef<MrxsUiTitle> ui(new MrxsUiTitle());
  TObjectRef<TImage> button(sized(30, 20)), pressed(sized(32, 20));
  auto title = [&](bool withButton) {
    TObjectRef<Noting<TTitle>> t(new Noting<TTitle>());
    t->setBounds(0, 0, 200, 40);
    TObjectRef<TComponentUi> own(ui->getUnshared(true));
    if (withButton) {
      own->assignProperty(MrxsUiTitle::kButton, button.get());
      own->assignProperty(MrxsUiTitle::kPressedButton, pressed.get());
    }
    t->setComponentUi(own.get(), true);
    return t;
  };
  auto t = title(true);
  EXPECT_TRUE(t->isFocusable());
  struct Case {
    int type, x, y;
    bool taken;
    const char* events;
    bool pressedAfter;
  };
  const int D = TEvent::TOUCH_DOWN, M = TEvent::TOUCH_MOVED, U = TEvent::TOUCH_UP;
  // The button is drawn at (160, 10); touches count in (155, 5, 40, 30).
  const Case cases[] = {
      {D, 156, 6, true, "9", true},   {M, 190, 30, false, "", true}, {U, 194, 34, true, "32 9", false},
      {U, 170, 20, true, "9", false}, {D, 154, 20, false, "10", false}, {D, 170, 20, true, "9", true},
      {M, 100, 20, false, "10", false},
  };
  // Rows run in order on one title over the area x 155-194, y 5-34: a press inside holds the
  // button; a move inside keeps it without being taken; a release inside gives 32 then 9; a
  // release with nothing held gives only 9; a press at x 154 is outside and gives 10; a move out
  // to x 100 drops the hold with 10.
  for (const Case& k : cases) {
    TEvent e = touch(k.type, k.x, k.y);
    EXPECT_EQ(t->handleTouchEvent(&e), k.taken) << k.type << " " << k.x;
    EXPECT_EQ(t->take(), k.events) << k.type << " " << k.x;
    EXPECT_EQ(t->isButtonPressed(), k.pressedAfter) << k.type << " " << k.x;
  }
  // A title whose skin has no button image answers every touch with 10, untaken.
  auto plain = title(false);
  // Presses, moves and releases alike: with no button image there is no touch area at all.
  for (int type : {D, M, U}) {
    TEvent e = touch(type, 170, 20);
    EXPECT_FALSE(plain->handleTouchEvent(&e));
    EXPECT_EQ(plain->take(), "10");
  }

  // Painted at (160, 10) in touch mode, pressed with the pressed image; never in key mode.
  bool touchMode = TApplication::isTouchMode();
  TApplication::setTouchMode(true);
  Recording g;
  t->paint(&g);
  TEvent down = touch(D, 170, 20);
  t->handleTouchEvent(&down);
  t->paint(&g);
  TApplication::setTouchMode(false);
  t->paint(&g);
  plain->paint(&g);
  TApplication::setTouchMode(touchMode);
  // Four paints give two images: the normal one at 160, then while pressed the 32-wide image at
  // 158, so its right edge stays at 190 like the 30-wide one's; the key-mode paint and the plain
  // title add none.
  EXPECT_EQ(g.images, (std::vector<std::string>{"30x20@160,10", "32x20@158,10"}));
  EXPECT_EQ(t->getAlignment(), 18) << "text and image centred";
}

// The delegate answers the skin's background until the sub-title has a normal background of its
// own with bg.shows true; a clone of the delegate still holds the skin's background.
TEST(SubTitle, SkinBackgroundWhenItHasNoneOfItsOwn) {
  TObjectRef<MrxsUiSubTitle> ui(new MrxsUiSubTitle());
  TObjectRef<TImage> picture(sized(8, 8)), ownPicture(sized(9, 9));
  TObjectRef<TBackground> skin(backgroundOf(picture.get())), own(backgroundOf(ownPicture.get()));
  skin->setType(2);
  own->setType(2);
  ASSERT_TRUE(ui->assignProperty(MrxsUiSubTitle::kBackground, skin.get()));
  TObjectRef<TSubTitle> sub(new TSubTitle());
  sub->setComponentUi(ui.get(), true);
  EXPECT_EQ(ui->getBackground(sub.get()), skin.get());
  sub->putText("bg.shows", TString("false"));
  EXPECT_EQ(ui->getBackground(sub.get()), skin.get()) << "still the skin's with bg.shows false";
  sub->putText("bg.shows", TString("true"));
  // bg.shows is back to true before the sub-title's own normal background is set, and from then on
  // the delegate answers the sub-title's own.
  sub->setBackground(own.get(), TComponent::BG_NORMAL);
  EXPECT_EQ(ui->getBackground(sub.get()), own.get());
  EXPECT_TRUE(sub->isKindOf(TContainer::staticClass()));
  TObjectRef<TComponentUi> copy(ui->clone(nullptr));
  EXPECT_EQ(copy->getProperty(MrxsUiSubTitle::kBackground), skin.get());
}
