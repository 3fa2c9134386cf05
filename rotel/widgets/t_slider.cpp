// The slider: thumb state, touches and the value under the thumb.
#include "t_slider.h"

#include <cstdint>

#include "component_ui.h"
#include "t_image.h"

namespace {
enum : uint32_t { kValueDriven = 1u << 16 };
// The skin's inset between the slider's edges and its bar (a margin).
const int kBarInsetProperty = 53000;
}  // namespace

struct TSlider::Record {
  uint32_t flags = 0;
  int thumbPosition = 0;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TSlider, TProgressBar)

TSlider::TSlider() : m_srecord(new Record()) {}
TSlider::TSlider(int maximum, int minimum, int value) : TProgressBar(maximum, minimum, value), m_srecord(new Record()) {}

TSlider::~TSlider() {
  delete m_srecord;
  m_srecord = nullptr;
}

bool TSlider::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TProgressBar::brokerFunction(name, arg1, arg2, result);
}

bool TSlider::setValue(int v) {
  bool taken = TProgressBar::setValue(v);
  setValueDriven(true);
  return taken;
}

int TSlider::getThumbPosition() { return m_srecord->thumbPosition; }
bool TSlider::isValueDriven() { return (m_srecord->flags & kValueDriven) != 0; }
void TSlider::setValueDriven(bool on) {
  if (on)
    m_srecord->flags |= kValueDriven;
  else
    m_srecord->flags &= ~kValueDriven;
}

void TSlider::setThumbPosition(int x) {
  m_srecord->thumbPosition = x;
  if (isValueDriven()) return;
  TComponentUi* ui = getComponentUi();
  auto* thumb = ui ? dynamic_cast<TImage*>(static_cast<IObject*>(ui->getProperty(THUMB_PROPERTY))) : nullptr;
  if (!thumb) return;
  // The position counts from the bar's left end, so that the thumb the skin draws there lies under the finger.
  const void* inset = ui->getProperty(kBarInsetProperty);
  TMargin m = inset ? *static_cast<const TMargin*>(inset) : TMargin();
  int64_t t = thumb->getWidth();
  int64_t span = int64_t{getBounds().getWidth()} - m.left - m.right;
  int64_t at = int64_t{x} - m.left;
  int64_t minimum = getMinimum(), maximum = getMaximum();
  int64_t value;
  if (span - t <= 0)  // a bar no wider than its thumb: either end, by the half touched
    value = at * 2 < span ? minimum : maximum;
  else
    value = minimum + ((at - t / 2) * (maximum - minimum)) / (span - t);
#ifdef ROTEL_STORE_BUILD
  // The store's slider does not pull a touch beyond either end of the track onto that end: the bar refuses the
  // value and keeps its own. A value no int can hold is refused the same way rather than cut to an int.
  if (value >= INT32_MIN && value <= INT32_MAX) setValue(static_cast<int>(value));
#else
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  setValue(static_cast<int>(value));
#endif
  m_srecord->thumbPosition = static_cast<int>(at);
  setValueDriven(false);
}

bool TSlider::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  int zone = hitTest(event);
  int type = event->getTouchEventType();
  switch (type) {
    case TEvent::TOUCH_DOWN:
    case 4:
      captureTouch();
      // fall through: a press is handled as a move that also jumps to the bar
    case TEvent::TOUCH_MOVED:
      if (zone == ZONE_OUTSIDE) {
        fireEvent(10, 0);
        return false;
      }
      if (type == TEvent::TOUCH_DOWN) fireEvent(9, 0);
      if (!isFocused()) requestFocus(0);
      if (zone == ZONE_THUMB || ((type == TEvent::TOUCH_DOWN || type == 4) && zone == ZONE_BAR))
        setThumbPosition(event->getPoint().x);
      return true;
    case TEvent::TOUCH_UP:
      releaseTouch();
      fireEvent(10, 0);
      repaint();
      return true;
    default:
      return TProgressBar::handleTouchEvent(event);
  }
}

void TSlider::setFocused(bool focused, const TEvent* cause) {
  TProgressBar::setFocused(focused, cause);
  if (!focused) releaseTouch();
}
