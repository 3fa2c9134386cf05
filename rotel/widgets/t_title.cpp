// The title bars' state and the main title's button touches.
#include "t_title.h"

JEP_IMPLEMENT_INSTANCE_CLASS(TTitle, TImageLabel)

TTitle::TTitle() { setFocusable(true); }
TTitle::~TTitle() = default;

bool TTitle::isButtonPressed() const { return m_buttonPressed; }

// The touch goes first to the behavior handling and then to the touch listener, and either one can
// take it; only if neither does is it tested against the title button.
bool TTitle::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  int hit = hitTest(event);
  int type = event->getTouchEventType();
  // A hit below HIT_BUTTON means a touch off the button, or a skin with no button. The pressed
  // look is cleared here, and the touch is not taken.
  if (hit < HIT_BUTTON) {
    releaseTouch();
    if (m_buttonPressed) {
      m_buttonPressed = false;
      repaint();
    }
    fireEvent(JEP_EV_RELEASED, 0);
    return false;
  }
  // A release fires EVENT_SELECTED only when the button was shown pressed, so a press that slid
  // off and back on is not a selection.
  if (type == TEvent::TOUCH_UP) {
    releaseTouch();
    if (m_buttonPressed) {
      m_buttonPressed = false;
      repaint();
      fireEvent(EVENT_SELECTED, 0);
    }
    fireEvent(JEP_EV_PRESSED, 0);
    return true;
  }
  // Type 4 is handled the same as TOUCH_DOWN.
  if (type == TEvent::TOUCH_DOWN || type == 4) {
    captureTouch();
    m_buttonPressed = true;
    repaint();
    if (!isFocused()) requestFocus(0);
    fireEvent(JEP_EV_PRESSED, 0);
    return true;
  }
  return false;
}

JEP_IMPLEMENT_INSTANCE_CLASS(TSubTitle, TContainer)

TSubTitle::TSubTitle() = default;
TSubTitle::~TSubTitle() = default;
