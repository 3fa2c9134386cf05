// The check box and the radio button without a handset: trigger keys by mode, toggling by key and by touch with
// the events each raises, same-class groups in a container, the group states with the caller's capacity, and the
// soft-key labels they write on the pane of a shown window.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "jep_graphics.h"
#include "object_ref.h"
#include "t_application.h"
#include "t_check_box.h"
#include "t_container.h"
#include "t_softkey_pane.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "toolkit_events.h"

namespace {

// Component events raised, as codes; the press notices (9, 10) of the base component are left out.
template <class Widget>
class Noting : public Widget {
 public:
  std::vector<int> events;
  bool fireComponentEvent(TEvent* e) override {
    int code = e->getComponentEventType();
    if (code != JEP_EV_PRESSED && code != JEP_EV_RELEASED) events.push_back(code);
    return Widget::fireComponentEvent(e);
  }
  std::vector<int> take() { return std::exchange(events, {}); }
};
using Box = Noting<TCheckBox>;
using Radio = Noting<TRadioButton>;

bool send(TComponent* c, TEvent e) {
  return e.getType() == TEvent::KEY_EVENT ? c->handleKeyEvent(&e) : c->handleTouchEvent(&e);
}
// Down and up inside the widget.
void tapOn(TComponent* c) {
  send(c, touch(TEvent::TOUCH_DOWN, 5, 5));
  send(c, touch(TEvent::TOUCH_UP, 5, 5));
}
const int P = TEvent::KEY_PRESSED, R = TEvent::KEY_RELEASED, REP = TEvent::KEY_REPEATED;

template <class W>
TObjectRef<W> make(TContainer* parent = nullptr) {
  TObjectRef<W> w(new W());
  w->setFocusable(true);
  w->setBounds(0, 0, 100, 20);
  if (parent) parent->add(w.get());
  return w;
}

TEST(Toggle, DefaultsOfBothWidgets) {
  auto box = make<TCheckBox>();
  EXPECT_FALSE(box->isChecked());
  EXPECT_TRUE(box->isSoftkeyEnabled());
  EXPECT_EQ(box->getTriggerMode(), TCheckBox::TRIGGER_SELECT);
  EXPECT_STREQ(box->getSoftkeyText(false).c_str(), "Check");
  EXPECT_STREQ(box->getSoftkeyText(true).c_str(), "UnCheck");
  EXPECT_EQ(box->getTextPosition(), 416);
  EXPECT_FALSE(box->isPressMarked());
  EXPECT_TRUE(box->isKindOf(TImageLabel::staticClass()));
  TCheckBox* self = nullptr;
  EXPECT_TRUE(box->brokerFunction(TString("getThis"), nullptr, nullptr, &self));
  EXPECT_EQ(self, box.get());

  auto radio = make<TRadioButton>();
  EXPECT_FALSE(radio->isSelected());
  EXPECT_TRUE(radio->isSoftkeyEnabled());
  EXPECT_EQ(radio->getTriggerMode(), TCheckBox::TRIGGER_SELECT);
  EXPECT_STREQ(radio->getSoftkeyText().c_str(), "Select");
  EXPECT_EQ(TRadioButton(TString("x"), TRectangle(1, 2, 3, 4)).getTextPosition(), 416);
  EXPECT_STREQ(TCheckBox(TString("label")).getText().c_str(), "label");
}

// Which key events toggle a check box in each mode; the others go to the base handler (SELECT gives the action
// event 1, the soft keys 5 and 6; repeats and releases nothing).
TEST(Toggle, CheckBoxTriggerKeysByMode) {
  struct Case {
    int mode, kind, value;
    bool toggles;
    std::vector<int> events;
  } cases[] = {
      {0, P, JEP_KEY_SELECT, false, {JEP_EV_ACTION}},
      {0, P, JEP_KEY_SOFT1, true, {96}},
      {0, REP, JEP_KEY_SOFT1, false, {}},
      {0, R, JEP_KEY_SOFT1, false, {}},
      {1, P, JEP_KEY_SELECT, true, {96}},
      {1, P, JEP_KEY_SOFT2, false, {JEP_EV_SOFT2}},
      {2, P, JEP_KEY_SOFT2, true, {96}},
      {2, P, JEP_KEY_SELECT, false, {JEP_EV_ACTION}},
      {7, P, JEP_KEY_SELECT, false, {JEP_EV_ACTION}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " kind " << c.kind << " key " << c.value);
    auto box = make<Box>();
    box->setSoftkeyInfo(c.mode, TString("U"), TString("C"), nullptr, nullptr);
    TEvent e = key(c.kind, static_cast<JepKeyValue>(c.value));
    box->handleKeyEvent(&e);
    EXPECT_EQ(box->isChecked(), c.toggles);
    EXPECT_EQ(box->take(), c.events);
    if (c.toggles) {
      // The key's own event object became the component event.
      EXPECT_EQ(e.getType(), TEvent::COMPONENT_EVENT);
      EXPECT_EQ(e.getComponentEventType(), 96);
      EXPECT_EQ(e.getComponent(), box.get());
    }
  }
  // A disabled box takes no key.
  auto box = make<Box>();
  box->setEnabled(false);
  EXPECT_FALSE(send(box.get(), key(P, JEP_KEY_SELECT)));
  EXPECT_FALSE(box->isChecked());
}

TEST(Toggle, CheckBoxFlipsByKeyAndTouchWithItsEvents) {
  auto box = make<Box>();
  // By key: exactly one of 96/97 and no action event.
  EXPECT_TRUE(send(box.get(), key(P, JEP_KEY_SELECT)));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(send(box.get(), key(P, JEP_KEY_SELECT)));
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(box->take(), (std::vector<int>{96, 97}));
  // By touch: 96 or 97, then the action event when the box is focused.
  box->setFocused(true);
  tapOn(box.get());
  EXPECT_TRUE(box->isChecked());
  tapOn(box.get());
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(box->take(), (std::vector<int>{96, 1, 97, 1}));
  // Unfocused, the release toggles without the action event; a release without a press toggles nothing.
  box->setFocused(false);
  tapOn(box.get());
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(box->take(), (std::vector<int>{96}));
  send(box.get(), touch(TEvent::TOUCH_UP, 5, 5));
  EXPECT_TRUE(box->isChecked());
  // Setting the state raises nothing.
  EXPECT_TRUE(box->setChecked(false));
  EXPECT_TRUE(box->take().empty());
}

TEST(Toggle, RadioButtonsOfOneContainerSelectOneAnother) {
  TObjectRef<TContainer> group(new TContainer());
  auto r1 = make<Radio>(group.get());
  auto label = make<TLabel>(group.get());
  auto r2 = make<Radio>(group.get());
  auto r3 = make<Radio>(group.get());
  auto box = make<TCheckBox>(group.get());
  r2->setSelected(true);
  r2->take();
  EXPECT_EQ(r1->getSelectedIndex(), 2);

  // Selecting R3 clears R2 only and raises 96 from R3; deselection raises nothing.
  EXPECT_TRUE(r3->setSelected(true));
  EXPECT_FALSE(r1->isSelected());
  EXPECT_FALSE(r2->isSelected());
  EXPECT_EQ(r3->take(), (std::vector<int>{96}));
  EXPECT_TRUE(r2->take().empty());
  for (TRadioButton* r : {static_cast<TRadioButton*>(r1.get()), static_cast<TRadioButton*>(r2.get()),
                          static_cast<TRadioButton*>(r3.get())})
    EXPECT_EQ(r->getSelectedIndex(), 3);
  // Selecting the selected button again raises nothing; the trigger on it is consumed.
  EXPECT_TRUE(r3->setSelected(true));
  EXPECT_TRUE(send(r3.get(), key(P, JEP_KEY_SELECT)));
  EXPECT_TRUE(r3->take().empty());
  EXPECT_TRUE(r3->isSelected());

  // By key R1 is selected with 96 and no action event; by touch R2 with 96, then 1 and, focused, 1 again.
  EXPECT_TRUE(send(r1.get(), key(P, JEP_KEY_SELECT)));
  EXPECT_EQ(r1->take(), (std::vector<int>{96}));
  EXPECT_FALSE(r3->isSelected());
  r2->setFocused(true);
  tapOn(r2.get());
  EXPECT_EQ(r2->take(), (std::vector<int>{96, 1, 1}));
  EXPECT_EQ(r1->getSelectedIndex(), 2);
  EXPECT_FALSE(r1->isSelected());
  // A check box beside them is no member of their group.
  box->setChecked(true);
  EXPECT_EQ(r1->getSelectedIndex(), 2);
  EXPECT_TRUE(box->isChecked());

  // A second container is a group of its own.
  TObjectRef<TContainer> other(new TContainer());
  auto o1 = make<Radio>(other.get());
  o1->setSelected(true);
  EXPECT_TRUE(r2->isSelected());
  EXPECT_EQ(o1->getSelectedIndex(), 0);

  // Without a parent a button is selected silently and knows no index.
  auto lone = make<Radio>();
  lone->setSelected(true);
  EXPECT_TRUE(lone->isSelected());
  EXPECT_TRUE(lone->take().empty());
  EXPECT_EQ(lone->getSelectedIndex(), -1);
  EXPECT_FALSE(lone->hasGroupPressMark());
}

TEST(Toggle, CheckBoxGroupStatesAndGroupQueries) {
  TObjectRef<TContainer> group(new TContainer());
  auto box1 = make<TCheckBox>(group.get());
  auto label = make<TLabel>(group.get());
  auto box2 = make<TCheckBox>(group.get());
  auto radio = make<TRadioButton>(group.get());
  box1->setChecked(true);
  radio->setSelected(true);

  struct Case {
    bool packed;
    int capacity;
    std::vector<int> expected;  // the buffer afterwards, starting filled with 9
  } cases[] = {
      {true, 4, {1, 0, 9, 9}},
      {false, 4, {1, 0, 0, 0}},
      // No more than the caller's capacity is written, whatever the parent holds.
      {false, 2, {1, 0, 9, 9}},
      {true, 1, {1, 9, 9, 9}},
      {false, 0, {9, 9, 9, 9}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "packed " << c.packed << " capacity " << c.capacity);
    uint8_t out[4] = {9, 9, 9, 9};
    EXPECT_TRUE(box2->getGroupStates(out, c.capacity, c.packed));
    EXPECT_EQ(std::vector<int>(out, out + 4), c.expected);
  }
  EXPECT_TRUE(box2->isGroupChecked());
  box1->setChecked(false);
  EXPECT_FALSE(box2->isGroupChecked());

  // Reset unchecks every box of the group.
  box1->setChecked(true);
  box2->setChecked(true);
  box2->resetGroup();
  EXPECT_FALSE(box1->isChecked());
  EXPECT_FALSE(box2->isChecked());
  EXPECT_TRUE(radio->isSelected());

  // Without a parent: no states, and the group is the box itself.
  auto lone = make<TCheckBox>();
  uint8_t out[1] = {9};
  EXPECT_FALSE(lone->getGroupStates(out, 1, true));
  EXPECT_EQ(out[0], 9);
  EXPECT_FALSE(lone->isGroupChecked());
  lone->setChecked(true);
  EXPECT_TRUE(lone->isGroupChecked());
}

// Packed states of three check boxes into a buffer of two.
TEST(Toggle, ThreeCheckBoxesIntoACapacityOfTwo) {
  TObjectRef<TContainer> group(new TContainer());
  auto a = make<TCheckBox>(group.get());
  auto b = make<TCheckBox>(group.get());
  auto c = make<TCheckBox>(group.get());
  c->setChecked(true);
  b->setChecked(true);
  uint8_t out[3] = {7, 7, 7};
  EXPECT_TRUE(a->getGroupStates(out, 2, true));
  EXPECT_EQ(std::vector<int>(out, out + 3), (std::vector<int>{0, 1, 7}));
}

// ---- soft-key labels on a shown window ---------------------------------------------------------------------------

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

class ToggleLabels : public ::testing::Test {
 protected:
  void SetUp() override {
    CJepGraphics::setGraphics(new Screen(), 0);
    app = new Quiet();
    app->addRef();
    TApplication::setTouchMode(false);
    stack = app->getWindowStack(0);
    window = new TWindow();
    window->setBounds(0, 0, 240, 320);
    window->setSoftkeyShown(true);
    box = make<TCheckBox>();
    radio = make<TRadioButton>();
    window->add(box.get());
    window->add(radio.get());
    stack->push(window, nullptr);
  }
  void TearDown() override {
    app->setExitWhenEmpty(true);
    app->release();
    CJepGraphics::setGraphics(nullptr, 0);
    TApplication::setTouchMode(true);
  }
  std::vector<std::string> texts() {
    TSoftkeyPane* pane = stack->getSoftkeyPane();
    std::vector<std::string> out;
    for (int p = 0; p < 3; ++p) out.emplace_back(pane->getSoftkeyText(p).c_str());
    return out;
  }
  void clearPane() { stack->getSoftkeyPane()->setSoftkeyTexts(TString("-"), TString("-"), TString("-")); }

  Quiet* app = nullptr;
  TWindowStack* stack = nullptr;
  TWindow* window = nullptr;
  TObjectRef<TCheckBox> box;
  TObjectRef<TRadioButton> radio;
};

TEST_F(ToggleLabels, FocusAndTogglesNameTheActionOnTheModesKey) {
  ASSERT_NE(stack->getSoftkeyPane(), nullptr);
  clearPane();
  box->setSoftkeyInfo(TCheckBox::TRIGGER_SOFT2, TString("Off"), TString("On"), nullptr, nullptr);
  box->setFocused(true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"-", "-", "On"}));
  send(box.get(), key(P, JEP_KEY_SOFT2));
  EXPECT_TRUE(box->isChecked());
  EXPECT_EQ(texts(), (std::vector<std::string>{"-", "-", "Off"}));

  // A component given for the state shows the text in place of the button.
  TObjectRef<TImageLabel> on(new TImageLabel());
  box->setSoftkeyInfo(TCheckBox::TRIGGER_SOFT1, TString("Off"), TString("On"), nullptr, on.get());
  send(box.get(), key(P, JEP_KEY_SOFT1));
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(stack->getSoftkeyPane()->getSoftkeyComponent(0), on.get());
  EXPECT_STREQ(on->getText().c_str(), "On");
  box->setFocused(false);

  // The radio button offers its text while unselected and clears its key once selected.
  clearPane();
  radio->setFocused(true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"-", "Select", "-"}));
  send(radio.get(), key(P, JEP_KEY_SELECT));
  EXPECT_EQ(texts(), (std::vector<std::string>{"-", "", "-"}));
}

TEST_F(ToggleLabels, NoLabelWithLabellingOffOrOnAWindowWithoutSoftKeys) {
  clearPane();
  box->setSoftkeyEnabled(false);
  radio->setSoftkeyEnabled(false);
  box->setFocused(true);
  send(box.get(), key(P, JEP_KEY_SELECT));
  radio->setFocused(true);
  send(radio.get(), key(P, JEP_KEY_SELECT));
  EXPECT_EQ(texts(), (std::vector<std::string>{"-", "-", "-"}));
  box->setSoftkeyEnabled(true);
  radio->setSoftkeyEnabled(true);
  window->setSoftkeyShown(false);
  box->setFocused(true);
  send(box.get(), key(P, JEP_KEY_SELECT));
  radio->setFocused(true);
  EXPECT_EQ(texts(), (std::vector<std::string>{"-", "-", "-"}));
  EXPECT_TRUE(radio->isSelected());
  EXPECT_FALSE(box->isChecked());
}

}  // namespace
