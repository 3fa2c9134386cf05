// The check box and the radio button: their two-state models, trigger keys, touch toggling, soft-key labels and
// group walks over the same-class children of the parent.
#include "t_check_box.h"

#include "object_ref.h"
#include "t_container.h"
#include "t_softkey_pane.h"
#include "t_window.h"
#include "t_window_stack.h"

namespace {
// On by default in both records; while it is set, a focused widget writes its action label onto
// the soft-key pane (see labelPane).
constexpr uint32_t kSoftkeyLabelling = 1u << 1;
// The radio button keeps its selected state in this flag bit, not in a separate field, so
// setSoftkeyEnabled must preserve the other bits.
constexpr uint32_t kRadioSelected = 1u << 16;
// In this file the press mark is only tested and cleared, one group member at a time.
constexpr uint32_t kRadioPressMark = 1u << 17;
// The text stands to the right of the box.
constexpr int kToggleTextPosition = 416;

// A key press (never a repeat or release) of the key the mode names.
bool isTrigger(const TEvent* event, int mode) {
  if (event->getType() != TEvent::KEY_EVENT || event->getKeyEventType() != TEvent::KEY_PRESSED) return false;
  // Each key matches exactly one mode, so SELECT with a box in mode TRIGGER_SOFT1 answers false
  // and the key falls through to the image label's handler.
  switch (event->getKeyValue()) {
    case JEP_KEY_SOFT2:
      return mode == TCheckBox::TRIGGER_SOFT2;
    case JEP_KEY_SOFT1:
      return mode == TCheckBox::TRIGGER_SOFT1;
    case JEP_KEY_SELECT:
      return mode == TCheckBox::TRIGGER_SELECT;
    default:
      return false;
  }
}

// Mode 0 maps to position 0 and mode 1 to position 1; every other value, such as 2, 7 or -1, maps
// to position 2.
int softkeyPosition(int mode) { return mode == 0 ? 0 : (mode == 1 ? 1 : 2); }

// The soft-key pane a focused widget with labelling on may write on: null when its window shows no soft keys or
// has no stack or pane.
TSoftkeyPane* labelPane(TComponent* widget, bool labelling) {
  if (!labelling) return nullptr;
  TWindow* window = widget->getWindow();
  // Only the focused widget may label the pane, so a touch toggle on an unfocused widget changes
  // its state but not the soft key.
  if (!window || !window->isSoftkeyShown() || !widget->isFocused()) return nullptr;
  TWindowStack* stack = window->getWindowStack();
  return stack ? stack->getSoftkeyPane() : nullptr;
}

// A component placed on a soft key shows the label's text when it is a label.
void labelComponent(TComponent* component, const TString& text) {
  const TClass* labelClass = TLabel::staticClass();
  // A component that is not a label is still placed on the soft key by the caller, just without
  // the text.
  if (component->getClass() == labelClass || component->isKindOf(labelClass))
    static_cast<TLabel*>(component)->setText(text);
}

void dropTouchHook(TComponent* widget) {
  TWindow* window = widget->getWindow();
  TWindowStack* stack = window ? window->getWindowStack() : nullptr;
  // The stack's hook is set to null whatever hook is installed; without a window or stack nothing
  // happens.
  if (stack) stack->setTouchEventHook(nullptr);
}

// The parent's children of the widget's own class, walked by index with the count read before each step.
template <class Fn>
void forEachGroupMember(TComponent* self, Fn fn) {
  TContainer* parent = self->getParent();
  if (!parent) return;
  // The count is read again on each pass, so children removed inside fn shorten the walk. A false
  // answer from fn ends the walk early.
  for (int i = 0; i < parent->getComponentCount(); ++i) {
    TComponent* child = parent->getComponent(i);
    // The class must match exactly, so a subclass instance is grouped only with instances of that
    // same subclass.
    if (child && child->getClass() == self->getClass() && !fn(i, child)) return;
  }
}
}  // namespace

// ---- check box ---------------------------------------------------------------------------------------------------

struct TCheckBox::Record {
  uint32_t flags = kSoftkeyLabelling;
  int mode = TRIGGER_SELECT;
  // The unchecked text names the action the trigger would perform, so it reads "Check" and the
  // checked text reads "UnCheck".
  TString uncheckedText = TString("Check");
  TString checkedText = TString("UnCheck");
  TObjectRef<TComponent> uncheckedComponent;
  TObjectRef<TComponent> checkedComponent;
  bool checked = false;
  // Touch-tracking marks kept for the touch hook; only ever cleared.
  bool touchMark1 = false;
  bool touchMark2 = false;
  bool pressedLook = false;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TCheckBox, TImageLabel)

TCheckBox::TCheckBox() : m_crecord(new Record()) { setTextPosition(kToggleTextPosition); }
TCheckBox::TCheckBox(const TString& text) : TImageLabel(text), m_crecord(new Record()) {
  setTextPosition(kToggleTextPosition);
}
TCheckBox::TCheckBox(const TString& text, TRectangle margins) : TImageLabel(text, margins), m_crecord(new Record()) {
  setTextPosition(kToggleTextPosition);
}

TCheckBox::~TCheckBox() {
  delete m_crecord;
  m_crecord = nullptr;
}

bool TCheckBox::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (name == "getThis") {
    // The broker answers true for "getThis" even when result is null; every other name goes to the
    // image label.
    if (result) *static_cast<TCheckBox**>(result) = this;
    return true;
  }
  return TImageLabel::brokerFunction(name, arg1, arg2, result);
}

bool TCheckBox::isChecked() { return m_crecord->checked; }

bool TCheckBox::setChecked(bool checked) {
  // The box repaints even when the value is unchanged.
  m_crecord->checked = checked;
  repaint();
  return true;
}

bool TCheckBox::isGroupChecked() {
  // The widget answers true before the parent is consulted, so a checked box without a parent
  // still counts; an unchecked one without a parent answers false.
  if (isChecked()) return true;
  bool any = false;
  forEachGroupMember(this, [&](int, TComponent* child) {
    if (child != this && static_cast<TCheckBox*>(child)->isChecked()) any = true;
    // The walk stops at the first other checked box.
    return !any;
  });
  return any;
}

bool TCheckBox::getGroupStates(uint8_t* out, int capacity, bool packed) {
  TContainer* parent = getParent();
  if (!parent) return false;
  // With a null buffer nothing is written, but the method still answers true.
  if (!out) capacity = 0;
  int count = parent->getComponentCount();
  int k = 0;
  for (int i = 0; i < count; ++i) {
    TComponent* child = parent->getComponent(i);
    bool member = child && child->getClass() == getClass();
    uint8_t state = member && static_cast<TCheckBox*>(child)->isChecked() ? 1 : 0;
    if (member) {
      // Example: children [checked box, label, unchecked box] with capacity 3. Packed gives {1,0}
      // and leaves out[2] untouched; unpacked gives {1,0,0}.
      int at = packed ? k++ : i;
      if (at < capacity) out[at] = state;
    } else if (!packed && i < capacity) {
      out[i] = 0;
    }
  }
  return true;
}

void TCheckBox::setSoftkeyInfo(int mode, const TString& checkedText, const TString& uncheckedText,
                               TComponent* checkedComponent, TComponent* uncheckedComponent) {
  Record& r = *m_crecord;
  r.mode = mode;
  r.checkedText = checkedText;
  r.uncheckedText = uncheckedText;
  // The components are held by reference. Null components make updateSoftkey fall back to the
  // texts.
  r.checkedComponent = checkedComponent;
  r.uncheckedComponent = uncheckedComponent;
}

bool TCheckBox::isSoftkeyEnabled() { return m_crecord->flags & kSoftkeyLabelling; }
void TCheckBox::setSoftkeyEnabled(bool on) {
  m_crecord->flags = on ? (m_crecord->flags | kSoftkeyLabelling) : (m_crecord->flags & ~kSoftkeyLabelling);
}
bool TCheckBox::isPressMarked() { return m_crecord->pressedLook; }
int TCheckBox::getTriggerMode() const { return m_crecord->mode; }
TString TCheckBox::getSoftkeyText(bool checked) const {
  return checked ? m_crecord->checkedText : m_crecord->uncheckedText;
}
TComponent* TCheckBox::getSoftkeyComponent(bool checked) const {
  return (checked ? m_crecord->checkedComponent : m_crecord->uncheckedComponent).get();
}

void TCheckBox::resetGroup() {
  // Every member is unchecked through setChecked, so each one repaints, but no EV_CHECKED or
  // EV_UNCHECKED event is fired.
  forEachGroupMember(this, [](int, TComponent* child) {
    auto* box = static_cast<TCheckBox*>(child);
    box->m_crecord->touchMark1 = false;
    box->m_crecord->touchMark2 = false;
    box->setChecked(false);
    dropTouchHook(box);
    return true;
  });
}

void TCheckBox::clearPressedLook() {
  bool was = m_crecord->pressedLook;
  m_crecord->pressedLook = false;
  // The box repaints only if the pressed look was actually on.
  if (was) repaint();
}

void TCheckBox::updateSoftkey() {
  TSoftkeyPane* pane = labelPane(this, isSoftkeyEnabled());
  if (!pane) return;
  bool checked = isChecked();
  // Example: a checked box in mode 1 writes "UnCheck" on position 1 unless a checked component is
  // set.
  int position = softkeyPosition(m_crecord->mode);
  TString text = getSoftkeyText(checked);
  TObjectRef<TComponent> component(getSoftkeyComponent(checked));
  // When a component is set, the label is placed on the soft key instead of the text, after the
  // text is copied onto it.
  if (component.isNull()) {
    pane->setSoftkeyText(position, text);
  } else {
    labelComponent(component.get(), text);
    pane->setSoftkeyComponent(position, component.get());
  }
  pane->repaint();
}

void TCheckBox::toggle(TEvent* reuse) {
  // The state changes first, so updateSoftkey labels the new state before any listener sees the
  // event.
  bool now = !isChecked();
  setChecked(now);
  updateSoftkey();
  int code = now ? EV_CHECKED : EV_UNCHECKED;
  if (reuse) {
    // The key event object that triggered the toggle is turned into the component event and fired.
    reuse->setComponentEvent(this, code, 0);
    fireComponentEvent(reuse);
  } else {
    fireEvent(code, 0);
  }
}

bool TCheckBox::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  // The behaviour handler gets the event before the focusable and enabled checks.
  if (handleBehaviorEvent(event)) return true;
  if (!isFocusable() || !isEnabled()) return false;
  // A matching trigger is consumed; every other key goes to the image label.
  if (isTrigger(event, m_crecord->mode)) {
    toggle(event);
    return true;
  }
  return TImageLabel::handleKeyEvent(event);
}

bool TCheckBox::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  // The box toggles only on a release while it is pressed. It passes null, so toggle fires a new
  // event rather than reusing the touch event.
  if (event->getType() == TEvent::TOUCH_EVENT && event->getTouchEventType() == TEvent::TOUCH_UP && isPressed()) {
    toggle(nullptr);
    repaint();
  }
  // The image label still receives the touch event whether or not the box toggled.
  return TImageLabel::handleTouchEvent(event);
}

void TCheckBox::setFocused(bool focused, const TEvent* cause) {
  TImageLabel::setFocused(focused, cause);
  if (focused) {
    updateSoftkey();
  } else {
    // Losing focus clears only the first mark and the pressed look; the second mark and the touch
    // hook stay until a touch-up.
    m_crecord->touchMark1 = false;
    clearPressedLook();
  }
}

void TCheckBox::onTouchEvent(const TEvent& event) {
  // Only a touch-up ends tracking: both marks, the pressed look and the stack's hook are cleared.
  if (event.getTouchEventType() != TEvent::TOUCH_UP) return;
  m_crecord->touchMark1 = false;
  m_crecord->touchMark2 = false;
  clearPressedLook();
  dropTouchHook(this);
}

// ---- radio button ------------------------------------------------------------------------------------------------

struct TRadioButton::Record {
  uint32_t flags = kSoftkeyLabelling;
  int mode = TCheckBox::TRIGGER_SELECT;
  // The text offers the action, so it is shown only while the button is not selected.
  TString text = TString("Select");
  TObjectRef<TComponent> component;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TRadioButton, TImageLabel)

TRadioButton::TRadioButton() : m_rrecord(new Record()) { setTextPosition(kToggleTextPosition); }
TRadioButton::TRadioButton(const TString& text) : TImageLabel(text), m_rrecord(new Record()) {
  setTextPosition(kToggleTextPosition);
}
TRadioButton::TRadioButton(const TString& text, TRectangle margins)
    : TImageLabel(text, margins), m_rrecord(new Record()) {
  setTextPosition(kToggleTextPosition);
}

TRadioButton::~TRadioButton() {
  delete m_rrecord;
  m_rrecord = nullptr;
}

bool TRadioButton::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (name == "getThis") {
    if (result) *static_cast<TRadioButton**>(result) = this;
    return true;
  }
  return TImageLabel::brokerFunction(name, arg1, arg2, result);
}

int TRadioButton::getSelectedIndex() {
  int found = -1;
  forEachGroupMember(this, [&](int i, TComponent* child) {
    // The index counts all children of the parent, not just radio buttons. Example: [label, radio,
    // selected radio] gives 2. The walk stops at the first selected one.
    if (static_cast<TRadioButton*>(child)->isSelected()) found = i;
    return found < 0;
  });
  return found;
}

bool TRadioButton::isSelected() { return m_rrecord->flags & kRadioSelected; }

bool TRadioButton::setSelected(bool selected) {
  // An unchanged state returns at once and fires nothing.
  if (selected == isSelected()) return true;
  m_rrecord->flags = selected ? (m_rrecord->flags | kRadioSelected) : (m_rrecord->flags & ~kRadioSelected);
  TContainer* parent = getParent();
  // The button repaints only while its parent has focus.
  if (parent && parent->isFocused()) repaint();
  if (!selected || !parent) return true;
  forEachGroupMember(this, [this](int, TComponent* child) {
    auto* other = static_cast<TRadioButton*>(child);
    // Only the first other selected member is deselected. Its own setSelected(false) call returns
    // right after the repaint, so nothing recurses further.
    if (other == this || !other->isSelected()) return true;
    other->setSelected(false);
    return false;
  });
  // The event is fired after the old selection is cleared, so listeners see a single selected
  // member.
  fireEvent(EV_SELECTED, 0);
  setLayoutNeeded(true);
  return true;
}

void TRadioButton::setSoftkeyInfo(int mode, const TString& text, TComponent* component) {
  m_rrecord->mode = mode;
  m_rrecord->text = text;
  m_rrecord->component = component;
}

bool TRadioButton::isSoftkeyEnabled() { return m_rrecord->flags & kSoftkeyLabelling; }
void TRadioButton::setSoftkeyEnabled(bool on) {
  m_rrecord->flags = on ? (m_rrecord->flags | kSoftkeyLabelling) : (m_rrecord->flags & ~kSoftkeyLabelling);
}
int TRadioButton::getTriggerMode() const { return m_rrecord->mode; }
TString TRadioButton::getSoftkeyText() const { return m_rrecord->text; }
TComponent* TRadioButton::getSoftkeyComponent() const { return m_rrecord->component.get(); }

void TRadioButton::clearGroupPressMark() {
  forEachGroupMember(this, [](int, TComponent* child) {
    auto* button = static_cast<TRadioButton*>(child);
    // Only the first marked member is cleared, and the walk then stops.
    if (!(button->m_rrecord->flags & kRadioPressMark)) return true;
    button->m_rrecord->flags &= ~kRadioPressMark;
    return false;
  });
}

bool TRadioButton::hasGroupPressMark() {
  bool any = false;
  forEachGroupMember(this, [&](int, TComponent* child) {
    any = static_cast<TRadioButton*>(child)->m_rrecord->flags & kRadioPressMark;
    // The walk stops at the first marked member.
    return !any;
  });
  return any;
}

void TRadioButton::updateSoftkey() {
  TSoftkeyPane* pane = labelPane(this, isSoftkeyEnabled());
  if (!pane) return;
  int position = softkeyPosition(m_rrecord->mode);
  TObjectRef<TComponent> component(m_rrecord->component);
  if (isSelected()) {
    // A selected button offers no action, so its soft-key text is blanked.
    pane->setSoftkeyText(position, TString());
  } else if (!component.isNull()) {
    labelComponent(component.get(), m_rrecord->text);
    pane->setSoftkeyComponent(position, component.get());
  } else if (!m_rrecord->text.isEmpty()) {
    // With empty text and no component the soft key keeps what it showed, but the pane is still
    // repainted.
    pane->setSoftkeyText(position, m_rrecord->text);
  }
  pane->repaint();
}

bool TRadioButton::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  if (!isFocusable() || !isEnabled()) return false;
  if (isTrigger(event, m_rrecord->mode)) {
    // A trigger on a button that is already selected is consumed with no effect. The key path
    // fires EV_SELECTED but never JEP_EV_ACTION.
    if (!isSelected()) {
      setSelected(true);
      updateSoftkey();
    }
    return true;
  }
  return TImageLabel::handleKeyEvent(event);
}

bool TRadioButton::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  if (event->getType() == TEvent::TOUCH_EVENT && event->getTouchEventType() == TEvent::TOUCH_UP && isPressed()) {
    if (!isSelected()) {
      setSelected(true);
      // A touch selection fires EV_SELECTED inside setSelected and then JEP_EV_ACTION.
      fireEvent(JEP_EV_ACTION, 0);
    }
    // The soft key is refreshed on every qualifying release, even when the button was already
    // selected.
    updateSoftkey();
  }
  return TImageLabel::handleTouchEvent(event);
}

void TRadioButton::setFocused(bool focused, const TEvent* cause) {
  TImageLabel::setFocused(focused, cause);
  if (focused) updateSoftkey();
}

void TRadioButton::onTouchEvent(const TEvent& event) {
  if (event.getTouchEventType() != TEvent::TOUCH_UP) return;
  m_rrecord->flags &= ~kRadioPressMark;
  // The button's own mark is cleared first, so the group walk clears the first other marked
  // member.
  clearGroupPressMark();
  dropTouchHook(this);
}
