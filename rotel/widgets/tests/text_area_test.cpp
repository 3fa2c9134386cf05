// The text area (keys by lines in editable and read-only areas, held keys, the caret kept in view, the scroll bar,
// touches on it, drag selection, the byte limit) and the search field's submit button (SELECT and taps on the zone
// its skin names), on a fresh handset per test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "class_table.h"
#include "component_ui.h"
#include "handset_testkit.h"
#include "jep_graphics.h"
#include "main_window.h"
#include "object_ref.h"
#include "platform_pump.h"
#include "t_application.h"
#include "t_font.h"
#include "t_scroll_bar.h"
#include "t_search_field.h"
#include "t_text_area.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "toolkit_events.h"
#include "type_id.h"

namespace {

// Component events 1, 8, 36 and 64 as "code".
class Log : public TNotificationHandler {
 public:
  std::vector<int> seen;
  // Appends the component event type of each mapped event in arrival order and returns false.
  bool note(TEvent* e) {
    seen.push_back(e->getComponentEventType());
    return false;
  }
  const TEventMapEntry* getEventMap() override {
    using H = bool (TNotificationHandler::*)(TEvent*);
    // The last field of each entry is the component event type routed to note; the all-null row
    // ends the table.
    static const TEventMapEntry map[] = {{static_cast<H>(&Log::note), -1, 0, 1},
                                         {static_cast<H>(&Log::note), -1, 0, 8},
                                         {static_cast<H>(&Log::note), -1, 0, 36},
                                         {static_cast<H>(&Log::note), -1, 0, 64},
                                         {nullptr, 0, 0, 0}};
    return map;
  }
  // Tallies the recorded entries equal to code, so seen {36, 8, 36} gives count(36) == 2.
  int count(int code) const {
    int n = 0;
    for (int c : seen) n += c == code;
    return n;
  }
};

// A search-field skin that names its right 40 pixels the button zone.
class ButtonZoneUi : public TComponentUi {
 public:
  // Points outside the component's own width and height answer -1; inside, the right 40 pixels are
  // the button. For the 200-pixel search field, x = 190 gives HIT_BUTTON (190 >= 160) and x = 20
  // gives 0.
  int containsPoint(TComponent* c, const CJepPoint& p) override {
    TRectangle b = c->getBounds();
    if (p.x < 0 || p.y < 0 || p.x >= b.getWidth() || p.y >= b.getHeight()) return -1;
    return p.x >= b.getWidth() - 40 ? TSearchField::HIT_BUTTON : 0;
  }
};

// A scroll-bar skin that answers one part for every point.
class PartUi : public TComponentUi {
 public:
  explicit PartUi(int part) : m_part(part) {}
  // Ignores the point, so every touch the bar tests lands on the one part given at construction.
  int containsPoint(TComponent*, const CJepPoint&) override { return m_part; }

 private:
  int m_part;
};

// Fixed 240 by 320 bounds and clip; setClip is ignored, so the clip never changes.
class Screen : public CJepGraphics {
 public:
  TRectangle getBounds(int) override { return TRectangle(0, 0, 240, 320); }
  TRectangle getClip() override { return TRectangle(0, 0, 240, 320); }
  void setClip(const TRectangle&) override {}
};

class Quiet : public TApplication {
 public:
  void terminate() override {}
};

// Line height in pixels: the 40-pixel view holds two lines, and five lines span 100.
constexpr int kLine = 20;

class TextArea : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    ASSERT_NE(TKNL_coreInit(GetModuleHandleW(nullptr)), 0);
    setMainWindowHandle(hs_test::plainWindow(u"area-main", u"main"));
    initTypeIDs();
    CJepGraphics::setGraphics(new Screen(), 0);
    app = new Quiet();
    app->addRef();
    // Keys drive the widgets by default; tests that need touches switch touch mode on themselves.
    TApplication::setTouchMode(false);
    window = new TWindow();
    window->setBounds(0, 0, 240, 320);
    window->getContentPane()->setBounds(0, 0, 240, 320);
    // The window forwards its component events to log, which is how the tests observe them.
    window->setNotificationHandler(&log);
    area = new TTextArea();
    area->setBounds(10, 10, 200, 40);
    area->setFocusable(true);
    font = new TFont("DEFAULT", FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN);
    TTextModel* model = area->getTextModel();
    model->setFont(font.get());
    model->setBounds(TRectangle(10, 10, 200, 2 * kLine));
    // Line height 20 with a gap of 0 makes each line exactly kLine pixels, which every expected
    // scroll offset below relies on.
    area->setLineHeight(kLine, true);
    area->setLineGap(0, true);
    search = new TSearchField();
    search->setBounds(10, 100, 200, 30);
    search->setFocusable(true);
    window->add(area);
    window->add(search);
    app->getWindowStack(0)->push(window, nullptr);
    // Index 0 is the area, the first component added.
    window->getContentPane()->setFocusedIndex(0);
    // Drops anything the setup raised, so each test counts only its own events.
    log.seen.clear();
  }
  void TearDown() override {
    // Detaches the fixture's log from the window before the application is released.
    window->setNotificationHandler(nullptr);
    // Releases the font reference before graphics and type IDs are torn down.
    font = nullptr;
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::setGraphics(nullptr, 0);
    TApplication::setTouchMode(true);
    finalizeTypeIDs();
    setMainWindowHandle(nullptr);
  }
  // Builds a key event with the testkit's key helper and returns whether the component handled it.
  bool send(TComponent* c, int kind, int value) {
    TEvent e = key(kind, static_cast<JepKeyValue>(value));
    return c->handleKeyEvent(&e);
  }
  bool touchAt(TComponent* c, int kind, int x, int y) {
    TEvent e = touch(kind, x, y);
    return c->handleTouchEvent(&e);
  }
  // Five lines of text: "l0" to "l4", 100 pixels high in a 40-pixel view.
  void fiveLines() { area->setText("l0\nl1\nl2\nl3\nl4"); }

  Quiet* app = nullptr;
  TWindow* window = nullptr;
  TTextArea* area = nullptr;
  TSearchField* search = nullptr;
  TObjectRef<TFont> font;
  Log log;
};

}  // namespace

TEST_F(TextArea, ReadOnlyAreaScrollsByLinesAndJumpsOnAHeldKey) {
  area->setReadOnly(true);
  // The deepest scroll offset: 100 pixels of text minus the 40-pixel view is 60.
  const int bottom = 5 * kLine - 2 * kLine;
  struct Step {
    const char* what;
    int kind, key;
    bool handled;
    int offset;
  };
  // Steps run in order and state carries over. A release scrolls only after its own press, and a
  // repeat jumps to the end and swallows the release that follows it.
  const Step steps[] = {
      {"UP at the top is not handled", TEvent::KEY_PRESSED, JEP_KEY_UP, false, 0},
      {"DOWN press marks the key", TEvent::KEY_PRESSED, JEP_KEY_DOWN, true, 0},
      {"its release scrolls one line", TEvent::KEY_RELEASED, JEP_KEY_DOWN, true, kLine},
      {"a release without a press is not handled", TEvent::KEY_RELEASED, JEP_KEY_DOWN, false, kLine},
      {"DOWN held", TEvent::KEY_PRESSED, JEP_KEY_DOWN, true, kLine},
      {"the repeat jumps to the bottom", TEvent::KEY_REPEATED, JEP_KEY_DOWN, true, bottom},
      {"the release after it is swallowed", TEvent::KEY_RELEASED, JEP_KEY_DOWN, true, bottom},
      {"DOWN at the bottom is not handled", TEvent::KEY_PRESSED, JEP_KEY_DOWN, false, bottom},
      {"UP press", TEvent::KEY_PRESSED, JEP_KEY_UP, true, bottom},
      {"UP release scrolls back a line", TEvent::KEY_RELEASED, JEP_KEY_UP, true, bottom - kLine},
  };
  fiveLines();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(send(area, s.kind, s.key), s.handled);
    EXPECT_EQ(area->getScrollY(), s.offset);
    // The bar's value follows the area's scroll offset at every step.
    EXPECT_EQ(area->getScrollBar()->getValue(), s.offset);
  }
  // Scrolling by keys raises none of the logged events.
  EXPECT_TRUE(log.seen.empty());
  // A text that fits: UP and DOWN are not handled; any other key raises event 36.
  area->setText("one line");
  area->setScrollY(0);
  EXPECT_FALSE(send(area, TEvent::KEY_PRESSED, JEP_KEY_DOWN));
  EXPECT_FALSE(send(area, TEvent::KEY_PRESSED, JEP_KEY_UP));
  // With nothing to scroll, a digit press raises event 36.
  send(area, TEvent::KEY_PRESSED, '5');
  EXPECT_EQ(log.seen, std::vector<int>({36}));
}

TEST_F(TextArea, EditableAreaMovesTheCaretOnTheReleaseAndKeepsItInView) {
  fiveLines();
  area->setCursorPosition(0);
  area->setFocused(true);
  struct Step {
    const char* what;
    int kind, key;
    bool handled;
    int line, offset;
  };
  const Step steps[] = {
      {"UP on the first line is not handled", TEvent::KEY_PRESSED, JEP_KEY_UP, false, 0, 0},
      {"DOWN press does not move the caret", TEvent::KEY_PRESSED, JEP_KEY_DOWN, true, 0, 0},
      {"the release moves it", TEvent::KEY_RELEASED, JEP_KEY_DOWN, true, 1, 0},
      {"DOWN again", TEvent::KEY_PRESSED, JEP_KEY_DOWN, true, 1, 0},
      {"the next line scrolls into view", TEvent::KEY_RELEASED, JEP_KEY_DOWN, true, 2, kLine},
      {"DOWN held", TEvent::KEY_PRESSED, JEP_KEY_DOWN, true, 2, kLine},
      {"the repeat jumps to the last line", TEvent::KEY_REPEATED, JEP_KEY_DOWN, true, 4, 3 * kLine},
      {"its release is swallowed", TEvent::KEY_RELEASED, JEP_KEY_DOWN, true, 4, 3 * kLine},
      {"DOWN on the last line is not handled", TEvent::KEY_PRESSED, JEP_KEY_DOWN, false, 4, 3 * kLine},
      {"nor its release", TEvent::KEY_RELEASED, JEP_KEY_DOWN, false, 4, 3 * kLine},
      {"UP press", TEvent::KEY_PRESSED, JEP_KEY_UP, true, 4, 3 * kLine},
      {"UP release moves up, still in view", TEvent::KEY_RELEASED, JEP_KEY_UP, true, 3, 3 * kLine},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(send(area, s.kind, s.key), s.handled);
    EXPECT_EQ(area->getCursorLine(), s.line);
    EXPECT_EQ(area->getScrollY(), s.offset);
  }
  EXPECT_TRUE(area->isScrollBarVisible());
  // The maximum is the full text height and the extent is the view height.
  EXPECT_EQ(area->getScrollBar()->getMaximum(), 5 * kLine);
  EXPECT_EQ(area->getScrollBar()->getExtent(), 2 * kLine);
  // A text that becomes short enough to fit scrolls to the top and hides the bar.
  area->setText("short");
  area->ensureCaretVisible();
  EXPECT_EQ(area->getScrollY(), 0);
  EXPECT_FALSE(area->isScrollBarVisible());
  EXPECT_EQ(area->getScrollBar()->getMaximum(), 0);
  // Moving by direction: 2 up, 3 down; false past the ends.
  fiveLines();
  area->setCursorPosition(0);
  EXPECT_FALSE(area->moveCursor(2));
  EXPECT_TRUE(area->moveCursor(3));
  EXPECT_EQ(area->getCursorLine(), 1);
  EXPECT_FALSE(area->moveCursorToLine(5));
  EXPECT_FALSE(area->moveCursorToLine(-1));
}

TEST_F(TextArea, ScrollBarTouchesDragSelectionAndTheByteLimit) {
  EXPECT_EQ(area->getMaxLength(), 1024);
  area->setText(std::string(1500, 'x').c_str());
  // The default limit of 1024 cuts the 1500-character text.
  EXPECT_EQ(area->getText().length(), 1024);
  // The bar, shown at the right edge, takes a touch on its lower end and scrolls by its step.
  fiveLines();
  area->setFocused(true);
  area->setCursorPosition(0);
  area->ensureCaretVisible();
  TScrollBar* bar = area->getScrollBar();
  // The bar spans x 190 to 200 inside the 200-pixel area, so (195, 39) lands on it.
  bar->setBounds(190, 0, 10, 40);
  bar->setStep(kLine);
  bar->setComponentUi(new PartUi(TScrollBar::PART_STEP_FORWARD), true);
  ASSERT_TRUE(area->isScrollBarVisible());
  int before = area->getScrollY();
  // The step-forward part moves the offset by one step of 20 and starts a bar drag.
  touchAt(area, TEvent::TOUCH_DOWN, 195, 39);
  EXPECT_TRUE(area->isScrollBarDragged());
  EXPECT_GT(area->getScrollY(), before);
  EXPECT_EQ(area->getScrollY(), bar->getValue());
  // The release at (50, 10) lies off the bar yet is still handled, because the drag holds the
  // touch.
  EXPECT_TRUE(touchAt(area, TEvent::TOUCH_UP, 50, 10));  // the drag owns the touch until it ends
  EXPECT_FALSE(area->isScrollBarDragged());
  // With the bar disabled it is never visible, so the same touch edits instead.
  area->setScrollBarEnabled(false);
  area->showScrollBar(true);
  // Disabling wins over showScrollBar(true).
  EXPECT_FALSE(area->isScrollBarVisible());
  area->setScrollBarEnabled(true);
  area->setScrollBarAlwaysVisible(true);
  EXPECT_TRUE(area->isScrollBarVisible());
  // A drag shorter than 5 pixels selects nothing: anchor, end and cursor at the touch-down point.
  area->setScrollY(0);
  area->getTextModel()->setScrollY(0);
  area->setSelectionAnchor(0);
  area->setTouchDownPoint(CJepPoint(1, kLine + 5));
  // The drag moves 3 pixels in x and 3 in y, under the 5-pixel threshold.
  area->setTouchPoint(CJepPoint(4, kLine + 8));
  area->placeCursorAtTouch();
  EXPECT_EQ(area->getCursorLine(), 1);
  EXPECT_EQ(area->getSelectionAnchor(), area->getCursorPosition());
  EXPECT_EQ(area->getSelectionEnd(), area->getCursorPosition());
  // A longer one keeps the anchor and ends under the point.
  int anchor = area->getSelectionAnchor();
  area->setTouchPoint(CJepPoint(4, 2 * kLine + 5));
  area->placeCursorAtTouch();
  EXPECT_EQ(area->getCursorLine(), 2);
  EXPECT_EQ(area->getSelectionAnchor(), anchor);
  EXPECT_EQ(area->getSelectionEnd(), area->getCursorPosition());
}

TEST_F(TextArea, AutomaticHeightFollowsTheTextWithinItsLimits) {
  area->setAutoSize(true);
  area->setMinimumBounds(TRectangle(0, 0, 200, 20));
  area->setMaximumBounds(TRectangle(0, 0, 200, 200));
  area->setLineGap(0, true);
  fiveLines();
  EXPECT_TRUE(area->validate());
  // Without a skin the insets are 6 and 6: five lines of 20 pixels.
  EXPECT_EQ(area->getBounds().getHeight(), 5 * kLine + 6);
  // The size change raises event 8 exactly once.
  EXPECT_EQ(log.count(8), 1);
  // A second validate with nothing changed reports no work.
  EXPECT_FALSE(area->validate());
  area->setAutoSize(false);
  area->setText("one");
  // With automatic height off, a new text leaves nothing to validate.
  EXPECT_FALSE(area->validate());
}

TEST_F(TextArea, SearchFieldSubmitsOnSelectAndOnTapsOnItsButton) {
  search->setComponentUi(new ButtonZoneUi(), true);
  // Index 1 is the search field, added second.
  window->getContentPane()->setFocusedIndex(1);
  struct Case {
    const char* what;
    int useType;
    std::vector<int> keys;  // press or release of SELECT: +1 press, -1 release
    int submits;
  };
  // A nonzero use type submits on a release that follows a press; use type 0 never submits.
  const Case cases[] = {
      {"press and release submit once", 1, {1, -1}, 1},
      {"a release alone submits nothing", 1, {-1}, 0},
      {"two rounds submit twice", 2, {1, -1, 1, -1}, 2},
      {"use type 0 is a plain field", 0, {1, -1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    search->setUseType(c.useType);
    log.seen.clear();
    // The sign of each entry picks press or release of SELECT.
    for (int k : c.keys) send(search, k > 0 ? TEvent::KEY_PRESSED : TEvent::KEY_RELEASED, JEP_KEY_SELECT);
    EXPECT_EQ(log.count(64), c.submits);
    // After every case the button is left unpressed.
    EXPECT_FALSE(search->isSubmitPressed());
  }
  // Another key between press and release lets the button go.
  search->setUseType(1);
  log.seen.clear();
  send(search, TEvent::KEY_PRESSED, JEP_KEY_SELECT);
  EXPECT_TRUE(search->isSubmitPressed());
  // Any other key between the press and the release clears the pressed state, so the later release
  // submits nothing.
  send(search, TEvent::KEY_PRESSED, JEP_KEY_LEFT);
  EXPECT_FALSE(search->isSubmitPressed());
  send(search, TEvent::KEY_RELEASED, JEP_KEY_SELECT);
  EXPECT_EQ(log.count(64), 0);
  // Taps: on the button, submit; starting on the button and ending outside its zone, nothing.
  TApplication::setTouchMode(true);
  log.seen.clear();
  // x = 190 is inside the button zone (190 >= 160), so the press arms the button.
  EXPECT_TRUE(touchAt(search, TEvent::TOUCH_DOWN, 190, 10));
  EXPECT_TRUE(search->isSubmitPressed());
  // The move to x = 185 stays in the zone and is not handled; the release there submits.
  EXPECT_FALSE(touchAt(search, TEvent::TOUCH_MOVED, 185, 10));
  EXPECT_TRUE(touchAt(search, TEvent::TOUCH_UP, 185, 10));
  EXPECT_EQ(log.count(64), 1);
  log.seen.clear();
  touchAt(search, TEvent::TOUCH_DOWN, 190, 10);
  // x = 20 is outside the zone (20 < 160), so the release clears the press without submitting.
  touchAt(search, TEvent::TOUCH_UP, 20, 10);
  EXPECT_FALSE(search->isSubmitPressed());
  EXPECT_EQ(log.count(64), 0);
}

TEST(TextAreaClasses, RegisteredByNameWithTheirTypeTests) {
  // Each test builds the class table itself and finalizes it at the end.
  ASSERT_EQ(initClassTable(), 1);
  for (const TClass* cls : {TTextArea::staticClass(), TSearchField::staticClass()}) {
    SCOPED_TRACE(cls->name);
    ASSERT_EQ(findClass(cls->name), cls);
    // The factory creates a new instance, held by the reference until the iteration ends.
    TObjectRef<TObject> made(cls->factory());
    // Both classes are treated as text fields here, which the kind check below confirms.
    auto* field = static_cast<TTextField*>(made.get());
    EXPECT_EQ(field->getClass(), cls);
    EXPECT_TRUE(field->isKindOf(TTextField::staticClass()));
    EXPECT_FALSE(field->isKindOf(cls));
  }
  finalizeClassTable();
}
