// The effect runner and the component effects on the screen of a fresh handset: the runner's protocol (creation, runs, the
// background pass, statistics, the shared picture), input and painting held off while effects run, and the
// effects' worked values, checked on the screen's pixels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "animation_effects.h"
#include "animator.h"
#include "class_table.h"
#include "component_ui.h"
#include "handset_testkit.h"
#include "jep_graphics.h"
#include "port_bootstrap.h"
#include "port_fixture.h"
#include "varn_graphics.h"
#include "t_application.h"
#include "t_background.h"
#include "t_container.h"
#include "t_frame.h"
#include "t_message_box.h"
#include "t_scroll_pane.h"
#include "t_softkey_pane.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "transition_effects.h"

namespace {

const uint16_t kWhite = 0xFFFF, kRed = 0xF800, kBlue = 0x001F;

class TestApp : public TApplication {
 public:
  void terminate() override {}
};

class Listener : public IEffectListener {
 public:
  std::vector<std::string> heard;
  void onEffectStart(int v) override { heard.push_back("start " + std::to_string(v)); }
  void onEffectFinish(int v) override { heard.push_back("finish " + std::to_string(v)); }
};

class KeyLog : public TNotificationHandler {
 public:
  int keys = 0;
  bool handleKeyEvent(TEvent*) override {
    ++keys;
    return true;
  }
};

// The plain delegate paints a component's background.
TComponentUi* plainUi() {
  static TObjectRef<TComponentUi> ui(new TComponentUi());
  return ui.get();
}

TContainer* coloured(int x, int y, int w, int h, uint32_t rgb) {
  auto* c = new TContainer();
  c->setComponentUi(plainUi(), true);
  c->setBounds(x, y, w, h);
  TObjectRef<TBackground> bg(new TBackground());
  bg->setType(1);
  bg->setColor(TColor(rgb | 0xFF000000u), 255);
  c->setBackground(bg.get(), 1);
  return c;
}

class Runner : public ::testing::Test {
 protected:
  // The depth of the handset's screen; the toolkit draws in 16 bits whatever it is.
  virtual int screenDepth() const { return 16; }
  void SetUp() override {
    // Painting goes through the platform's drawing paths, hence a handset of its own per test.
    port_fixture::startHandset(&root, screenDepth());
    char a0[] = "animator";
    char* argv[] = {a0};
    ASSERT_EQ(createMainWindow(1, argv, 0, "AnimatorTest"), 1);
    port_fixture::pump(100);
    CJepGraphics* g = CJepGraphics::getGraphics(0, false);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->getBitsPerPixel(), 16);
    kW = g->getBounds().getWidth();
    ASSERT_GE(kW, 240);
    ASSERT_GE(g->getBounds().getHeight(), 200);
    app = new TestApp();
    app->addRef();
    stack = app->getWindowStack(0);
    window = new TWindow();
    TRectangle b = g->getBounds();
    window->setBounds(0, 0, b.getWidth(), b.getHeight());
    window->getContentPane()->setBounds(0, 0, b.getWidth(), b.getHeight());
    TObjectRef<TBackground> bg(new TBackground());
    bg->setType(1);
    bg->setColor(TColor(0xFFFFFFFFu), 255);
    window->setBackground(bg.get(), 1);
    window->setComponentUi(plainUi(), true);
    red = coloured(10, 10, 40, 20, 0xFF0000);
    blue = coloured(10, 10, 40, 20, 0x0000FF);
    blue->setVisible(false);
    window->add(red);
    window->add(blue);
    window->setNotificationHandler(&keys);
    stack->push(window, nullptr);
    stack->paint(stack->getScreenBounds(), false);
    runner = window->getAnimator();
  }
  void TearDown() override {
    if (!app) return;
    window->setNotificationHandler(nullptr);
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::destroy();
  }
  uint16_t at(int x, int y) { return static_cast<uint16_t*>(stack->getGraphics()->getBuffer())[y * kW + x]; }
  std::vector<uint16_t> screen() {
    auto* p = static_cast<uint16_t*>(stack->getGraphics()->getBuffer());
    return std::vector<uint16_t>(p, p + kW * kH);
  }
  // Ticks until the run ends; the number of ticks.
  int runToEnd(int limit = 1000) {
    int ticks = 0;
    while (runner->isTimerRunning() && ticks < limit) {
      runner->onTimer(nullptr);
      ++ticks;
    }
    return ticks;
  }
  TAnimationEffect* make(int type, TComponent* target, bool autoRemove = true) {
    return runner->createEffect(type, target, autoRemove);
  }

  std::string root;
  int kW = 0;
  const int kH = 200;
  TestApp* app = nullptr;
  TWindowStack* stack = nullptr;
  TWindow* window = nullptr;
  TContainer* red = nullptr;
  TContainer* blue = nullptr;
  TAnimator* runner = nullptr;
  KeyLog keys;
};

TEST_F(Runner, CreationAndTheRunProtocol) {
  ASSERT_NE(runner, nullptr);
  EXPECT_EQ(window->getAnimator(), runner);
  ASSERT_EQ(at(20, 15), kRed);
  EXPECT_EQ(at(60, 15), kWhite);
  // Unknown type codes give nothing and list nothing.
  EXPECT_EQ(make(12, red), nullptr);
  EXPECT_EQ(make(-1, red), nullptr);
  EXPECT_EQ(make(TAnimator::MOVE, nullptr), nullptr);
  EXPECT_EQ(runner->getEffects()->size(), 0);

  // A move from the right: blocks input and painting while it runs, tells the listener once each, and ends with
  // the screen as before.
  std::vector<uint16_t> before = screen();
  TAnimationEffect* move = make(TAnimator::MOVE, red);
  ASSERT_NE(move, nullptr);
  Listener heard;
  move->setListener(&heard);
  move->setListener(nullptr);  // keeps the listener
  EXPECT_TRUE(move->setParam(TEffectParam(3000, 1)));
  EXPECT_FALSE(move->setParam(TEffectParam(3000, 2)));
  EXPECT_FALSE(move->setParam(TEffectParam(3002, 1)));
  ASSERT_TRUE(move->start(7));
  EXPECT_EQ(runner->getRunningCount(), 1);
  EXPECT_TRUE(stack->isAnimating());
  EXPECT_FALSE(stack->paint(stack->getScreenBounds(), false));
  TEvent key;
  key.setKeyEvent(TEvent::KEY_PRESSED, static_cast<JepKeyValue>('5'), 0);
  EXPECT_TRUE(app->dispatchEvent(&key));
  EXPECT_EQ(keys.keys, 0);
  runner->onTimer(nullptr);
  // Frame 1 of 30: the picture still 38 pixels to the right of its place, cut to its area.
  EXPECT_EQ(at(20, 15), kWhite);
  EXPECT_EQ(at(48, 15), kRed);
  EXPECT_EQ(at(50, 15), kWhite);
  EXPECT_EQ(runToEnd(), 29);
  EXPECT_EQ(heard.heard, (std::vector<std::string>{"start 7", "finish 7"}));
  EXPECT_EQ(runner->getEffects()->size(), 0);
  EXPECT_FALSE(stack->isAnimating());
  EXPECT_FALSE(runner->isBackgroundPrepared());
  EXPECT_FALSE(stack->getDirtyRect().isValid());
  EXPECT_EQ(screen(), before);
  EXPECT_TRUE(red->isVisible());
  EXPECT_TRUE(app->dispatchEvent(&key));
  EXPECT_EQ(keys.keys, 1);
}

TEST_F(Runner, SharedRunsKeptEffectsAndStatistics) {
  // Two effects started before the first tick share one run; one kept after it ends is not counted.
  TAnimationEffect* kept = make(TAnimator::FADE, red, false);
  TAnimationEffect* wipe = make(TAnimator::WIPE, red);
  ASSERT_TRUE(kept->setParam(TEffectParam(0, 3)));
  ASSERT_TRUE(wipe->setParam(TEffectParam(0, 5)));
  ASSERT_TRUE(kept->start(1));
  ASSERT_TRUE(wipe->start(2));
  EXPECT_EQ(runner->getRunningCount(), 2);
  EXPECT_EQ(runToEnd(), 5);
  EXPECT_EQ(runner->getEffects()->size(), 1);
  EXPECT_EQ(kept->getState(), 0);
  EXPECT_EQ(runner->getRunningCount(), 0);
  EXPECT_EQ(at(20, 15), kRed);

  // A run ending in its first tick still stops, repaints and clears.
  ASSERT_TRUE(kept->setParam(TEffectParam(0, 1)));
  ASSERT_TRUE(kept->start(3));
  stack->addDirtyRect(TRectangle(0, 0, 5, 5));
  EXPECT_EQ(runToEnd(), 1);
  EXPECT_FALSE(runner->isTimerRunning());
  EXPECT_FALSE(runner->isBackgroundPrepared());
  EXPECT_FALSE(stack->getDirtyRect().isValid());

  // A run of 400 ticks records the first 333.
  ASSERT_TRUE(kept->setParam(TEffectParam(0, 400)));
  ASSERT_TRUE(kept->start(4));
  EXPECT_EQ(runToEnd(), 400);
  std::string stats = runner->getStatistics().c_str();
  EXPECT_EQ(std::count(stats.begin(), stats.end(), ','), 333);
  EXPECT_EQ(std::count(stats.begin(), stats.end(), ':'), 333);
  EXPECT_EQ(std::count(stats.begin(), stats.end(), '>'), 333);
}

TEST_F(Runner, SharedPictureFollowsTheRotation) {
  CJepGraphics* before = TAnimator::getSharedOffscreenGraphics();
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(TAnimator::getSharedOffscreenGraphics(), before);
  CJepGraphics::setRotateGraphics(true, false);
  CJepGraphics* after = TAnimator::getSharedOffscreenGraphics();
  CJepGraphics::setRotateGraphics(false, false);
  EXPECT_NE(after, nullptr);
  EXPECT_NE(after, before);
  EXPECT_EQ(after->getBounds().getWidth(), kW);
}

// An effect's place on the screen: the component's and its parents' locations, plus a scroll pane's own offset
// (set only while its auto scroll is on); a child of a pane is not moved by the pane's offset.
TEST(EffectPlace, AScrollPaneAddsItsOwnScrollOffset) {
  TObjectRef<TContainer> outer(new TContainer());
  outer->setBounds(5, 7, 200, 200);
  auto* pane = new TScrollPane();
  pane->setBounds(10, 20, 100, 100);
  outer->add(pane);
  auto* child = new TContainer();
  child->setBounds(3, 4, 10, 10);
  pane->add(child);
  EXPECT_EQ(TAnimationEffect::getScreenPosition(pane), CJepPoint(15, 27));
  pane->setScrollPosition(CJepPoint(0, 30));
  EXPECT_EQ(TAnimationEffect::getScreenPosition(pane), CJepPoint(15, 57));
  EXPECT_EQ(TAnimationEffect::getScreenPosition(child), child->getAbsoluteLocation());
  pane->setAutoScroll(false);
  pane->setScrollPosition(CJepPoint(0, 90));
  EXPECT_EQ(TAnimationEffect::getScreenPosition(pane), CJepPoint(15, 57));
  EXPECT_EQ(TAnimationEffect::getScreenPosition(nullptr), CJepPoint());
}

// A pop-up opening a window derived from the dialog class composes its background first: the window below, then
// the dim layer over the whole screen, kept as the run's background, so the dialog zooms in over the dimmed window.
// A plain dialog and a plain window keep the runner's own background pass.
// A message box opened with its pop-up effect tells its owner it is open only when the effect has ended.
TEST_F(Runner, MessageBoxOpenedWithItsEffectReportsOpenAtTheEnd) {
  class Opened : public TNotificationHandler {
   public:
    int opened = 0;
    bool handleEvent(TEvent* e) override {
      opened += e->getComponentEventType() == TMessageBox::EV_OPENED;
      return false;
    }
  } heard;
  TObjectRef<TMessageBox> box(new TMessageBox(2));
  box->setBounds(60, 60, 100, 80);
  box->getContentPane()->setBounds(0, 0, 100, 80);
  box->setComponentUi(plainUi(), true);
  box->setNotificationHandler(&heard);
  box->open(stack, true);
  EXPECT_EQ(stack->getTopWindow(), box.get());
  EXPECT_EQ(heard.opened, 0);
  runner = box->getAnimator();
  ASSERT_NE(runner, nullptr);
  runner->onTimer(nullptr);
  EXPECT_EQ(heard.opened, 0) << "the effect still runs";
  EXPECT_GT(runToEnd(), 0);
  EXPECT_EQ(heard.opened, 1);
  stack->pop(nullptr, true);
  box->setNotificationHandler(nullptr);
  // Without the effect: open at once.
  box->setNotificationHandler(&heard);
  box->open(stack, false);
  EXPECT_EQ(heard.opened, 2);
  stack->pop(nullptr, true);
  box->setNotificationHandler(nullptr);
}

TEST_F(Runner, PopupOfADialogComposesTheDimmedWindowBelow) {
  bool madeTable = findClass("TWindow") == nullptr;
  if (madeTable) {
    ASSERT_EQ(initClassTable(), 1);
  }
  TApplication::setTouchMode(true);
  auto open = [&](TWindow* dialog) {
    dialog->setBounds(60, 60, 100, 80);
    dialog->getContentPane()->setBounds(0, 0, 100, 80);
    dialog->setComponentUi(plainUi(), true);
    TObjectRef<TBackground> bg(new TBackground());
    bg->setType(1);
    bg->setColor(TColor(0xFF00FF00u), 255);
    dialog->setBackground(bg.get(), 1);
    stack->push(dialog, nullptr);
    stack->paint(stack->getScreenBounds(), false);
  };
  // The window below shows soft keys; the box shows none, so the pane lies under the dim layer with the window.
  window->setSoftkeys(TString("L"), TString(""), TString("R"));
  window->setSoftkeyShown(true);
  TObjectRef<TWindow> box(new TMessageBox());
  open(box.get());
  TSoftkeyPane* pane = stack->getSoftkeyPane();
  ASSERT_NE(pane, nullptr);
  pane->clear();
  uint16_t dimRed = at(20, 15), dimWhite = at(200, 150);
  ASSERT_NE(dimRed, kRed);
  ASSERT_NE(dimWhite, kWhite);
  TAnimator* boxRunner = box->getAnimator();
  ASSERT_NE(boxRunner, nullptr);
  TAnimationEffect* popup = boxRunner->createEffect(TAnimator::POPUP, box.get(), true);
  ASSERT_NE(popup, nullptr);
  ASSERT_TRUE(popup->start(0));
  EXPECT_TRUE(boxRunner->isBackgroundPrepared());
  CJepGraphics* shared = TAnimator::getSharedOffscreenGraphics();
  ASSERT_NE(shared, nullptr);
  auto background = [&](int x, int y) { return static_cast<uint16_t*>(shared->getBuffer())[y * kW + x]; };
  EXPECT_EQ(background(20, 15), dimRed);
  EXPECT_EQ(background(100, 100), dimWhite) << "under the dialog lies the dimmed window";
  EXPECT_EQ(at(100, 100), dimWhite);
  TString left = pane->getSoftkeyText(TSoftkeyPane::LEFT);
  EXPECT_STREQ(left.c_str(), "L") << "the pane was filled from the window below";
  runToEnd();
  boxRunner = nullptr;
  stack->pop(nullptr, true);

  // The plain window dims too, so that only the class tells them apart.
  class DimmingWindow : public TWindow {
    bool isDimming() override { return true; }
  };
  for (TWindow* plain : {static_cast<TWindow*>(new TDialog()), static_cast<TWindow*>(new DimmingWindow())}) {
    TObjectRef<TWindow> held(plain);
    open(plain);
    TAnimationEffect* e = plain->getAnimator()->createEffect(TAnimator::POPUP, plain, true);
    ASSERT_TRUE(e->start(0));
    EXPECT_FALSE(plain->getAnimator()->isBackgroundPrepared()) << plain->getClass()->name;
    plain->getAnimator()->onTimer(nullptr);
    while (plain->getAnimator()->isTimerRunning()) plain->getAnimator()->onTimer(nullptr);
    stack->pop(nullptr, true);
  }
  TApplication::setTouchMode(false);
  if (madeTable) finalizeClassTable();
}

TEST_F(Runner, FadeZoomOutLeavesItsComponentHidden) {
  TAnimationEffect* out = make(TAnimator::FADE_ZOOM_OUT, red);
  ASSERT_TRUE(out->setParam(TEffectParam(0, 4)));
  ASSERT_TRUE(out->start(0));
  EXPECT_EQ(runToEnd(), 4);
  EXPECT_FALSE(red->isVisible());
  EXPECT_EQ(at(20, 15), kWhite);
}

// Every effect on components half off the screen's left and bottom edges runs to its end drawing only on the
// screen, and leaves the visible part as a plain paint shows it.
TEST_F(Runner, EveryEffectOnComponentsHalfOffTheScreen) {
  int h = stack->getGraphics()->getBounds().getHeight();
  for (CJepPoint at : {CJepPoint(-20, 40), CJepPoint(30, h - 10)}) {
    TContainer* one = coloured(at.x, at.y, 40, 20, 0xFF0000);
    TContainer* two = coloured(at.x, at.y, 40, 20, 0x0000FF);
    window->add(one);
    window->add(two);
    stack->paint(stack->getScreenBounds(), false);
    std::vector<uint16_t> plain = screen();
    for (int type = 0; type < TAnimator::TYPE_COUNT; ++type) {
      TAnimationEffect* e = make(type, one);
      ASSERT_NE(e, nullptr) << type;
      for (int id : {2000, 4000, 5000, 6000}) e->setParam(TComponentEffectParam(id, two));
      e->setParam(TEffectParam(3000, 1));
      e->setParam(TEffectParam(2001, 1));
      e->setParam(TEffectParam(0, 6));
      ASSERT_TRUE(e->start(type)) << type;
      EXPECT_GT(runToEnd(), 0) << type;
      // The pop-up leaves its own picture standing (a dialog's, on top), the fade-zoom-out the background.
      if (type != TAnimator::FADE_ZOOM_OUT && type != TAnimator::POPUP) {
        EXPECT_EQ(screen(), plain) << type;
      }
      one->setVisible(true);
    }
    window->remove(one);
    window->remove(two);
  }
}

// At each depth the handset's screen offers, every effect starts and finishes with its listener told, and its
// frames reach the platform window's own pixels at the screen's depth.
class RunnerAtDepth : public Runner, public ::testing::WithParamInterface<int> {
 protected:
  int screenDepth() const override { return GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Runner, RunnerAtDepth, ::testing::Values(16, 32));

TEST_P(RunnerAtDepth, EveryEffectRunsAndReachesTheScreen) {
  TFB* shown = TWIN_GetFrameBuffer(getPlatformMainWindow());
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(TFB_GetBPP(shown), GetParam());
  // A pixel of the red component as the window holds it: blanked before each run, written again by its frames.
  const size_t bytes = static_cast<size_t>(GetParam() / 8);
  auto* pixel = static_cast<uint8_t*>(TFB_GetData(shown)) + 15 * TFB_GetBPL(shown) + 20 * bytes;
  const std::vector<uint8_t> blank(bytes, 0x55);
  for (int type = 0; type < TAnimator::TYPE_COUNT; ++type) {
    SCOPED_TRACE(type);
    std::memcpy(pixel, blank.data(), bytes);
    Listener listener;
    TAnimationEffect* e = make(type, red);
    ASSERT_NE(e, nullptr);
    e->setListener(&listener);
    for (int id : {2000, 4000, 5000, 6000}) e->setParam(TComponentEffectParam(id, blue));
    e->setParam(TEffectParam(3000, 1));
    e->setParam(TEffectParam(2001, 1));
    e->setParam(TEffectParam(0, 6));
    ASSERT_TRUE(e->start(type));
    EXPECT_GT(runToEnd(), 0);
    std::string t = std::to_string(type);
    EXPECT_EQ(listener.heard, std::vector<std::string>({"start " + t, "finish " + t}));
    EXPECT_NE(std::vector<uint8_t>(pixel, pixel + bytes), blank);
    red->setVisible(true);
    blue->setVisible(false);
  }
}

// The worked values of the effects, one table: each row sets up an effect, then checks after some ticks.
TEST_F(Runner, EffectWorkedValues) {
  // Zoom on a 100 x 60 area at (10, 10): the frames drawn and frame 10 drawn as 10 x 6 at (55, 37).
  TContainer* big = coloured(10, 10, 100, 60, 0x00FF00);
  window->add(big);
  TZoomEffect* zoom = static_cast<TZoomEffect*>(make(TAnimator::ZOOM, big, false));
  ASSERT_TRUE(zoom->start(0));
  std::vector<int> frames;
  TRectangle drawn10;
  while (runner->isTimerRunning()) {
    runner->onTimer(nullptr);
    if (zoom->getState() == 1) frames.push_back(zoom->getFrame());
    if (zoom->getFrame() == 10) drawn10 = zoom->getDrawn();
  }
  EXPECT_EQ(frames, (std::vector<int>{1, 3, 5, 10, 18, 34, 61}));
  EXPECT_EQ(drawn10, TRectangle(55, 37, 10, 6));
  EXPECT_EQ(at(12, 12), 0x07E0);
  big->setVisible(false);

  // Fade with 4 frames: levels 8, 16, 24 each over the previous frame, then the picture opaque.
  blue->setVisible(true);
  TAnimationEffect* fade = make(TAnimator::FADE, blue);
  ASSERT_TRUE(fade->setParam(TEffectParam(0, 4)));
  red->setVisible(false);
  stack->paint(stack->getScreenBounds(), false);
  ASSERT_TRUE(fade->start(0));
  uint16_t expect = kWhite;
  for (int level : {8, 16, 24}) {
    runner->onTimer(nullptr);
    expect = blendSigned(kBlue, expect, level);
    EXPECT_EQ(at(20, 15), expect) << level;
  }
  runner->onTimer(nullptr);
  EXPECT_EQ(at(20, 15), kBlue);
  red->setVisible(true);
  blue->setVisible(false);
  stack->paint(stack->getScreenBounds(), false);

  // Wipe from the right on a 40-wide area with 4 frames: strips of 10, 20 and 30 anchored at the right edge.
  TAnimationEffect* wipe = make(TAnimator::WIPE, red);
  ASSERT_TRUE(wipe->setParam(TEffectParam(0, 4)));
  ASSERT_TRUE(wipe->setParam(TEffectParam(3000, 1)));
  ASSERT_TRUE(wipe->start(0));
  for (int strip : {10, 20, 30}) {
    runner->onTimer(nullptr);
    EXPECT_EQ(at(50 - strip, 15), kRed) << strip;
    EXPECT_EQ(at(49 - strip, 15), kWhite) << strip;
  }
  runToEnd();

  // Refused parameters keep the old values.
  TBounceSlideEffect* bounce = static_cast<TBounceSlideEffect*>(make(TAnimator::BOUNCE_SLIDE, red, false));
  EXPECT_FALSE(bounce->setParam(TFloatEffectParam(7001, 0.5f)));
  EXPECT_EQ(bounce->getAcceleration(), 1.0f);
  EXPECT_TRUE(bounce->setParam(TFloatEffectParam(7001, 1.0f)));
  EXPECT_FALSE(bounce->setParam(TEffectParam(7000, 0)));
  TAnimationEffect* flip = make(TAnimator::FLIP, red, false);
  EXPECT_FALSE(flip->setParam(TEffectParam(2001, 2)));
  EXPECT_FALSE(flip->setParam(TComponentEffectParam(2000, nullptr)));
  EXPECT_TRUE(flip->setParam(TComponentEffectParam(2999, nullptr)));
  TAnimationEffect* cube = make(TAnimator::CUBE, red, false);
  EXPECT_FALSE(cube->setParam(TComponentEffectParam(2999, blue)));
  EXPECT_FALSE(cube->setParam(TEffectParam(6001, 0)));
  // A flip or cube without a second component, or with one of other bounds, does not start.
  EXPECT_FALSE(flip->start(0));
  TObjectRef<TContainer> odd(coloured(10, 10, 41, 20, 0x0000FF));
  ASSERT_TRUE(cube->setParam(TComponentEffectParam(6000, odd.get())));
  EXPECT_FALSE(cube->start(0));
  EXPECT_FALSE(runner->isTimerRunning());

  // Bounce slide over a 240-wide component: 10 to 250 in steps of 10, then back to 240.
  TContainer* wide = coloured(0, 100, 240, 20, 0xFF0000);
  TContainer* wide2 = coloured(0, 100, 240, 20, 0x0000FF);
  window->add(wide);
  window->add(wide2);
  TBounceSlideEffect* slide = static_cast<TBounceSlideEffect*>(make(TAnimator::BOUNCE_SLIDE, wide, false));
  ASSERT_TRUE(slide->setParam(TComponentEffectParam(4000, wide2)));
  ASSERT_TRUE(slide->setParam(TEffectParam(3000, 1)));
  ASSERT_TRUE(slide->start(0));
  std::vector<int> positions;
  while (runner->isTimerRunning()) {
    runner->onTimer(nullptr);
    positions.push_back(slide->getState() == 1 ? slide->getPosition() : -1);
  }
  std::vector<int> expected;
  for (int p = 10; p <= 250; p += 10) expected.push_back(p);
  expected.push_back(-1);
  EXPECT_EQ(positions, expected);

  // Flip of 30 frames: halves of 15, frame 15 edge-on (nothing changes); cube joints at 25, 50, 75 of 100.
  TFlipEffect* card = static_cast<TFlipEffect*>(make(TAnimator::FLIP, big, false));
  TCubeEffect* turn = static_cast<TCubeEffect*>(make(TAnimator::CUBE, big, false));
  TPixelSurface s = TPixelSurface::of(stack->getGraphics());
  std::vector<uint16_t> a(100 * 60, kRed), b(100 * 60, kBlue);
  TPixelSurface pa(a.data(), 100, 60), pb(b.data(), 100, 60);
  TObjectRef<TContainer> twin(coloured(10, 10, 100, 60, 0x0000FF));
  ASSERT_TRUE(card->setParam(TComponentEffectParam(2000, twin.get())));
  ASSERT_TRUE(card->setParam(TEffectParam(2001, 1)));
  ASSERT_TRUE(card->reset());
  EXPECT_FALSE(card->renderFlip(s, pb, pa, TRectangle(10, 10, 100, 60), 15));
  EXPECT_TRUE(card->renderFlip(s, pb, pa, TRectangle(10, 10, 100, 60), 14));
  ASSERT_TRUE(turn->setParam(TComponentEffectParam(6000, twin.get())));
  ASSERT_TRUE(turn->setParam(TEffectParam(0, 4)));
  ASSERT_TRUE(turn->reset());
  for (int f : {1, 2, 3}) {
    ASSERT_TRUE(turn->renderCube(s, pb, pa, TRectangle(10, 10, 100, 60), f));
    EXPECT_EQ(at(10 + 25 * f - 1, 40), kRed) << f;
    EXPECT_EQ(at(10 + 25 * f, 40), kBlue) << f;
  }
}

}  // namespace
