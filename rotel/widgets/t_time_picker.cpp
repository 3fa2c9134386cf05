// The time picker.
#include "t_time_picker.h"

#include "animation_effect.h"
#include "animator.h"
#include "dialog_button_texts.h"
#include "date_time.h"
#include "port_bootstrap.h"
#include "t_window_stack.h"

namespace {
// The button labels, in the Korean code page.
using dialog_texts::kCancel;
using dialog_texts::kOk;

// Fields 0 to 4 are the half of the day (steps of 12 hours), the hour's tens, the hour, the
// minutes' tens and the minute.
const int kFields = 5;
// During a drag, the sample is refreshed only after more than this many clock units, so on release
// it is at most about that old.
const int kSampleInterval = 100;
const int kStepDelay = 10;
const int kEffectFrames = 20;

// Shared by all pickers through setClock; when null, the port clock is used.
int64_t (*g_clock)() = nullptr;
int64_t clockNow() { return g_clock ? g_clock() : portClockMs(); }

TButton* newButton(const char* text) {
  auto* button = new TButton(TString(text));
  if (button) button->setFocusable(true);
  return button;
}
}  // namespace

JEP_IMPLEMENT_INSTANCE_CLASS(TTimePicker, TDialog)

TTimePicker::TTimePicker() : m_samplePoint(0, 0) {
  // Both buttons join the content pane as focusable but not focused.
  TContainer* pane = getContentPane();
  m_ok = newButton(kOk);
  if (pane && !m_ok.isNull()) pane->add(m_ok.get());
  m_cancel = newButton(kCancel);
  if (pane && !m_cancel.isNull()) pane->add(m_cancel.get());
  for (TButton* b : {m_ok.get(), m_cancel.get()})
    if (b) b->setFocused(false);
  // The skin places the picker and its buttons before its first paint.
  setLayoutNeeded(true);
}

// Stops the timer and detaches its runnable so no later tick reaches onTimer on this picker.
TTimePicker::~TTimePicker() {
  if (!m_stepTimer.isNull()) {
    m_stepTimer->resetTimer();
    m_stepTimer->setRunnable(nullptr);
  }
}

bool TTimePicker::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TDialog::brokerFunction(name, arg1, arg2, result);
}

void TTimePicker::setClock(int64_t (*clock)()) { g_clock = clock; }

// ---- values ------------------------------------------------------------------------------------------------------

void TTimePicker::setAmPm(int amPm) {
  // Only 0 (morning) and 1 (afternoon) are accepted, and the hour moves into that half. For
  // example, 15 with 0 gives 3.
  if (amPm != 0 && amPm != 1) return;
  m_amPm = amPm;
  if (amPm == 0 && m_hour >= 12) m_hour -= 12;
  if (amPm == 1 && m_hour < 12) m_hour += 12;
}

// Out-of-range hours are ignored, and the half of the day follows the hour.
void TTimePicker::setHour(int hour) {
  if (hour < 0 || hour > 23) return;
  m_hour = hour;
  m_amPm = hour < 12 ? 0 : 1;
}

void TTimePicker::setMinute(int minute) {
  if (minute >= 0 && minute <= 59) m_minute = minute;
}

void TTimePicker::setCurrentTime() {
  TDateTime now = TDateTime::now();
  m_hour = now.getHour();
  m_minute = now.getMinute();
  m_amPm = m_hour >= 12 ? 1 : 0;
}

// Undoes at most one overflow, which is all a single step produces. For example, 23:55 plus ten
// minutes is 23:65, then 24:05, then 0:05 in the morning.
void TTimePicker::normalise() {
  if (m_minute >= 60) {
    m_minute -= 60;
    ++m_hour;
  }
  if (m_minute < 0) {
    m_minute += 60;
    --m_hour;
  }
  if (m_hour >= 24) m_hour -= 24;
  if (m_hour < 0) m_hour += 24;
  m_amPm = m_hour < 12 ? 0 : 1;
}

void TTimePicker::increaseField() {
  switch (m_field) {
    // Wrapped by normalise: 15 becomes 27 and then 3; for the tens digit, 14 becomes 24 and then
    // 0.
    case 0: m_hour += 12; break;
    case 1:
      // The tens digit of the dial: only the hours whose tens can rise within their half of the day move.
      if (m_hour == 1 || m_hour == 2 || m_hour == 13 || m_hour == 14) m_hour += 10;
      break;
    case 2: ++m_hour; break;
    case 3: m_minute += 10; break;
    default: ++m_minute; break;
  }
  normalise();
}

// For the tens digit, 10 becomes 9 and 0 becomes 14, while 11, 12 and 23 drop by ten. Other hours
// stay.
void TTimePicker::decreaseField() {
  switch (m_field) {
    case 0: m_hour -= 12; break;
    case 1:
      if (m_hour == 10) m_hour = 9;
      else if (m_hour == 0) m_hour = 14;
      else if (m_hour == 11 || m_hour == 12 || m_hour == 23) m_hour -= 10;
      break;
    case 2: --m_hour; break;
    case 3: m_minute -= 10; break;
    default: --m_minute; break;
  }
  normalise();
}

// ---- ending and opening ------------------------------------------------------------------------------------------

bool TTimePicker::finish(int code) {
  TObject::DispatchScope hold(this);
  // The button lets go first: a picker shown again starts with both buttons up.
  releaseButtons();
  // Taken before the event, and the picker is popped only while it is still on top of that stack.
  TWindowStack* stack = getWindowStack();
  fireEvent(code, 0);
  // A listener may have closed the picker already: the window below it stays.
  if (stack && stack->getTopWindow() == this) stack->pop(nullptr, false);
  return true;
}

void TTimePicker::releaseButtons() {
  for (TButton* b : {m_ok.get(), m_cancel.get()})
    if (b) b->setPressed(false, true);
}

// When asked, a popup effect of kEffectFrames frames runs with per-effect flushing off. If there
// is no animator or effect, the dialog stays shown without it.
void TTimePicker::open(TWindowStack* stack, bool withEffect) {
  TObject::DispatchScope hold(this);
  // Placed by its skin each time it opens.
  setLayoutNeeded(true);
  TDialog::open(stack, withEffect);
  if (!withEffect) return;
  TAnimator* animator = getAnimator();
  if (!animator) return;
  animator->setPerEffectFlush(false);
  TAnimationEffect* effect = animator->createEffect(TAnimator::POPUP, this, true);
  if (!effect) return;
  effect->setParam(TEffectParam(0, kEffectFrames));
  effect->start(0);
}

// ---- keys --------------------------------------------------------------------------------------------------------

bool TTimePicker::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  if (event->getType() != TEvent::KEY_EVENT) return TWindow::handleKeyEvent(event);
  int kind = event->getKeyEventType();
  if (kind == TEvent::KEY_PRESSED) {
    switch (event->getKeyValue()) {
      case JEP_KEY_LEFT:
      case JEP_KEY_RIGHT:
        // Cycles with wrap: left from field 0 gives (0 + 4) % 5 = 4.
        m_field = (m_field + (event->getKeyValue() == JEP_KEY_LEFT ? kFields - 1 : 1)) % kFields;
        repaint();
        return true;
      case JEP_KEY_UP:
        // The value changes at once, and the mark shows the held arrow until the key's release
        // clears it.
        m_upMark = true;
        m_downMark = false;
        increaseField();
        repaint();
        return true;
      case JEP_KEY_DOWN:
        m_downMark = true;
        m_upMark = false;
        decreaseField();
        repaint();
        return true;
      case JEP_KEY_SELECT: {
        // SELECT on a button ends the picker as the button's own release does.
        TContainer* pane = getContentPane();
        TComponent* focused = pane ? pane->getFocusedComponent() : nullptr;
        if (focused && focused == m_ok.get()) return finish(EV_OK);
        if (focused && focused == m_cancel.get()) return finish(EV_CANCEL);
        return TWindow::handleKeyEvent(event);
      }
      default: return TWindow::handleKeyEvent(event);
    }
  }
  // A release is taken only while an arrow mark is up.
  if (kind == TEvent::KEY_RELEASED && (m_upMark || m_downMark)) {
    m_upMark = m_downMark = false;
    repaint();
    return true;
  }
  return TWindow::handleKeyEvent(event);
}

// ---- touches -----------------------------------------------------------------------------------------------------

bool TTimePicker::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  // The skin's hit test names the part under the touch, which chooses every branch below.
  int part = hitTest(event);
  CJepPoint p = event->getPoint();
  TButton* ok = m_ok.get();
  TButton* cancel = m_cancel.get();
  switch (event->getTouchEventType()) {
    case TEvent::TOUCH_DOWN:
    case 4: {
      captureTouch();
      // Arrow parts only set the mark here; the step comes on release.
      if (part == PART_UP) {
        m_upMark = true;
        repaint();
      } else if (part == PART_DOWN) {
        m_downMark = true;
        repaint();
      } else if (part == PART_FOCUSED) {
        // A touch on the focused part starts a drag with its first time and point sample.
        m_dragging = true;
        m_sampleTime = clockNow();
        m_samplePoint = p;
      } else if (part >= PART_FIELD0 && part < PART_FIELD0 + kFields) {
        m_field = part - PART_FIELD0;
        repaint();
      } else if ((part == PART_OK && ok) || (part == PART_CANCEL && cancel)) {
        TButton* b = part == PART_OK ? ok : cancel;
        b->requestFocus(0);
        b->setPressed(true, true);
        b->repaint();
      } else {
        return false;
      }
      return true;
    }
    case TEvent::TOUCH_MOVED:
    case 3: {
      int64_t now = clockNow();
      if (m_dragging && m_sampleTime + kSampleInterval < now) {
        m_sampleTime = now;
        m_samplePoint = p;
      }
      TButton *here = nullptr, *other = nullptr;
      // Sliding onto one button while the other is pressed releases the other. Otherwise the
      // button under the touch takes focus, unless a drag is on.
      if (buttonsOf(part, &here, &other)) {
        if (!here || !other) return false;
        if (other->isPressed()) {
          other->setPressed(false, true);
          return false;
        }
        if (m_dragging) return false;
        here->requestFocus(0);
        here->repaint();
        return true;
      }
      // Leaving both buttons and every field releases both buttons.
      if (part < PART_FIELD0 || part >= PART_FIELD0 + kFields) releaseButtons();
      return false;
    }
    case TEvent::TOUCH_UP: {
      for (TButton* b : {ok, cancel})
        if (b) b->repaint();
      releaseTouch();
      // An arrow press gives one step here, and up wins over down.
      if (m_upMark || m_downMark) {
        if (m_upMark) increaseField();
        else decreaseField();
        m_upMark = m_downMark = false;
        repaint();
        return true;
      }
      if (m_dragging) {
        m_dragging = false;
        // Positive when the finger moved up since the last sample. For example, a sample at y 200
        // and a release at 188 give 12, so the first tick raises the field and leaves 7.
        m_dragStep = m_samplePoint.y - p.y;
        // The timer is made once and kept, with the picker as its runnable.
        if (m_stepTimer.isNull()) {
          m_stepTimer = makeStepTimer();
          // Without a timer the step is dropped: nothing else changes.
          if (m_stepTimer.isNull()) {
            m_dragStep = 0;
            return true;
          }
          m_stepTimer->setRunnable(this);
        }
        m_stepTimer->setTimer(kStepDelay, nullptr);
        return true;
      }
      TButton *here = nullptr, *other = nullptr;
      if (buttonsOf(part, &here, &other)) {
        if (!here || !other) return false;
        // A release on one button while the other shows pressed only lifts the other.
        if (other->isPressed()) {
          other->setPressed(false, true);
          return true;
        }
        if (here->isPressed()) return finish(part == PART_OK ? EV_OK : EV_CANCEL);
      }
      return false;
    }
    default: return false;
  }
}

// Fills the touched button and the other one, either possibly null. Other parts return false and
// leave both outputs as they were.
bool TTimePicker::buttonsOf(int part, TButton** here, TButton** other) {
  if (part != PART_OK && part != PART_CANCEL) return false;
  *here = part == PART_OK ? m_ok.get() : m_cancel.get();
  *other = part == PART_OK ? m_cancel.get() : m_ok.get();
  return true;
}

TTimer* TTimePicker::makeStepTimer() { return new TTimer(true); }

// Each tick steps the field once and moves the remaining distance 5 toward zero. A distance of 0
// counts as upward.
void TTimePicker::onTimer(void*) {
  if (m_dragStep < 0) {
    m_dragStep += 5;
    decreaseField();
  } else {
    m_dragStep -= 5;
    increaseField();
  }
  repaint();
}
