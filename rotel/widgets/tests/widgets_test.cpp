// The widgets' state: label scroll modes, image label images, the progress bar's range, the soft-key pane's
// positions, its walk up the focused component's parents and its touches turned into soft keys, the extended
// label's text, inset box and line list, and the media view's states over the port and a recording stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boxed_values.h"
#include "jeppl_system.h"
#include "object_ref.h"
#include "t_container.h"
#include "t_label.h"
#include "t_label_ex.h"
#include "t_media.h"
#include "t_progress_bar.h"
#include "t_softkey_pane.h"

namespace {

TEST(Widgets, LabelScrollModesAndImageLabelImages) {
  TObjectRef<TLabel> label(new TLabel());
  EXPECT_EQ(label->getAlignment(), 0x11);
  // Modes 0 and 1 run as 2 without and with the entry from the right; other values keep 4 bits.
  struct Case {
    int mode, effective;
    bool outside;
  } cases[] = {{1, 2, true}, {3, 3, true}, {0, 2, false}, {5, 5, false}, {0x13, 3, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    label->setScrollMode(c.mode);
    EXPECT_EQ(label->getScrollMode(), c.mode);
    EXPECT_EQ(label->getEffectiveScrollMode(), c.effective);
    EXPECT_EQ(label->isScrollStartOutside(), c.outside);
  }
  label->setAlignment(0xFF);
  EXPECT_EQ(label->getAlignment(), 0x3F);
  EXPECT_EQ(TObjectRef<TButton>(new TButton()).get()->getAlignment(), 18);
  TObjectRef<TButton> button(new TButton());
  EXPECT_TRUE(button->isKindOf(TLabel::staticClass()));
  EXPECT_TRUE(button->isKindOf(TImageLabel::staticClass()));
  EXPECT_FALSE(button->isKindOf(TButton::staticClass()));

  TObjectRef<TImageLabel> image(new TImageLabel());
  EXPECT_EQ(image->getAlignment(), 17);
  EXPECT_EQ(image->getTextPosition(), 416);
  image->setTextPosition(0x18000 | 116);
  EXPECT_EQ(image->getTextPosition(), 116);
}

TEST(Widgets, ProgressBarRange) {
  TObjectRef<TProgressBar> bar(new TProgressBar(10, 20, 5));  // maximum not above minimum: 100 and 0
  EXPECT_EQ(bar->getMaximum(), 100);
  EXPECT_EQ(bar->getMinimum(), 0);
  EXPECT_EQ(bar->getValue(), 5);
  EXPECT_TRUE(bar->setMaximum(-5));  // the first bound of a range not set is taken unchecked
  EXPECT_EQ(bar->getValue(), -5);
  EXPECT_FALSE(bar->setMinimum(-5));
  EXPECT_TRUE(bar->setMinimum(-9));
  EXPECT_FALSE(bar->setValue(0));  // outside the range: refused, not limited
  EXPECT_TRUE(bar->setValue(-7));
  EXPECT_EQ(bar->getValue(), -7);
  TObjectRef<TProgressBar> clamped(new TProgressBar(50, 10, 80));
  EXPECT_EQ(clamped->getValue(), 50);
  EXPECT_FALSE(clamped->setMaximum(10));
}

TEST(Widgets, SoftkeyPanePositions) {
  TObjectRef<TSoftkeyPane> pane(new TSoftkeyPane());
  ASSERT_EQ(pane->getComponentCount(), 7);
  EXPECT_FALSE(pane->hasContent());
  EXPECT_EQ(pane->getProgressBar()->getMaximum(), 100);

  // Empty texts change nothing; clear is the way to empty the pane.
  pane->setSoftkeyTexts(TString("Menu"), TString(""), TString("Back"));
  pane->setSoftkeyTexts(TString(""), TString(""), TString(""));
  TString l, c, r;
  pane->getSoftkeyTexts(l, c, r);
  EXPECT_STREQ(l.c_str(), "Menu");
  EXPECT_STREQ(c.c_str(), "");
  EXPECT_STREQ(r.c_str(), "Back");
  EXPECT_TRUE(pane->hasContent());
  EXPECT_EQ(pane->getSoftkeyButton(TSoftkeyPane::CENTER), nullptr);

  // A component takes the left position at child index 4 and hides the button; a text there removes it again.
  TObjectRef<TLabel> icon(new TLabel(TString("icon")));
  pane->setSoftkeyComponent(TSoftkeyPane::LEFT, icon.get());
  EXPECT_EQ(pane->getComponent(4), icon.get());
  EXPECT_EQ(pane->getSoftkeyButton(TSoftkeyPane::LEFT), nullptr);
  pane->setSoftkeyText(TSoftkeyPane::LEFT, TString("Edit"));
  EXPECT_EQ(pane->getComponentIndex(icon.get()), -1);
  EXPECT_EQ(pane->getSoftkeyComponent(TSoftkeyPane::LEFT), nullptr);
  EXPECT_STREQ(pane->getSoftkeyText(TSoftkeyPane::LEFT).c_str(), "Edit");

  pane->showProgress(TString("Loading"), 140);
  EXPECT_TRUE(pane->getProgressBar()->isVisible());
  EXPECT_EQ(pane->getProgressBar()->getValue(), 100);
  EXPECT_EQ(pane->getSoftkeyButton(TSoftkeyPane::RIGHT), nullptr);

  pane->clear();
  EXPECT_FALSE(pane->hasContent());
  EXPECT_FALSE(pane->getProgressBar()->isVisible());
  pane->getSoftkeyTexts(l, c, r);
  EXPECT_STREQ((l + c + r).c_str(), "");
  for (int p = 0; p < 3; ++p) {
    ASSERT_NE(pane->getSoftkeyComponent(p), nullptr);
    EXPECT_FALSE(pane->getSoftkeyComponent(p)->isVisible());  // hidden placeholders
  }
}

// The walk takes each position's first text and first component up the parents; positions nothing names stay
// empty, and a position without a component gets a hidden placeholder with its button hidden.
TEST(Widgets, SoftkeyPaneWalksUpTheParents) {
  TObjectRef<TContainer> form(new TContainer());
  TObjectRef<TContainer> group(new TContainer());
  TObjectRef<TLabel> focused(new TLabel());
  form->add(group.get());
  group->add(focused.get());
  form->setSoftkeys(TString("Up"), TString(""), TString("Close"));
  group->setSoftkeys(TString("Left"), TString(""), TString(""));

  TObjectRef<TSoftkeyPane> pane(new TSoftkeyPane());
  pane->clear();
  pane->updateSoftkeys(focused.get());
  TString l, c, r;
  pane->getSoftkeyTexts(l, c, r);
  EXPECT_STREQ(l.c_str(), "Left");
  EXPECT_STREQ(c.c_str(), "");
  EXPECT_STREQ(r.c_str(), "Close");

  TObjectRef<TLabel> centre(new TLabel());
  group->setSoftkeyComponents(TObjectRef<TComponent>(), TObjectRef<TComponent>(centre.get()), TObjectRef<TComponent>(),
                              true);
  pane->clear();
  pane->updateSoftkeys(focused.get());
  EXPECT_EQ(pane->getSoftkeyComponent(TSoftkeyPane::CENTER), centre.get());
  EXPECT_EQ(pane->getSoftkeyButton(TSoftkeyPane::LEFT), nullptr);
  EXPECT_FALSE(pane->getSoftkeyComponent(TSoftkeyPane::LEFT)->isVisible());
}

// Down and up on the left key give a SOFT1 press; down there, moved out of the pane and released give nothing; a
// release on the centre key is consumed without a key.
TEST(Widgets, SoftkeyPaneTouchesBecomeSoftKeys) {
  TObjectRef<TSoftkeyPane> pane(new TSoftkeyPane());
  pane->setBounds(0, 0, 300, 40);
  pane->setSoftkeyTexts(TString("A"), TString("B"), TString("C"));
  for (int p = 0; p < 3; ++p) pane->getComponent(p)->setBounds(p * 100, 0, 100, 40);
  auto touch = [](int kind, int x) {
    TEvent e;
    e.setTouchEvent(kind, CJepPoint(x, 10));
    return e;
  };
  TEvent down = touch(TEvent::TOUCH_DOWN, 20), up = touch(TEvent::TOUCH_UP, 20);
  EXPECT_TRUE(pane->handleTouchEvent(&down));
  EXPECT_TRUE(pane->handleTouchEvent(&up));
  EXPECT_EQ(up.getType(), TEvent::KEY_EVENT);
  EXPECT_EQ(up.getKeyValue(), JEP_KEY_SOFT1);
  EXPECT_FALSE(pane->isFocusable());

  down = touch(TEvent::TOUCH_DOWN, 220);
  up = touch(TEvent::TOUCH_UP, 220);
  EXPECT_TRUE(pane->handleTouchEvent(&down));
  EXPECT_TRUE(pane->handleTouchEvent(&up));
  EXPECT_EQ(up.getKeyValue(), JEP_KEY_SOFT2);

  down = touch(TEvent::TOUCH_DOWN, 20);
  TEvent away = touch(TEvent::TOUCH_MOVED, 20);
  away.setTouchEvent(TEvent::TOUCH_MOVED, CJepPoint(20, 90));
  up = touch(TEvent::TOUCH_UP, 20);
  up.setTouchEvent(TEvent::TOUCH_UP, CJepPoint(20, 90));
  EXPECT_TRUE(pane->handleTouchEvent(&down));
  EXPECT_FALSE(pane->handleTouchEvent(&away));
  EXPECT_FALSE(pane->handleTouchEvent(&up));
  EXPECT_EQ(up.getType(), TEvent::TOUCH_EVENT);

  down = touch(TEvent::TOUCH_DOWN, 150);
  up = touch(TEvent::TOUCH_UP, 150);
  EXPECT_TRUE(pane->handleTouchEvent(&down));
  EXPECT_TRUE(pane->handleTouchEvent(&up));
  EXPECT_EQ(up.getType(), TEvent::TOUCH_EVENT);
}

}  // namespace

namespace {

// Component events a widget raises, as codes, with the component event hook every widget passes them through.
template <class Widget>
class Noting : public Widget {
 public:
  std::vector<int> events;
  bool fireComponentEvent(TEvent* e) override {
    events.push_back(e->getComponentEventType());
    return Widget::fireComponentEvent(e);
  }
};

// A media back-end that notes each call as "name" and answers what the test sets.
class RecordingMedia : public JepplMediaBackend {
 public:
  std::vector<std::string> calls;
  bool answer = true;
  int eventAnswer = 0;
  std::string opened;
  bool open(const char* source, int width, int height, TComponent*) override {
    opened = std::string(source) + " " + std::to_string(width) + "x" + std::to_string(height);
    calls.push_back("open");
    return answer;
  }
  bool close(TComponent*) override {
    calls.push_back("close");
    return answer;
  }
  bool request(const char* what, TComponent*) override {
    calls.push_back(what);
    return answer;
  }
  bool setVolume(int, TComponent*) override {
    calls.push_back("volume");
    return answer;
  }
  bool setMute(bool, TComponent*) override {
    calls.push_back("mute");
    return answer;
  }
  int handleEvent(int, intptr_t, TComponent*) override {
    calls.push_back("event");
    return eventAnswer;
  }
  int seek(int position, TComponent*) override {
    calls.push_back("seek");
    return position;
  }
  int getVolume(TComponent*) override { return 7; }
};

// The view brought to a state by a media event the stand-in answers with that state (the end of the clip stays
// the state only with repeat on, which the view then keeps).
void bringTo(TMedia* view, RecordingMedia& port, int state) {
  port.eventAnswer = state;
  if (state == TMedia::STATE_ENDED) view->setRepeat(true);
  TEvent e;
  e.setMediaEvent(1, 0, view);
  view->handleKeyEvent(&e);
}

}  // namespace

TEST(Widgets, ExtendedLabelStateAndLineList) {
  TObjectRef<TLabelEx> label(new TLabelEx());
  EXPECT_STREQ(label->getText().c_str(), "");
  EXPECT_EQ(label->getLineList(), nullptr);
  EXPECT_EQ(label->getInsetBox(), TRectangle(0, 0, 0, 0));
  EXPECT_TRUE(label->isMultiline());
  EXPECT_FALSE(label->isKindOf(TLabel::staticClass()));

  label->setLayoutNeeded(false);
  label->setText(TString(""));
  EXPECT_FALSE(label->isLayoutNeeded()) << "the current text marks nothing";
  label->setText(TString("two words"));
  EXPECT_TRUE(label->isLayoutNeeded());
  label->setLayoutNeeded(false);
  label->setInsetBox(1, 2, 40, 30);
  label->setMultiline(false);
  EXPECT_EQ(label->getInsetBox(), TRectangle(1, 2, 40, 30));
  EXPECT_FALSE(label->isMultiline());
  EXPECT_FALSE(label->isLayoutNeeded()) << "the box and the flag wait for the next layout";

  // Validation raises 8 each time, whether or not anything changed, and marks the outline margin applied.
  TObjectRef<Noting<TLabelEx>> noted(new Noting<TLabelEx>());
  noted->putText(TLabelEx::kOutlineMarginKey, TString("pending"));
  EXPECT_TRUE(noted->validate());
  EXPECT_TRUE(noted->validate());
  EXPECT_EQ(noted->events, std::vector<int>({8, 8}));
  TString margin;
  ASSERT_TRUE(noted->getTextProperty(TLabelEx::kOutlineMarginKey, margin));
  EXPECT_STREQ(margin.c_str(), "applied");

  TObjectRef<TTextLineList> lines(new TTextLineList());
  struct Step {
    int lines, capacity;
  } steps[] = {{5, 5}, {6, 10}, {10, 10}, {11, 20}};
  int appended = 0;
  for (const Step& s : steps) {
    while (appended < s.lines) ASSERT_TRUE(lines->append(TString(std::to_string(appended++).c_str())));
    EXPECT_EQ(lines->count(), s.lines);
    EXPECT_EQ(lines->capacity(), s.capacity);
  }
  EXPECT_STREQ(lines->lineAt(0).c_str(), "0");
  EXPECT_STREQ(lines->lineAt(10).c_str(), "10");
  EXPECT_STREQ(lines->lineAt(11).c_str(), "");
  EXPECT_STREQ(lines->lineAt(-1).c_str(), "");
  lines->clear();
  EXPECT_EQ(lines->count(), 0);
  EXPECT_EQ(lines->capacity(), 5);
}

TEST(Widgets, MediaViewOverThePortOfThisProgram) {
  TObjectRef<Noting<TMedia>> view(new Noting<TMedia>());
  view->setSource(TString("clip.3gp"));
  EXPECT_EQ(view->getState(), 0);
  EXPECT_FALSE(view->open());
  EXPECT_FALSE(view->play());
  EXPECT_FALSE(view->setVolume(5));
  EXPECT_FALSE(view->setMute(true));
  EXPECT_FALSE(view->isMute());
  EXPECT_FALSE(view->isSeekable());
  EXPECT_EQ(view->getVolume(), 0);
  EXPECT_EQ(view->seek(100), 0);
  EXPECT_FALSE(view->paint(nullptr));
  // Keys are not handled, SELECT included; a media event reads as idle and raises nothing.
  for (JepKeyValue k : {JEP_KEY_SELECT, JEP_KEY_LEFT, JEP_KEY_SOFT1}) {
    TEvent e;
    e.setKeyEvent(TEvent::KEY_PRESSED, k, 0);
    EXPECT_FALSE(view->handleKeyEvent(&e)) << k;
  }
  TEvent media;
  media.setMediaEvent(3, 9, view.get());
  EXPECT_TRUE(view->handleKeyEvent(&media));
  EXPECT_EQ(view->getState(), 0);
  EXPECT_TRUE(view->events.empty());
}

TEST(Widgets, MediaViewRequestsAndEventsOverARecordingPort) {
  RecordingMedia port;
  setJepplMediaBackend(&port);
  // Which requests reach the port in each state, with the stand-in answering true.
  struct Case {
    int state;
    const char* request;
    bool answer;
    const char* call;  // "" when the port is not asked
  } cases[] = {
      {0, "open", true, "open"},     {1, "open", false, ""},       {0, "play", false, ""},
      {2, "play", false, ""},        {1, "play", true, "play"},    {3, "play", true, "play"},
      {5, "play", true, "play"},     {4, "play", true, "resume"},  {0, "stop", false, ""},
      {2, "stop", true, "stop"},     {4, "stop", true, "stop"},    {3, "stop", false, ""},
      {2, "pause", true, "pause"},   {4, "pause", false, ""},      {4, "resume", true, "resume"},
      {2, "resume", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.state) + " " + c.request);
    TObjectRef<TMedia> view(new TMedia(TString("a.mp4"), TDimension(176, 144)));
    bringTo(view.get(), port, c.state);
    ASSERT_EQ(view->getState(), c.state);
    port.calls.clear();
    std::string r = c.request;
    bool answer = r == "open" ? view->open() : r == "play" ? view->play() : r == "stop" ? view->stop()
                  : r == "pause" ? view->pause() : view->resume();
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(port.calls, *c.call ? std::vector<std::string>({c.call}) : std::vector<std::string>());
    if (r == "open") EXPECT_EQ(port.opened, "a.mp4 176x144");
  }

  // The port's answer to a media event: the state after it and the event raised, from a playing or a paused view.
  struct EventCase {
    int from, answer, state, event;
    bool handled;
  } events[] = {
      {2, -3, 0, 37, true}, {2, -2, 2, 38, true}, {2, -1, 3, 39, true}, {4, -1, 4, 39, true},
      {2, 0, 0, 0, true},   {0, 1, 1, 32, true},  {1, 2, 2, 33, true},  {2, 3, 3, 34, true},
      {2, 4, 4, 35, true},  {2, 6, 2, 0, false},  {2, -4, 2, 0, false},
  };
  for (const EventCase& c : events) {
    SCOPED_TRACE(std::to_string(c.from) + " " + std::to_string(c.answer));
    TObjectRef<Noting<TMedia>> view(new Noting<TMedia>());
    bringTo(view.get(), port, c.from);
    view->events.clear();
    port.eventAnswer = c.answer;
    TEvent e;
    e.setMediaEvent(1, 0, view.get());
    EXPECT_EQ(view->handleKeyEvent(&e), c.handled);
    EXPECT_EQ(view->getState(), c.state);
    EXPECT_EQ(view->events, c.event ? std::vector<int>({c.event}) : std::vector<int>());
  }

  // The end of the clip: with repeat the view plays again (from state 5) and stays at 5; without it, 3. Both 36.
  for (bool repeat : {true, false}) {
    TObjectRef<Noting<TMedia>> view(new Noting<TMedia>());
    bringTo(view.get(), port, 2);
    view->setRepeat(repeat);
    view->events.clear();
    port.calls.clear();
    port.eventAnswer = 5;
    TEvent end;
    end.setMediaEvent(1, 0, view.get());
    EXPECT_TRUE(view->handleKeyEvent(&end));
    EXPECT_EQ(view->getState(), repeat ? 5 : 3) << repeat;
    EXPECT_EQ(port.calls, repeat ? std::vector<std::string>({"event", "play"}) : std::vector<std::string>({"event"}));
    EXPECT_EQ(view->events, std::vector<int>({36}));
  }

  // Mute follows the request the port carried out; seek asks whether the clip is seekable first.
  TObjectRef<TMedia> view(new TMedia());
  EXPECT_TRUE(view->setMute(true));
  EXPECT_TRUE(view->isMute());
  EXPECT_TRUE(view->setMute(false));
  EXPECT_FALSE(view->isMute());
  port.calls.clear();
  EXPECT_EQ(view->seek(40), 40);
  EXPECT_EQ(port.calls, std::vector<std::string>({"seekable", "seek"}));
  port.answer = false;
  port.calls.clear();
  EXPECT_EQ(view->seek(40), 0);
  EXPECT_EQ(port.calls, std::vector<std::string>({"seekable"}));
  EXPECT_EQ(view->getVolume(), 7);
  port.calls.clear();
  view = nullptr;
  EXPECT_EQ(port.calls, std::vector<std::string>({"close"}));
  setJepplMediaBackend(nullptr);
}
