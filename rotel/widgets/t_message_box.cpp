// The message box, its flip-book animation and its PIN field.
#include "t_message_box.h"

#include "animator.h"
#include "dialog_button_texts.h"
#include "t_check_box.h"
#include "t_label.h"
#include "t_progress_bar.h"
#include "t_window_stack.h"

namespace {
// The button labels, in the Korean code page.
using dialog_texts::kCancel;
using dialog_texts::kOk;
const char kYes[] = "\xBF\xB9";
const char kNo[] = "\xBE\xC6\xB4\xCF\xBF\xE4";
const char kDelete[] = "\xBB\xE8\xC1\xA6";

// The low four bits hold the type 0-11, and bit 5 holds the close-on-complete setting.
enum : uint32_t { BOX_TYPE_MASK = 0xFu, BOX_CLOSE_ON_COMPLETE = 1u << 5 };
const int kBoxTouchOther = 3;
const int kBoxPinLength = 4;
const int kBoxEffectFrames = 20;

// The pair of result codes of a type's buttons: first × 1000 + second; 0 for the types without buttons.
int pairCode(int type) {
  // The first button's result is the thousands part and the second's is the remainder. For
  // example, type 3 gives 3004, so button 1 yields 3 (RESULT_YES) and button 2 yields 4
  // (RESULT_NO). Types 5, 6 and 10 give 2000, so their single button yields RESULT_CANCEL.
  switch (type) {
    case 1:
    case 7: return 1000;
    case 2:
    case 8:
    case 11: return 1002;
    case 3: return 3004;
    case 4: return 5002;
    case 5:
    case 6:
    case 10: return 2000;
    default: return 0;
  }
}

// This builds the message and sub-text labels: multiline and never focused, so the keys go to the
// buttons, check box or PIN field.
TImageLabel* newTextPart() {
  auto* label = new TImageLabel();
  label->setMultiline(true);
  label->setFocusable(false);
  label->setAlignment(18);
  return label;
}

// The slot takes the new part first, which drops its reference to any earlier part. The pane gets
// the part only if it is non-null.
template <class T>
void addPart(TContainer* pane, TObjectRef<T>& slot, T* made) {
  slot = made;
  if (!slot.isNull()) pane->add(slot.get());
}
}  // namespace

// ---- the animation -----------------------------------------------------------------------------------------------

TMessageBoxAnimation::TMessageBoxAnimation() : m_timer(new TTimer()) {
  // The timer calls back this object's onTimer.
  if (!m_timer.isNull()) m_timer->setRunnable(this);
}

// Stopping the timer here keeps a pending tick from reaching a destroyed flip-book.
TMessageBoxAnimation::~TMessageBoxAnimation() { stop(); }

bool TMessageBoxAnimation::addImage(TImage* image) {
  if (!image) return false;
  // Frames start hidden, because paint decides which single frame is visible.
  TObjectRef<TImageLabel> frame(new TImageLabel(image));
  if (frame.isNull()) return false;
  frame->setVisible(false);
  frame->setFocusable(false);
  return add(frame.get()) >= 0;
}

void TMessageBoxAnimation::start() {
  // This arms the timer for one interval. onTimer calls start again after each tick to arm the
  // next one.
  if (!m_timer.isNull()) m_timer->setTimer(m_interval, nullptr);
}

void TMessageBoxAnimation::stop() {
  if (!m_timer.isNull() && m_timer->isRunning()) m_timer->resetTimer();
}

bool TMessageBoxAnimation::isRunning() { return !m_timer.isNull() && m_timer->isRunning(); }

bool TMessageBoxAnimation::paint(CJepGraphics* g) {
  int n = getComponentCount();
  // Every frame is hidden before the current one is shown. An index outside the frames paints
  // nothing and returns false.
  for (int i = 0; i < n; ++i) getComponent(i)->setVisible(false);
  if (m_frame < 0 || m_frame >= n) return false;
  TComponent* shown = getComponent(m_frame);
  shown->setVisible(true);
  TRectangle b = getBounds();
  // The shown frame is stretched to fill the whole flip-book.
  shown->setBounds(0, 0, b.getWidth(), b.getHeight());
  return TContainer::paint(g);
}

void TMessageBoxAnimation::onTimer(void*) {
  int n = getComponentCount();
  // A flip-book with no frames stops itself instead of dividing by zero below.
  if (n == 0) {
    stop();
    return;
  }
  // The index wraps around. With three frames, frame 2 is followed by frame 0.
  m_frame = (m_frame + 1) % n;
  start();
  repaint();
}

// ---- the PIN field -----------------------------------------------------------------------------------------------

TMessageBoxPinField::TMessageBoxPinField(TMessageBox* box) : m_box(box) {
  setFocusable(true);
  setAlignment(18);
  setInputMode(2);
  setInputRestriction(4);
  setPasswordMode(true, false);
  setMaxLength(kBoxPinLength);
}

bool TMessageBoxPinField::handleKeyEvent(TEvent* event) {
  TObject::DispatchScope hold(this);
  // The base class handles the key first, so the length check sees the digit just typed. The
  // fourth digit makes the length 4, which reaches kBoxPinLength and closes the box.
  bool answer = TTextField::handleKeyEvent(event);
  if (m_box && getText().length() >= getMaxLength() && m_box->isCloseOnComplete())
    m_box->close();
  return answer;
}

// ---- the box -----------------------------------------------------------------------------------------------------

// The box's state; it hears the end of the opening effect.
struct TMessageBox::Record : public IEffectListener {
  explicit Record(TMessageBox* owner) : box(owner) {}
  void onEffectStart(int) override {}
  // An animated opening reports EV_OPENED only when the effect finishes, through this call.
  void onEffectFinish(int) override {
    if (box) box->onOpened();
  }

  TMessageBox* box;
  // The initial flags mean type 1 with close-on-complete on. init's setType then replaces the type
  // bits.
  uint32_t flags = 1u | BOX_CLOSE_ON_COMPLETE;
  int result = RESULT_NONE;
  TObjectRef<TImageLabel> message;
  TObjectRef<TImageLabel> subText;
  TObjectRef<TButton> button1;
  TObjectRef<TButton> button2;
  TObjectRef<TProgressBar> progress;
  TObjectRef<TMessageBoxAnimation> animation;
  TObjectRef<TCheckBox> checkBox;
  TObjectRef<TButton> pressed;
  TObjectRef<TMessageBoxPinField> pin;
  // The effect of the last animated opening, kept alive by the store's build until the next one or the box's end;
  // the widget host's leaves it empty.
  TObjectRef<TAnimationEffect> openEffect;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TMessageBox, TDialog)

TMessageBox::TMessageBox() : m_mrecord(nullptr) { init(1); }
TMessageBox::TMessageBox(int type) : m_mrecord(nullptr) { init(type); }
TMessageBox::TMessageBox(int type, const TString& text, const TString& title) : TDialog(title), m_mrecord(nullptr) {
  init(type);
  setText(text);
}

void TMessageBox::init(int type) {
  // The record must exist before setType, because every part and flag lives in it.
  m_mrecord = new Record(this);
  setAutoSize(false);
  setCentered(true);
  setAutoClose(false);
  setType(type);
}

TMessageBox::~TMessageBox() {
  // The animation's timer is stopped and the PIN field is detached, so neither can act on the box
  // after it is deleted.
  if (m_mrecord && !m_mrecord->animation.isNull()) m_mrecord->animation->stop();
  if (m_mrecord && !m_mrecord->pin.isNull()) m_mrecord->pin->forgetBox();
  delete m_mrecord;
  m_mrecord = nullptr;
}

bool TMessageBox::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TDialog::brokerFunction(name, arg1, arg2, result);
}

// ---- content -----------------------------------------------------------------------------------------------------

int TMessageBox::getType() { return static_cast<int>(m_mrecord->flags & BOX_TYPE_MASK); }

int TMessageBox::getButtonCount() {
  switch (getType()) {
    case 0:
    case 9: return 0;
    case 1:
    case 5:
    case 6:
    case 7:
    case 10: return 1;
    default: return 2;
  }
}

void TMessageBox::setType(int type) {
  // A type outside the range leaves the content and the flags untouched.
  if (type < 0 || type > 11) return;
  TContainer* pane = getContentPane();
  if (!pane) return;
  Record& r = *m_mrecord;
  r.flags = (r.flags & ~BOX_TYPE_MASK) | static_cast<uint32_t>(type);
  // The pane is emptied and rebuilt in a fixed order: message, PIN, buttons, progress, animation,
  // sub text, check box. A slot not re-added keeps its object, but getPart reports it as null. For
  // example, after switching from type 7 to type 1, getPart(PART_CHECKBOX) returns null.
  pane->removeAll();
  if (r.message.isNull()) r.message = newTextPart();
  if (!r.message.isNull()) pane->add(r.message.get());
  if (type >= 9) {
    // The old PIN field is detached before it is replaced, so it can no longer close this box.
    if (!r.pin.isNull()) r.pin->forgetBox();
    addPart(pane, r.pin, new TMessageBoxPinField(this));
  }
  int buttons = getButtonCount();
  // The labels line up with pairCode. Type 3 pairs kYes with kNo (3004), type 4 pairs kDelete with
  // kCancel (5002), and types 5, 6 and 10 have kCancel alone (2000).
  const char* first = (type == 5 || type == 6 || type == 10) ? kCancel : type == 3 ? kYes : type == 4 ? kDelete : kOk;
  const char* second = type == 3 ? kNo : kCancel;
#ifdef ROTEL_STORE_BUILD
  // The store's waiting box (type 6) counts its one button but shows none and lets none take the focus.
  if (type == 6) first = "";
#endif
  // Each setType call makes new buttons, so an earlier button object is released through its slot.
  if (buttons >= 1) addPart(pane, r.button1, new TButton(TString(first)));
  if (buttons >= 2) addPart(pane, r.button2, new TButton(TString(second)));
  for (TButton* b : {r.button1.get(), r.button2.get()})
    if (b) b->setFocusable(true);
#ifdef ROTEL_STORE_BUILD
  if (type == 6 && !r.button1.isNull()) {
    r.button1->setVisible(false);
    r.button1->setFocusable(false);
  }
#endif
  addPart(pane, r.progress, new TProgressBar());
  if (!r.progress.isNull()) r.progress->setFocusable(false);
  addPart(pane, r.animation, new TMessageBoxAnimation());
  if (!r.animation.isNull()) r.animation->setFocusable(false);
  // The sub text survives type changes. It is created only by setSubText.
  if (!r.subText.isNull()) pane->add(r.subText.get());
  if (type == 7 || type == 8) {
    addPart(pane, r.checkBox, new TCheckBox());
    if (!r.checkBox.isNull()) r.checkBox->setFocusable(true);
  }
  setLayoutNeeded(true);
  repaint();
}

void TMessageBox::setText(const TString& text) {
  // Text set while the message is not in the pane is dropped.
  if (TComponent* part = getPart(PART_MESSAGE)) {
    static_cast<TImageLabel*>(part)->setText(text);
    setLayoutNeeded(true);
  }
}

TString TMessageBox::getText() { return getPartText(PART_MESSAGE); }

void TMessageBox::setTextAlignment(int flags) {
  if (TComponent* part = getPart(PART_MESSAGE)) {
    static_cast<TImageLabel*>(part)->setAlignment(flags);
    setLayoutNeeded(true);
  }
}

int TMessageBox::getTextAlignment() {
  TComponent* part = getPart(PART_MESSAGE);
  return part ? static_cast<TImageLabel*>(part)->getAlignment() : -1;
}

void TMessageBox::setSubText(const TString& text) {
  Record& r = *m_mrecord;
  if (r.subText.isNull()) {
    TContainer* pane = getContentPane();
    if (!pane) return;
    addPart(pane, r.subText, newTextPart());
    if (r.subText.isNull()) return;
  }
  r.subText->setText(text);
}

TString TMessageBox::getSubText() { return getPartText(PART_SUBTEXT); }

bool TMessageBox::setPartText(int index, const TString& text) {
  TComponent* part = getPart(index);
  if (!part) return false;
  if (index <= PART_BUTTON2 || index == PART_CHECKBOX) static_cast<TLabel*>(part)->setText(text);
  return true;
}

TString TMessageBox::getPartText(int index) {
  TComponent* part = getPart(index);
  if (part && (index <= PART_BUTTON2 || index == PART_CHECKBOX)) return static_cast<TLabel*>(part)->getText();
  return TString("");
}

bool TMessageBox::setCheckText(const char* text) {
  return setPartText(PART_CHECKBOX, TString(text ? text : ""));
}

bool TMessageBox::isChecked() {
  TComponent* part = getPart(PART_CHECKBOX);
  return part && static_cast<TCheckBox*>(part)->isChecked();
}

TComponent* TMessageBox::getPart(int index) {
  Record& r = *m_mrecord;
  TComponent* part = nullptr;
  switch (index) {
    case PART_MESSAGE: part = r.message.get(); break;
    case PART_SUBTEXT: part = r.subText.get(); break;
    case PART_BUTTON1: part = r.button1.get(); break;
    case PART_BUTTON2: part = r.button2.get(); break;
    case PART_PROGRESS: part = r.progress.get(); break;
    case PART_ANIMATION: part = r.animation.get(); break;
    case PART_CHECKBOX: part = r.checkBox.get(); break;
    case PART_PIN: part = r.pin.get(); break;
    default: return nullptr;
  }
  TContainer* pane = getContentPane();
  // A part counts only while it is a child of the pane. A button made for an earlier two-button
  // type stays in its slot, but it is reported as null here.
  return part && pane && pane->getComponentIndex(part) >= 0 ? part : nullptr;
}

int TMessageBox::partIndex(TComponent* c) {
  // Zero means "no part", because part indices start at 1.
  if (!c) return 0;
  for (int i = PART_MESSAGE; i <= PART_PIN; ++i)
    if (getPart(i) == c) return i;
  return 0;
}

bool TMessageBox::focusButton(int index) {
  if (index != PART_BUTTON1 && index != PART_BUTTON2) return false;
  TComponent* part = getPart(index);
  if (!part) return false;
  part->requestFocus(0);
  return true;
}

int TMessageBox::getFocusedButton() {
  TContainer* pane = getContentPane();
  TComponent* focused = pane ? pane->getFocusedComponent() : nullptr;
  int index = partIndex(focused);
  // The result is -1 when the focus is on anything other than a button.
  return index == PART_BUTTON1 || index == PART_BUTTON2 ? index : -1;
}

int TMessageBox::getResult() { return m_mrecord->result; }

void TMessageBox::setCloseOnComplete(bool on) {
  if (on)
    m_mrecord->flags |= BOX_CLOSE_ON_COMPLETE;
  else
    m_mrecord->flags &= ~BOX_CLOSE_ON_COMPLETE;
}

bool TMessageBox::isCloseOnComplete() { return (m_mrecord->flags & BOX_CLOSE_ON_COMPLETE) != 0; }

bool TMessageBox::takeResultFrom(TComponent* c) {
  int index = partIndex(c);
  int code = pairCode(getType());
  // Types 0 and 9 have no result pair, so none of their parts can close the box through this path.
  if (index == 0 || code == 0) return false;
  // Message, sub text, progress and animation parts pass these checks and close the box without
  // changing the result.
  if (index == PART_CHECKBOX || index == PART_PIN) return false;
  // For type 2 (1002), button 1 stores 1 (RESULT_OK) and button 2 stores 2 (RESULT_CANCEL).
  if (index == PART_BUTTON1) m_mrecord->result = code / 1000;
  if (index == PART_BUTTON2) m_mrecord->result = code % 1000;
  return true;
}

// ---- showing -----------------------------------------------------------------------------------------------------

void TMessageBox::onOpened() {
  TObject::DispatchScope hold(this);
  fireEvent(EV_OPENED, 0);
  // Only type 6 runs its flip-book, starting once the box is open.
  if (getType() == 6 && !m_mrecord->animation.isNull()) m_mrecord->animation->start();
}

void TMessageBox::open(TWindowStack* stack, bool withEffect) {
  TObject::DispatchScope hold(this);
  TDialog::open(stack, withEffect);
  if (!withEffect) {
    onOpened();
    return;
  }
  TAnimator* animator = getAnimator();
  TAnimationEffect* effect = animator ? animator->createEffect(TAnimator::POPUP, this, true) : nullptr;
  // The box counts as open at once when no effect is made.
  if (!effect) {
    // No runner to animate with: the box is open all the same.
    onOpened();
    return;
  }
#ifdef ROTEL_STORE_BUILD
  // Assigning the reference releases the effect kept from an earlier opening.
  m_mrecord->openEffect = effect;  // releases the effect of an earlier opening
#endif
  animator->setPerEffectFlush(false);
  effect->setParam(TEffectParam(0, kBoxEffectFrames));
  // The record listens for the end of the effect, which runs kBoxEffectFrames frames, and then
  // calls onOpened.
  effect->setListener(m_mrecord);
  effect->start(0);
}

bool TMessageBox::onPushed(TWindowStack* stack) {
  Record& r = *m_mrecord;
  // Every push starts fresh: no result, no held button and an unchecked box. A box closed by a key
  // without a result therefore reports RESULT_NONE.
  r.result = RESULT_NONE;
  r.pressed = nullptr;
  if (TComponent* check = getPart(PART_CHECKBOX)) static_cast<TCheckBox*>(check)->setChecked(false);
  releaseButtons();
  return TDialog::onPushed(stack);
}

bool TMessageBox::onRemoved() {
  TObject::DispatchScope hold(this);
  // The flip-book is stopped and the whole screen is repainted before EV_CLOSED carries the result
  // to the owner.
  if (getType() == 6 && !m_mrecord->animation.isNull()) m_mrecord->animation->stop();
  if (TWindowStack* stack = getWindowStack()) stack->paint(stack->getScreenBounds(), false);
  fireEvent(EV_CLOSED, m_mrecord->result);
  return TDialog::onRemoved();
}

// ---- keys and touches --------------------------------------------------------------------------------------------

bool TMessageBox::closeByKey() {
  TWindowStack* stack = getWindowStack();
  if (!stack) return false;
  // The pop is refused when the stack forbids closing its last window and it holds no window at
  // index 1.
  if (!stack->isLastWindowClosable() && stack->getWindow(1) == nullptr) return false;
  stack->pop(nullptr, true);
  return true;
}

void TMessageBox::releaseButtons() {
  TContainer* pane = getContentPane();
  for (int i = 0, n = pane ? pane->getComponentCount() : 0; i < n; ++i) {
    // Only button children are looked at, and only pressed ones are reset and repainted.
    auto* button = dynamic_cast<TButton*>(pane->getComponent(i));
    if (button && button->isPressed()) {
      button->setPressed(false, false);
      button->repaint();
    }
  }
}

bool TMessageBox::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  // Media events bypass the box and go straight to their own target.
  if (event->getType() == TEvent::MEDIA_EVENT) {
    TComponent* target = event->getMediaTarget();
    return target ? target->handleKeyEvent(event) : false;
  }
  // Only key presses get the box's handling; other key events go to the window.
  if (event->getType() != TEvent::KEY_EVENT || event->getKeyEventType() != TEvent::KEY_PRESSED)
    return TWindow::handleKeyEvent(event);
  TContainer* pane = getContentPane();
  TComponent* focused = pane ? pane->getFocusedComponent() : nullptr;
  int type = getType();
  switch (event->getKeyValue()) {
    case JEP_KEY_SELECT:
      // SELECT closes the box only when the focused part passes takeResultFrom. Otherwise the
      // window handles the key.
      if (!focused || !focused->isFocusable() || !focused->isEnabled() || !takeResultFrom(focused))
        return TWindow::handleKeyEvent(event);
      return closeByKey();
    case JEP_KEY_CLEAR: {
      TComponent* deepest = findFocusable(true);
      // CLEAR is left to the window for type 9. It is also left to the window for types 10 and 11
      // when the deepest focusable part is a text field. Otherwise it closes the box with the
      // result unchanged.
      if (type == 9 || ((type == 10 || type == 11) && dynamic_cast<TTextField*>(deepest)))
        return TWindow::handleKeyEvent(event);
      return closeByKey();
    }
    case JEP_KEY_DOWN:
    case JEP_KEY_UP:
      // In the check box types, DOWN moves from button 1 to the check box and UP moves back. Any
      // other focus falls through to the window.
      if (type == 7 || type == 8) {
        bool down = event->getKeyValue() == JEP_KEY_DOWN;
        TComponent* from = getPart(down ? PART_BUTTON1 : PART_CHECKBOX);
        TComponent* to = getPart(down ? PART_CHECKBOX : PART_BUTTON1);
        if (from && to && focused == from) {
          to->requestFocus(0);
          return true;
        }
      }
      return TWindow::handleKeyEvent(event);
    default: return TWindow::handleKeyEvent(event);
  }
}

bool TMessageBox::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  TContainer* pane = getContentPane();
  if (!pane) return false;
  Record& r = *m_mrecord;
  CJepPoint p = event->getPoint();
  TRectangle pb = pane->getBounds();
  // The touch point is made relative to the content pane, whose children's bounds are in pane
  // coordinates.
  CJepPoint q(p.x - pb.getX(), p.y - pb.getY());
  int kind = event->getTouchEventType();
  if (TComponent* check = getPart(PART_CHECKBOX)) {
    TRectangle cb = check->getBounds();
    // A touch inside the check box goes only to the check box, translated into its own
    // coordinates, after any held button is released.
    if (cb.contains(q)) {
      releaseButtons();
      TEvent own;
      own.setTouchEvent(kind, CJepPoint(q.x - cb.getX(), q.y - cb.getY()));
      return check->handleTouchEvent(&own);
    }
  }
  // Touch type kBoxTouchOther is left unhandled.
  if (kind == kBoxTouchOther) return false;
  releaseButtons();
  // On release, only the button that took the press counts. Releasing inside it sets the result
  // and pops the box; releasing elsewhere fires JEP_EV_RELEASED and forgets the press.
  if (kind == TEvent::TOUCH_UP) {
    if (r.pressed.isNull()) return false;
    // The local reference keeps the button alive while the pop runs.
    TObjectRef<TButton> button = r.pressed;
    if (button->getBounds().contains(q)) {
      button->setPressed(false, true);
      if (!takeResultFrom(button.get())) return false;
      if (TWindowStack* stack = getWindowStack()) stack->pop(nullptr, true);
      return true;
    }
    fireEvent(JEP_EV_RELEASED, 0);
    r.pressed = nullptr;
    return false;
  }
  TButton* hit = nullptr;
  // The first button in pane order whose bounds hold the point wins.
  for (int i = 0, n = pane->getComponentCount(); i < n && !hit; ++i) {
    auto* button = dynamic_cast<TButton*>(pane->getComponent(i));
    if (button && button->getBounds().contains(q)) hit = button;
  }
  // A touch on no button is passed to the container handling after JEP_EV_PRESSED fires.
  if (!hit) {
    fireEvent(JEP_EV_PRESSED, 0);
    r.pressed = nullptr;
    return TContainer::handleTouchEvent(event);
  }
  if (!hit->isFocusable() || !hit->isEnabled()) {
    r.pressed = nullptr;
    return false;
  }
  // Returning over the held button presses it again, since releaseButtons has just released it.
  if (hit == r.pressed.get()) {
    hit->setPressed(true, true);
    return false;
  }
  // A new press is taken only on a down event while no button is held.
  if (r.pressed.isNull() && (kind == TEvent::TOUCH_DOWN || kind == 4)) {
    hit->requestFocus(0);
    hit->setPressed(true, true);
    hit->repaint();
    r.pressed = hit;
    return true;
  }
  // A touch that reaches another button while one is held is consumed without effect.
  return true;
}
