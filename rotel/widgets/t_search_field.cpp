// The search field's submit button: SELECT and taps on the button zone.
#include "t_search_field.h"

JEP_IMPLEMENT_INSTANCE_CLASS(TSearchField, TTextField)

TSearchField::TSearchField() = default;
TSearchField::~TSearchField() = default;

// The skin widens the margin for the button of use type 1, so a change lays the field out again.
void TSearchField::setUseType(int type) {
  // Setting the same type again returns here, so it triggers no relayout or repaint.
  if (m_useType == type) return;
  m_useType = type;
  setLayoutNeeded(true);
  repaint();
}
int TSearchField::getUseType() const { return m_useType; }
bool TSearchField::isSubmitPressed() const { return m_submitPressed; }

void TSearchField::setSubmitPressed(bool pressed) {
  if (m_submitPressed == pressed) return;
  m_submitPressed = pressed;
  repaint();
}

bool TSearchField::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  // With use type 0 the field has no button, and every key goes to the plain text field.
  if (m_useType == 0) return TTextField::handleKeyEvent(event);
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  // Submit needs both halves of SELECT: the press marks the button, and the release fires
  // EV_SUBMIT only if that mark is still set.
  if (event->getType() == TEvent::KEY_EVENT && event->getKeyValue() == JEP_KEY_SELECT) {
    if (event->getKeyEventType() == TEvent::KEY_PRESSED) {
      setSubmitPressed(true);
      return true;
    }
    if (event->getKeyEventType() == TEvent::KEY_RELEASED && m_submitPressed) {
      setSubmitPressed(false);
      fireEvent(EV_SUBMIT, 0);
      return true;
    }
  }
  // Any other key, or a SELECT release with no press before it, clears the mark before normal
  // editing.
  setSubmitPressed(false);
  return TTextField::handleKeyEvent(event);
}

bool TSearchField::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  if (isReadOnly()) return TComponent::handleTouchEvent(event);
  // The skin answers -2 or lower for the button zone, so -1 and above are text touches and clear
  // the mark.
  if (hitTest(event) >= -1) {
    setSubmitPressed(false);
    return TTextField::handleTouchEvent(event);
  }
  TComponent::handleTouchEvent(event);
  CJepPoint p = event->getPoint();
  switch (event->getTouchEventType()) {
    case TEvent::TOUCH_DOWN:
    case 4:
      captureTouch();
      setTouchDownPoint(p);
      setTouchPoint(p);
      m_submitPressed = true;
      repaint();
      break;
    case TEvent::TOUCH_MOVED:
    // A move only tracks the point and returns false. The mark stays set even if the finger leaves
    // the button.
    case 3:
      setTouchPoint(p);
      return false;
    case TEvent::TOUCH_UP:
      releaseTouch();
      setTouchPoint(p);
      if (m_submitPressed) fireEvent(EV_SUBMIT, 0);
      m_submitPressed = false;
      repaint();
      break;
    default:
      break;
  }
  // Down, up and unknown touch types all reach here, so the cursor follows the touch.
  placeCursorAtTouch();
  return true;
}
