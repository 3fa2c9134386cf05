// The calendar dialog and its buttons.
#include "t_calendar.h"

#include "animation_effect.h"
#include "animator.h"
#include "dialog_button_texts.h"
#include "t_label.h"
#include "t_window_stack.h"

namespace {
// The end button labels, in the Korean code page.
using dialog_texts::kCancel;
using dialog_texts::kOk;

// Seconds in a day and in a week. A year step adds kYear, plus one day when it crosses 29
// February.
const int64_t kDay = 86400;
const int64_t kWeek = 604800;
const int64_t kYear = 365 * kDay;
// The frame count of the popup effect that open starts.
const int kOpeningFrames = 20;
// The touch kind the port repeats while a finger stays down.
const int kTouchHeld = 3;
// Treated like TOUCH_DOWN when pressing buttons and picking days.
const int kTouchOther = 4;

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// Any step or digit entry that would leave this year range is refused.
bool inRange(int year) { return year >= TCalendar::kFirstYear && year <= TCalendar::kLastYear; }

// The counted reference keeps the button alive while it is set up and added; the pointer returned
// is not a counted reference.
TButton* newButton(TContainer* row, int tag, const char* text) {
  TObjectRef<TButton> button(new TButton(TString(text)));
  if (button.isNull()) return nullptr;
  button->setFocusable(true);
  button->setTag(tag);
  row->add(button.get());
  return button.get();
}

TContainer* newRow(int tag) {
  auto* row = new TContainer();
  if (row) row->setTag(tag);
  return row;
}
}  // namespace

// ---- the buttons -------------------------------------------------------------------------------------------------

TCalendarButtons::TCalendarButtons(TCalendar* calendar) {
  // Without a calendar or a content pane nothing is built, and getButton later finds no buttons.
  TContainer* pane = calendar ? calendar->getContentPane() : nullptr;
  if (!pane) return;
  TObjectRef<TContainer> header(newRow(TCalendar::TAG_HEADER));
  TObjectRef<TContainer> body(newRow(TCalendar::TAG_BODY));
  if (header.isNull() || body.isNull()) return;
  // The header gets one empty-text button for each tag from TAG_YEAR_BACK to TAG_MONTH_FORWARD, in
  // tag order; the body gets the OK and Cancel buttons.
  for (int tag = TCalendar::TAG_YEAR_BACK; tag <= TCalendar::TAG_MONTH_FORWARD; ++tag) newButton(header.get(), tag, "");
  pane->add(header.get());
  newButton(body.get(), TCalendar::TAG_OK, kOk);
  newButton(body.get(), TCalendar::TAG_CANCEL, kCancel);
  pane->add(body.get());
}

// ---- the calendar ------------------------------------------------------------------------------------------------

JEP_IMPLEMENT_INSTANCE_CLASS(TCalendar, TDialog)

TCalendar::TCalendar() { init(); }

// A year out of range leaves today selected; the false from setDate is not passed on.
TCalendar::TCalendar(int year, int month, int day) {
  init();
  setDate(year, month, day);
}

// m_previous starts equal to today, so the first announceChange fires only for the parts that a
// new date changes.
void TCalendar::init() {
  m_selected = TDateTime::now();
  m_previous = m_selected;
  m_buttons = new TCalendarButtons(this);
}

TCalendar::~TCalendar() {
  delete m_buttons;
  m_buttons = nullptr;
}

TComponent* TCalendar::row(int tag) { return findComponentByTag(tag); }

TButton* TCalendar::getButton(int tag) {
  // Tags outside the button range give null, and dynamic_cast gives null for a tag whose component
  // is not a button.
  if (tag < TAG_YEAR_BACK || tag > TAG_CANCEL) return nullptr;
  return dynamic_cast<TButton*>(findComponentByTag(tag));
}

// ---- dates -------------------------------------------------------------------------------------------------------

void TCalendar::announceChange() {
  TObject::DispatchScope hold(this);
  // m_previous is updated before any event fires, so a handler that changes the date again is
  // compared with the date just announced. Events go year, month, day, each at most once.
  int y = m_selected.getYear(), m = m_selected.getMonth(), d = m_selected.getDay();
  bool year = y != m_previous.getYear();
  bool month = m != m_previous.getMonth();
  bool day = d != m_previous.getDay();
  m_previous = m_selected;
  if (year) fireEvent(EV_YEAR_CHANGED, 0);
  if (month) fireEvent(EV_MONTH_CHANGED, 0);
  if (day) fireEvent(EV_DAY_CHANGED, 0);
}

bool TCalendar::moveTo(int year, int month, int day) {
  // Only the year is checked here; stepMonth clamps the day before calling.
  if (!inRange(year)) return false;
  m_selected = TDateTime(year, month, day, 0, 0, 0, -1);
  announceChange();
  return true;
}

bool TCalendar::setDate(int year, int month, int day) { return moveTo(year, month, day); }

bool TCalendar::setDay(int day) { return setDate(m_selected.getYear(), m_selected.getMonth(), day); }

bool TCalendar::setStartDate(int type) {
  // Type 0 selects today, 1 yesterday and 2 tomorrow, by moving one day's seconds from now; other
  // values are refused.
  if (type < 0 || type > 2) return false;
  TDateTime day = TDateTime::now();
  if (type == 1) day = TDateTime(day.getValue() - kDay);
  if (type == 2) day = TDateTime(day.getValue() + kDay);
  return setDate(day.getYear(), day.getMonth(), day.getDay());
}

void TCalendar::resetDigitEntry() {
  m_monthDigits = 0;
  m_yearDigits = 0;
}

int TCalendar::stepBySeconds(int64_t seconds) {
  TDateTime to(m_selected.getValue() + seconds);
  // A step that would leave the year range is refused, and the date stays where it is.
  if (!inRange(to.getYear())) return STEP_REFUSED;
  // The digit entries then hold the month and year stepped from, and the next typed digit is taken
  // against them.
  m_monthDigits = m_selected.getMonth();
  m_yearDigits = m_selected.getYear();
  m_selected = to;
  announceChange();
  return STEP_CHANGED;
}

int TCalendar::previousDay() { return stepBySeconds(-kDay); }
int TCalendar::nextDay() { return stepBySeconds(kDay); }
int TCalendar::previousWeek() { return stepBySeconds(-kWeek); }
int TCalendar::nextWeek() { return stepBySeconds(kWeek); }

// A year step crosses one 29 February when the date lies before it in a leap year, or after February in a year
// followed by a leap year; 29 February itself goes to the 28th.
int TCalendar::nextYear() {
  int y = m_selected.getYear(), m = m_selected.getMonth(), d = m_selected.getDay();
  // Example: 2023-03-01 goes forward 366 days to 2024-03-01, because 2024 is a leap year and the
  // date is after February; 2024-01-10 also goes 366 days, to 2025-01-10.
  if (!inRange(y) || y + 1 > kLastYear) return STEP_REFUSED;
  bool beforeLeapDay = m < 2 || (m == 2 && d < 29);
  bool extra = beforeLeapDay ? isLeap(y) : isLeap(y + 1);
  m_selected = TDateTime(m_selected.getValue() + kYear + (extra ? kDay : 0));
  announceChange();
  return STEP_CHANGED;
}

int TCalendar::previousYear() {
  int y = m_selected.getYear(), m = m_selected.getMonth(), d = m_selected.getDay();
  // Example: 2024-03-01 goes back 366 days to 2023-03-01, and 2024-02-29 goes back 366 days to
  // 2023-02-28.
  if (!inRange(y) || y - 1 < kFirstYear) return STEP_REFUSED;
  bool beforeLeapDay = m < 2 || (m == 2 && d < 29);
  bool extra = beforeLeapDay ? isLeap(y - 1) : isLeap(y);
  m_selected = TDateTime(m_selected.getValue() - kYear - (extra ? kDay : 0));
  announceChange();
  return STEP_CHANGED;
}

int TCalendar::stepMonth(int delta) {
  int y = m_selected.getYear(), m = m_selected.getMonth() + delta, d = m_selected.getDay();
  // The year changes at the ends: December plus one is January of the next year. A day past the
  // new month's length is clamped, so 31 January forward gives 28 February, or 29 in a leap year.
  if (m > 12) {
    m = 1;
    ++y;
  } else if (m < 1) {
    m = 12;
    --y;
  }
  if (!inRange(y)) return STEP_REFUSED;
  int days = TDateTime::getDaysInMonth(y, m);
  return moveTo(y, m, d > days ? days : d) ? STEP_CHANGED : STEP_REFUSED;
}

int TCalendar::nextMonth() { return stepMonth(1); }
int TCalendar::previousMonth() { return stepMonth(-1); }

// Typing 1 then 2 gives January then December; 1, 1, 2 gives January, November, December.
int TCalendar::enterMonthDigit(int digit) {
  int p = m_monthDigits;
  // The previous digit is tried as a tens digit. A value over 12, or 0, falls back to this digit
  // alone: 1 then 3 gives January then March, and a lone 0 selects nothing.
  int v = p != 0 ? p * 10 + digit : digit;
  if (v > 12 || v == 0) {
    p = 0;
    v = digit;
  }
  // After 10 or 12 the entry starts afresh; after 11 a 1 is kept, so a following 2 reads as 12.
  if (v > 9)
    p = v == 11 ? 1 : 0;
  else
    p = digit;
  // A value that is no month (a whole value past 12, or below 1) starts the entry again and changes nothing.
  if (v < 1 || v > 12) {
    m_monthDigits = 0;
    return STEP_CHANGED;
  }
  m_monthDigits = p;
  moveTo(m_selected.getYear(), v, m_selected.getDay());
  return STEP_CHANGED;
}

// Typing 2, 0, 1, 0 selects 2010 on the fourth digit; a partial year is kept times ten.
int TCalendar::enterYearDigit(int digit) {
  int p = m_yearDigits;
  int v = p != 0 ? p + digit : digit;
  // A partial value already inside the range selects its year at once.
  if (inRange(v)) {
    m_yearDigits = 0;
    moveTo(v, m_selected.getMonth(), m_selected.getDay());
    return STEP_CHANGED;
  }
  // Past the last year (or below nothing) the entry starts again from 0.
  if (v > kLastYear || v < 0) v = 0;
  m_yearDigits = v * 10;
  return STEP_CHANGED;
}

// ---- showing -----------------------------------------------------------------------------------------------------

void TCalendar::open(TWindowStack* stack, bool withEffect) {
  if (!withEffect) return;
  TObject::DispatchScope hold(this);
  TDialog::open(stack, withEffect);
  TAnimator* animator = getAnimator();
  if (!animator) return;
  // Per-effect flush is set before the effect is made; a missing animator or effect leaves the
  // dialog open without animation.
  animator->setPerEffectFlush(true);
  TAnimationEffect* effect = animator->createEffect(TAnimator::POPUP, this, true);
  if (!effect) return;
  effect->setParam(TEffectParam(0, kOpeningFrames));
  effect->start(0);
}

void TCalendar::releaseButtons() {
  // Clears the pressed look of every button; m_buttons->pressed, which records the held button, is
  // left alone here.
  for (int tag = TAG_YEAR_BACK; tag <= TAG_CANCEL; ++tag) {
    TButton* button = getButton(tag);
    if (button && button->isPressed()) {
      button->setPressed(false, false);
      button->repaint();
    }
  }
}

bool TCalendar::onPushed(TWindowStack* stack) {
  // Each new showing starts with no partial digit entry and no pressed buttons.
  resetDigitEntry();
  releaseButtons();
  // Laid out again on the stack it is shown on: the skin places it on that screen.
  setLayoutNeeded(true);
  return TDialog::onPushed(stack);
}

bool TCalendar::onRemoved() {
  TObject::DispatchScope hold(this);
  resetDigitEntry();
  // Repaints the stack's whole screen so that nothing of the dialog stays where it was.
  if (TWindowStack* stack = getWindowStack()) stack->paint(stack->getScreenBounds(), false);
  return TDialog::onRemoved();
}

bool TCalendar::end(int how) {
  TObject::DispatchScope hold(this);
  // EV_ENDED carries how (0 for OK, 1 for cancel) and fires before the dialog is popped.
  fireEvent(EV_ENDED, how);
  if (TWindowStack* stack = getWindowStack()) stack->pop(nullptr, false);
  return true;
}

void TCalendar::repaintRows() {
  if (TComponent* header = row(TAG_HEADER)) header->repaint();
  if (TComponent* body = row(TAG_BODY)) body->repaint();
}

// ---- keys and touches --------------------------------------------------------------------------------------------

bool TCalendar::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  // Only KEY_PRESSED key events are handled here; anything else returns false.
  if (event->getType() != TEvent::KEY_EVENT || event->getKeyEventType() != TEvent::KEY_PRESSED) return false;
  if (handleBehaviorEvent(event)) return true;
  int answer;
  switch (event->getKeyValue()) {
    // CLEAR ends as cancel and SELECT as OK; the arrows step by a week or a day, and other keys go
    // to TWindow.
    case JEP_KEY_CLEAR: return end(1);
    case JEP_KEY_SELECT: return end(0);
    case JEP_KEY_UP: answer = previousWeek(); break;
    case JEP_KEY_DOWN: answer = nextWeek(); break;
    case JEP_KEY_LEFT: answer = previousDay(); break;
    case JEP_KEY_RIGHT: answer = nextDay(); break;
    default: return TWindow::handleKeyEvent(event);
  }
  if (answer == STEP_CHANGED) {
    if (TContainer* pane = getContentPane()) pane->repaint();
  } else {
    // A refused step changes nothing on screen and reports EV_STEP_REFUSED.
    fireEvent(EV_STEP_REFUSED, 0);
  }
  return true;
}

bool TCalendar::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  TContainer* pane = getContentPane();
  if (!pane || !m_buttons) return false;
  CJepPoint at = event->getPoint();
  CJepPoint pl = pane->getLocation();
  // The point in the content pane's coordinates; each button test below shifts it again by the
  // button's row.
  CJepPoint p(at.x - pl.x, at.y - pl.y);
  int kind = event->getTouchEventType();
  // held keeps a counted reference to the button pressed by an earlier touch before releaseButtons
  // clears every pressed look.
  TObjectRef<TComponent> held = m_buttons->pressed;
  releaseButtons();

  // OK and Cancel act on release, and only when the finger comes up on the same button it went
  // down on.
  if (kind == TEvent::TOUCH_UP) {
    releaseTouch();
    for (int tag = TAG_YEAR_BACK; tag <= TAG_CANCEL; ++tag) {
      TButton* button = getButton(tag);
      if (!button) break;
      TContainer* parent = button->getParent();
      CJepPoint o = parent ? parent->getLocation() : CJepPoint(0, 0);
      CJepPoint q(p.x - o.x, p.y - o.y);
      if (button == held.get() && button->getBounds().contains(q) && (tag == TAG_OK || tag == TAG_CANCEL)) {
        m_buttons->pressed = nullptr;
        return end(tag == TAG_OK ? 0 : 1);
      }
    }
  } else {
    // Every kind of touch except the repeated hold captures the touch, so later touches come here.
    if (kind != kTouchHeld) captureTouch();
    bool onButton = false;
    for (int tag = TAG_YEAR_BACK; tag <= TAG_CANCEL && !onButton; ++tag) {
      TButton* button = getButton(tag);
      TContainer* parent = button ? button->getParent() : nullptr;
      if (!parent) break;
      CJepPoint o = parent->getLocation();
      if (!button->getBounds().contains(CJepPoint(p.x - o.x, p.y - o.y))) continue;
      onButton = true;
      // Back on the button it pressed, a move only shows that button pressed again, and nothing
      // steps.
      if (button == held.get() && kind != kTouchHeld) {
        button->setPressed(true, false);
        return false;
      }
      // A fresh press, or a repeat while a button is held, presses the button under the finger.
      // Year and month buttons step at once, so holding one steps on each repeat; OK and Cancel
      // wait for the release.
      if ((held.isNull() && (kind == TEvent::TOUCH_DOWN || kind == kTouchOther)) ||
          (!held.isNull() && kind == kTouchHeld)) {
        button->requestFocus(0);
        button->setPressed(true, false);
        button->repaint();
        m_buttons->pressed = button;
        int stepped = -1;
        if (tag == TAG_YEAR_BACK) stepped = previousYear();
        if (tag == TAG_YEAR_FORWARD) stepped = nextYear();
        if (tag == TAG_MONTH_BACK) stepped = previousMonth();
        if (tag == TAG_MONTH_FORWARD) stepped = nextMonth();
        if (stepped >= 0) repaintRows();
      }
      // On a button the touch counts as handled even when nothing was pressed.
      return true;
    }
    m_buttons->pressed = nullptr;
    TComponent* body = row(TAG_BODY);
    TComponentUi* ui = getComponentUi();
    if ((kind == TEvent::TOUCH_DOWN || kind == kTouchOther) && body && ui) {
      TRectangle bb = body->getBounds();
      if (bb.contains(p)) {
        int y = m_selected.getYear(), m = m_selected.getMonth();
        if (y < 0) return false;
        // The skin maps the point, taken relative to the body row, to a day of the month; anything
        // outside 1 to the month's length is ignored.
        int day = ui->containsPoint(this, CJepPoint(p.x - bb.getX(), p.y - bb.getY()));
        if (day >= 1 && day <= TDateTime::getDaysInMonth(y, m)) {
          setDate(y, m, day);
          repaintRows();
          return true;
        }
      }
    }
  }
  // Touches that no branch handled end with nothing held and the rows repainted, before the
  // container's own handling.
  m_buttons->pressed = nullptr;
  repaintRows();
  return TContainer::handleTouchEvent(event);
}
