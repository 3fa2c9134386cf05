// The menu bar's buttons and touches.
#include "t_menubar.h"

// The class is registered with TRootClass as its base class, while the C++ base is TComponent.
JEP_IMPLEMENT_INSTANCE_CLASS(TMenubar, TRootClass)

TMenubar::TMenubar() { setFocusable(true); }
TMenubar::~TMenubar() = default;

void TMenubar::setExtraButton(bool on) {
  m_extra = on;
  setLayoutNeeded(true);
}

bool TMenubar::hasExtraButton() const { return m_extra; }

void TMenubar::addButton(TImage* normal, TImage* selected) {
  // Storing only while m_count is below MAX_BUTTONS keeps every write inside the two arrays.
  if ((!normal && !selected) || m_count >= MAX_BUTTONS) return;
  m_normal[m_count] = normal;
  m_selected[m_count] = selected;
  ++m_count;
}

void TMenubar::insertButton(int index, TImage* normal, TImage* selected) {
  // The full-bar check leaves slot m_count free, so the shift below can write one entry past the
  // last button.
  if ((!normal && !selected) || index < 0 || index >= MAX_BUTTONS || m_count >= MAX_BUTTONS) return;
  if (index >= m_count) {
    addButton(normal, selected);
    return;
  }
  // The shift runs from the top down so each entry is copied before it is overwritten. For
  // example, inserting at 1 with three buttons moves entry 2 to 3, then entry 1 to 2.
  for (int i = m_count; i > index; --i) {
    m_normal[i] = m_normal[i - 1].get();
    m_selected[i] = m_selected[i - 1].get();
  }
  m_normal[index] = normal;
  m_selected[index] = selected;
  ++m_count;
}

void TMenubar::setButtonImage(int index, TImage* image, bool selected) {
  if (!image || index < 0 || index >= MAX_BUTTONS) return;
  (selected ? m_selected : m_normal)[index] = image;
}

void TMenubar::removeButton(int index) {
  if (index < 0 || index >= MAX_BUTTONS || m_count == 0) return;
  // An index in the unused slots removes the last button. For example, index 4 with three buttons
  // removes entry 2.
  if (index >= m_count) index = m_count - 1;
  --m_count;
  for (int i = index; i < m_count; ++i) {
    m_normal[i] = m_normal[i + 1].get();
    m_selected[i] = m_selected[i + 1].get();
  }
  // The old top slot drops its references, so unused slots hold no images.
  m_normal[m_count] = nullptr;
  m_selected[m_count] = nullptr;
}

void TMenubar::removeAllButtons() {
  for (int i = 0; i < m_count; ++i) {
    m_normal[i] = nullptr;
    m_selected[i] = nullptr;
  }
  m_count = 0;
}

TImage* TMenubar::getButtonImage(int index, bool selected) const {
  if (index < 0 || index >= MAX_BUTTONS) return nullptr;
  return (selected ? m_selected : m_normal)[index].get();
}

// With five buttons and the extra button shown, the fifth cell belongs to the extra button, so
// only 4 are counted.
int TMenubar::getButtonCount() const { return m_count == MAX_BUTTONS && m_extra ? MAX_BUTTONS - 1 : m_count; }

int TMenubar::getPressedIndex() const { return m_pressed; }

bool TMenubar::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  int hit = hitTest(event);
  switch (event->getTouchEventType()) {
    case TEvent::TOUCH_DOWN:
    case 4:
      captureTouch();
      // A second press while a cell is held keeps the first.
      if (m_pressed == -1 && hit >= 0) {
        m_pressed = hit;
        repaint();
      }
      fireEvent(JEP_EV_PRESSED, 0);
      if (!isFocused()) requestFocus(0);
      return true;
    case TEvent::TOUCH_MOVED:
      // Sliding off the pressed cell cancels the press, so the later TOUCH_UP takes the m_pressed
      // == -1 branch and only fires JEP_EV_RELEASED.
      if (hit != m_pressed) {
        repaint();
        m_pressed = -1;
        fireEvent(JEP_EV_RELEASED, 0);
      }
      return true;
    case TEvent::TOUCH_UP: {
      releaseTouch();
      if (m_pressed == -1) {
        fireEvent(JEP_EV_RELEASED, 0);
        return true;
      }
      repaint();
      // A button counts only when it is released on the same cell it was pressed on.
      bool same = hit == m_pressed;
      m_pressed = -1;
      if (!same) return true;
      // The cell just past the ordinary buttons is the extra one. With three buttons and the extra
      // button shown, cell 3 sends EVENT_EXTRA_SELECTED. With five, getButtonCount is 4, so cell 4
      // does.
      fireEvent(m_extra && hit == getButtonCount() ? EVENT_EXTRA_SELECTED : EVENT_SELECTED, hit);
      fireEvent(JEP_EV_RELEASED, 0);
      return true;
    }
    default:
      return false;
  }
}

void TMenubar::setFocused(bool focused, const TEvent* cause) {
  TComponent::setFocused(focused, cause);
  // This reads the focus after the base call has applied it, so only an actual loss of focus
  // clears the press.
  if (!isFocused()) m_pressed = -1;
}
