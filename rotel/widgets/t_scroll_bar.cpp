// Scroll bar value model and touch handling.
#include "t_scroll_bar.h"

#include "component_ui.h"
#include "t_background.h"
#include "t_window.h"

namespace {
// The low four bits keep the part hit by the last press; TOUCH_MOVED reads them to tell a thumb
// drag. kNoPart marks that the last press hit no part.
enum : uint32_t { kPartMask = 0xFu, kNoPart = 1u << 4 };
}

struct TScrollBar::Record {
  int value = 0;
  int maximum = 0;
  int extent = 0;
  int horizontal = 0;
  int step = 0;
  int dragStartValue = 0;
  CJepPoint dragStart;
  // Starting with kNoPart means a type-3 touch that comes before any press changes nothing.
  uint32_t flags = kNoPart;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TScrollBar, TRootClass)

TScrollBar::TScrollBar() : m_brecord(new Record()) { setFocusable(false); }
TScrollBar::~TScrollBar() {
  delete m_brecord;
  m_brecord = nullptr;
}

int TScrollBar::getValue() { return m_brecord->value; }
void TScrollBar::setValue(int value) { m_brecord->value = value; }
int TScrollBar::getMaximum() { return m_brecord->maximum; }
void TScrollBar::setMaximum(int maximum) {
  m_brecord->maximum = maximum;
  setLayoutNeeded(true);
}
int TScrollBar::getExtent() { return m_brecord->extent; }
void TScrollBar::setExtent(int extent) { m_brecord->extent = extent; }
int TScrollBar::getStep() { return m_brecord->step; }
void TScrollBar::setStep(int step) { m_brecord->step = step; }
int TScrollBar::isHorizontal() const { return m_brecord->horizontal; }
void TScrollBar::setHorizontal(int horizontal) { m_brecord->horizontal = horizontal; }

// Keeps the value in 0..maximum-extent. With maximum 500 and extent 200, 350 becomes 300 and -10
// becomes 0. If the extent exceeds the maximum, the upper end is negative and every non-negative
// value yields it.
int TScrollBar::clamp(int value) {
  if (value < 0) return 0;
  int last = m_brecord->maximum - m_brecord->extent;
  return value >= last ? last : value;
}

int TScrollBar::trackLength() {
  int length = getBounds().getHeight();
  if (TComponentUi* ui = getComponentUi()) {
    // A missing property, or one that is not a TBackground, leaves the full height as the track.
    auto* track = dynamic_cast<TBackground*>(static_cast<IObject*>(ui->getProperty(TRACK_PROPERTY)));
    if (track) {
      TMargin m = track->getImageMargin();
      length -= m.top + m.bottom;
    }
  }
  return length;
}

int TScrollBar::handleScrollTouch(TComponent* owner, TEvent* touch, int* newValue) {
  if (!touch) return SCROLL_UNKNOWN;
  Record& r = *m_brecord;
  int kind = touch->getTouchEventType();
  switch (kind) {
    case TEvent::TOUCH_DOWN:
    case 3:
    case 4: {
      if (kind == 3 && (r.flags & kNoPart)) return SCROLL_UNCHANGED;
      r.flags &= ~kNoPart;
      int part = hitTest(touch);
      // The part is stored before the value changes so that the following TOUCH_MOVED touches know
      // whether the thumb was pressed.
      r.flags = (r.flags & ~kPartMask) | (static_cast<uint32_t>(part) & kPartMask);
      int value = r.value;
      switch (part) {
        case PART_STEP_BACK: value -= r.step; break;
        case PART_PAGE_BACK: value -= r.extent; break;
        case PART_PAGE_FORWARD: value += r.extent; break;
        case PART_STEP_FORWARD: value += r.step; break;
        case PART_THUMB:
          r.dragStartValue = getValue();
          r.dragStart = touch->getPoint();
          break;
        case PART_NONE: r.flags |= kNoPart; break;
        default: break;
      }
      // Every part, the thumb and none included, goes through the clamp. So a press can pull a
      // value that lay outside the range back inside and then report its part.
      value = clamp(value);
      if (newValue) *newValue = value;
      if (value == getValue()) return SCROLL_UNCHANGED;
      setValue(value);
      if (owner) owner->repaint();
      return part;
    }
    case TEvent::TOUCH_MOVED: {
      if ((r.flags & kPartMask) != PART_THUMB) return SCROLL_UNCHANGED;
      int track = trackLength();
      // A bar without a track to slide on cannot be dragged.
      if (track <= 0) return SCROLL_UNCHANGED;
      // Pixels become value in proportion to the content: maximum 1000 on a 200-pixel track turns
      // a 30-pixel move into 150. The product is formed in 64 bits so large maxima cannot
      // overflow, and the move is measured from the press, not from the last move.
      int64_t delta = touch->getPoint().y - r.dragStart.y;
      int value = clamp(r.dragStartValue + static_cast<int>(delta * r.maximum / track));
      if (newValue) *newValue = value;
      if (value == getValue()) return SCROLL_UNCHANGED;
      setValue(value);
      repaintInOwner(owner);
      return SCROLL_DRAGGED;
    }
    case TEvent::TOUCH_UP:
      if (newValue) *newValue = getValue();
      // A release leaves the stored part as it is; only the next press replaces it.
      return SCROLL_RELEASED;
    default:
      return SCROLL_UNKNOWN;
  }
}

void TScrollBar::repaintInOwner(TComponent* owner) {
  TWindow* window = owner ? owner->getWindow() : nullptr;
  if (!window) return;
  TRectangle b = getBounds();
  // The bounds are relative to the owner. Shifting them by the owner's absolute location gives the
  // window coordinates that the window repaints.
  b.move(owner->getAbsoluteLocation());
  window->repaint(b);
}
