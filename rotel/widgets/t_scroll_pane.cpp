// Scroll pane: offset and bar, visible range, focus follow, key navigation, touch dragging and kinetic scrolling.
#include "t_scroll_pane.h"

#include <cstring>
#include <initializer_list>

#include "component_ui.h"
#include "port_bootstrap.h"
#include "t_image.h"
#include "t_scroll_bar.h"
#include "t_window.h"
#include "t_window_stack.h"

namespace {

// Bits 0-1 hold the scroll direction (1 is horizontal; every other value counts as vertical), bits
// 2-3 the key scroll mode, bits 4-6 options, and bits 16-23 state that changes while the pane is
// touched or scrolled.
enum : uint32_t {
  kDirection = 3u,
  kKeyModeShift = 2,
  kKeyMode = 3u << kKeyModeShift,
  kVolumeKeys = 1u << 4,
  kAutoScroll = 1u << 5,
  kListFlag = 1u << 6,
  kScrollable = 1u << 16,
  kRangeDirty = 1u << 17,
  kTapSuppressed = 1u << 18,
  kTapPending = 1u << 19,
  kBarShown = 1u << 20,
  kFlicking = 1u << 21,
  kTouchActive = 1u << 22,
  kDragged = 1u << 23,
};

// A release this long after the last movement measures the speed again.
constexpr int64_t kRemeasureMs = 200;
// The kinetic remainder adds up milliseconds times velocity (pixels per second x 1000), which is
// millionths of a pixel. For example, 500 px/s stored as 500000 over 20 ms adds 10000000, which is
// 10 whole pixels.
constexpr int64_t kMicro = 1000000;

// Set through setClock; while it is null, the port's millisecond clock is read.
int64_t (*g_clock)() = nullptr;
int64_t clockNow() { return g_clock ? g_clock() : portClockMs(); }

bool meets(const TRectangle& a, const TRectangle& b) {
  TRectangle overlap;
  return overlap.intersection(a, b);
}

// Exact TContainer, or any class that reports itself as a kind of TContainer.
bool isContainer(TComponent* c) {
  return c && (c->getClass() == TContainer::staticClass() || c->isKindOf(TContainer::staticClass()));
}

// The lists derive from the pane; where the touch handling names a list it means exactly that class.
TScrollPane* asList(TComponent* c) {
  // Both tests must hold: the class name is exactly "TList" and the class derives from the pane.
  if (!c || std::strcmp(c->getClass()->name, "TList") != 0 || !c->isKindOf(TScrollPane::staticClass())) return nullptr;
  return static_cast<TScrollPane*>(c);
}

bool isScrollKey(int key) {
  return key == JEP_KEY_UP || key == JEP_KEY_DOWN || key == JEP_KEY_LEFT || key == JEP_KEY_RIGHT ||
         key == JEP_KEY_VOLUME_UP || key == JEP_KEY_VOLUME_DOWN;
}

// Walks up the parent chain clearing the pressed state, and stops at `stop`, at the top, or at the
// first component that is not pressed.
void unpressUpwards(TComponent* from, TComponent* stop) {
  for (TComponent* c = from; c && c != stop && c->isPressed(); c = c->getParent()) c->setPressed(false, true);
}

}  // namespace

struct TScrollPane::Data {
  TObjectRef<TScrollBar> scrollBar;
  CJepPoint scrollPosition;
  int firstVisible = 0;
  int lastVisible = 0;
  TObjectRef<TComponent> touchedChild;
  TObjectRef<TComponent> linkedList;
  TObjectRef<TTimer> kineticTimer;
  TObjectRef<TTimer> hideTimer;
  // (-1, -1) until the first press stores a real point.
  CJepPoint lastTouchPoint = CJepPoint(-1, -1);
  CJepPoint dragAnchor;
  int64_t lastTouchTime = 0;
  int64_t lastStepTime = 0;
  int touchSpeed = 0;
  // Pixels per second x 1000 and millionths of a pixel: kept in 64 bits, so a long stall between two steps
  // cannot overflow the products.
  int64_t velocity = 0;
  int64_t remainder = 0;
  int bounceStep = 0;
  // The range starts dirty so that the first getVisibleRange computes it instead of returning the
  // zero defaults.
  uint32_t flags = kAutoScroll | kRangeDirty | kBarShown;
  bool snapshotEnabled = false;
  bool snapshotKeep = true;
  TColor snapshotColour = TColor(0xFFFFFFu);
  TObjectRef<TImage> snapshot;

  bool flag(uint32_t bit) const { return (flags & bit) != 0; }
  void setFlag(uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
};

JEP_IMPLEMENT_INSTANCE_CLASS(TScrollPane, TContainer)

void TScrollPane::setClock(int64_t (*clock)()) { g_clock = clock; }

// A pane never sizes itself to its content, and it clips its children to its bounds.
TScrollPane::TScrollPane() : m_srecord(new Data()) {
  setAutoSize(false);
  setClipChildren(true);
}

TScrollPane::~TScrollPane() {
  // A timer still held elsewhere (by its own firing) must not call a pane that is gone.
  for (TObjectRef<TTimer>* t : {&m_srecord->kineticTimer, &m_srecord->hideTimer}) {
    if (t->isNull()) continue;
    (*t)->resetTimer();
    (*t)->setRunnable(nullptr);
  }
  // The record is owned here; a null record afterwards is what the setLayoutNeeded override
  // checks.
  delete m_srecord;
  m_srecord = nullptr;
}

// ---- flags -------------------------------------------------------------------------------------------------------

int TScrollPane::getScrollDirection() const { return static_cast<int>(m_srecord->flags & kDirection); }
void TScrollPane::setScrollDirection(int direction) {
  // Only an exact TScrollPane takes a new direction; for any subclass the call changes nothing.
  // setKeyScrollMode follows the same rule.
  if (getClass() != staticClass()) return;
  m_srecord->flags = (m_srecord->flags & ~kDirection) | (static_cast<uint32_t>(direction) & kDirection);
  if (TScrollBar* bar = getScrollBar()) bar->setHorizontal(direction == 1);
}
int TScrollPane::getKeyScrollMode() const { return static_cast<int>((m_srecord->flags & kKeyMode) >> kKeyModeShift); }
void TScrollPane::setKeyScrollMode(int mode) {
  if (getClass() != staticClass()) return;
  m_srecord->flags = (m_srecord->flags & ~kKeyMode) | ((static_cast<uint32_t>(mode) & 3u) << kKeyModeShift);
}
bool TScrollPane::isVolumeKeyScrolling() { return m_srecord->flag(kVolumeKeys); }
void TScrollPane::setVolumeKeyScrolling(bool on) { m_srecord->setFlag(kVolumeKeys, on); }
bool TScrollPane::isAutoScroll() const { return m_srecord->flag(kAutoScroll); }
void TScrollPane::setAutoScroll(bool on) { m_srecord->setFlag(kAutoScroll, on); }
bool TScrollPane::isListFlag() { return m_srecord->flag(kListFlag); }
void TScrollPane::setListFlag(bool on) { m_srecord->setFlag(kListFlag, on); }
bool TScrollPane::isScrollable() { return m_srecord->flag(kScrollable); }
void TScrollPane::setScrollable(bool on) {
  // Being scrollable needs a bar. getScrollBar creates one on demand, so this refuses only when
  // creating the bar gives nothing.
  if (on && !getScrollBar()) return;
  m_srecord->setFlag(kScrollable, on);
}
bool TScrollPane::isVisibleRangeDirty() { return m_srecord->flag(kRangeDirty); }
void TScrollPane::setVisibleRangeDirty(bool on) { m_srecord->setFlag(kRangeDirty, on); }
bool TScrollPane::isTapSuppressed() { return m_srecord->flag(kTapSuppressed); }
void TScrollPane::setTapSuppressed(bool on) { m_srecord->setFlag(kTapSuppressed, on); }
bool TScrollPane::isTapPending() { return m_srecord->flag(kTapPending); }
void TScrollPane::setTapPending(bool on) { m_srecord->setFlag(kTapPending, on); }
bool TScrollPane::isScrollBarShown() { return m_srecord->flag(kBarShown); }
bool TScrollPane::isFlicking() { return m_srecord->flag(kFlicking); }
void TScrollPane::setFlicking(bool on) { m_srecord->setFlag(kFlicking, on); }
bool TScrollPane::isDragged() { return m_srecord->flag(kDragged); }
void TScrollPane::setDragged(bool on) { m_srecord->setFlag(kDragged, on); }
bool TScrollPane::isTouchActive() { return m_srecord->flag(kTouchActive); }
void TScrollPane::setTouchActive(bool on) {
  m_srecord->setFlag(kTouchActive, on);
  // A linked TList other than the pane itself mirrors the touch-active state, so the list also
  // refuses keys while the pane is touched.
  TScrollPane* list = asList(m_srecord->linkedList.get());
  if (list && list != this) list->setTouchActive(on);
}
void TScrollPane::setFocusBarShown(bool) {}

// ---- geometry ----------------------------------------------------------------------------------------------------

bool TScrollPane::isVertical() const { return getScrollDirection() != 1; }
int TScrollPane::axis(const CJepPoint& p) const { return isVertical() ? p.y : p.x; }
int TScrollPane::nearEdge(TComponent* c) const {
  TRectangle b = c->getBounds();
  return isVertical() ? b.getY() : b.getX();
}
int TScrollPane::farEdge(TComponent* c) const {
  TRectangle b = c->getBounds();
  return isVertical() ? b.getY() + b.getHeight() : b.getX() + b.getWidth();
}

TMargin TScrollPane::getContentMargin() {
  TComponentUi* ui = getComponentUi();
  const void* m = ui ? ui->getProperty(CONTENT_MARGIN_PROPERTY) : nullptr;
  return m ? *static_cast<const TMargin*>(m) : TMargin();
}

// Only direction 0 shifts y and only direction 1 shifts x; directions 2 and 3 leave the location
// unshifted, even though isVertical treats them as vertical.
CJepPoint TScrollPane::getChildOrigin() {
  CJepPoint at = getLocation();
  if (getScrollDirection() == 0) at.y -= m_srecord->scrollPosition.y;
  if (getScrollDirection() == 1) at.x -= m_srecord->scrollPosition.x;
  return at;
}

// The view is capped at the content's far edge. For example, with children ending at 300 in a
// 480-pixel pane, view and end are both 300, so the offset's only in-range value is 0.
void TScrollPane::viewAndEnd(int& view, int& end) {
  TRectangle c = getChildrenBounds();
  TRectangle b = getBounds();
  end = isVertical() ? c.getY() + c.getHeight() : c.getX() + c.getWidth();
  view = isVertical() ? b.getHeight() : b.getWidth();
  if (end < view) view = end;
}

// Keeps the offset and the bar's value equal along the axis. The other coordinate of the offset is
// left as it was.
void TScrollPane::storeAxis(int pos) {
  if (isVertical())
    m_srecord->scrollPosition.y = pos;
  else
    m_srecord->scrollPosition.x = pos;
  if (TScrollBar* bar = getScrollBar()) bar->setValue(pos);
}

// ---- offset and range --------------------------------------------------------------------------------------------

CJepPoint TScrollPane::getScrollPosition() const { return m_srecord->scrollPosition; }
// Without auto scroll the offset never moves. scrollBy then only copies the unchanged offset to
// the bar.
void TScrollPane::setScrollPosition(const CJepPoint& position) {
  if (isAutoScroll()) m_srecord->scrollPosition = position;
}

void TScrollPane::scrollBy(int delta) {
  // The repaint is requested before the move, so the area still showing the old offset is marked
  // as dirty.
  repaint();
  CJepPoint p = m_srecord->scrollPosition;
  if (isVertical())
    p.y += delta;
  else
    p.x += delta;
  setScrollPosition(p);
  if (TScrollBar* bar = getScrollBar()) bar->setValue(axis(m_srecord->scrollPosition));
}

// The bar is created on first use and takes the pane's current direction. Later direction changes
// reach it only through setScrollDirection.
TScrollBar* TScrollPane::getScrollBar() {
  if (m_srecord->scrollBar.isNull()) {
    m_srecord->scrollBar = new TScrollBar();
    if (!m_srecord->scrollBar.isNull()) m_srecord->scrollBar->setHorizontal(getScrollDirection() == 1);
  }
  return m_srecord->scrollBar.get();
}

bool TScrollPane::setVisibleRange(int first, int last) {
  if (!isAutoScroll()) return false;
  m_srecord->firstVisible = first;
  m_srecord->lastVisible = last;
  return true;
}

// The stored first index serves as the anchor of a mode 0 computation. If that fails, the range
// stays dirty and the caller gets false with its outputs untouched.
bool TScrollPane::getVisibleRange(int& first, int& last) {
  if (isVisibleRangeDirty()) {
    if (!computeVisibleRange(m_srecord->firstVisible, 0)) return false;
    setVisibleRangeDirty(false);
  }
  first = m_srecord->firstVisible;
  last = m_srecord->lastVisible;
  return true;
}

// Mode 0 finds the start of the anchor's row and then the last child meeting the view; mode 1
// finds the end of the anchor's row and then the first child meeting the view. Any other mode
// succeeds without changing the range. A child whose bounds are unset makes the whole computation
// fail.
bool TScrollPane::computeVisibleRange(int anchor, int mode) {
  TComponent* a = anchor >= 0 ? getComponent(anchor) : nullptr;
  if (!isAutoScroll() || !a || a->isBoundsUnset()) return false;
  TRectangle b = getBounds();
  int n = getComponentCount();
  TMargin m = getContentMargin();
  bool vertical = isVertical();
  int viewW = b.getWidth() - m.left - m.right;
  int viewH = b.getHeight() - m.top - m.bottom;
  TRectangle v = vertical ? TRectangle(m.left, b.getY(), viewW, viewH) : TRectangle(b.getX(), m.top, viewW, viewH);
  // The anchor's row: children that meet it across the axis share the anchor's place along it.
  TRectangle row = a->getBounds();
  if (vertical) {
    row.setX(v.getX());
    row.setWidth(v.getWidth());
  } else {
    row.setY(v.getY());
    row.setHeight(v.getHeight());
  }
  CJepPoint off = m_srecord->scrollPosition;
  int first, last;
  // Mode 0 example: in a two-column grid where children 3 and 4 share a row, anchor 4 gives first
  // 3; the view placed at the offset then decides last.
  if (mode == 0) {
    int j = anchor - 1;
    for (; j >= 0; --j) {
      TComponent* c = getComponent(j);
      if (c->isBoundsUnset()) return false;
      if (!meets(c->getBounds(), row)) break;
    }
    first = j + 1;
    if (vertical) v.setY(off.y); else v.setX(off.x);
    last = anchor;
    // This scan does not stop at the first miss: every child from the anchor on is tested, and
    // last becomes the highest index that meets the view.
    for (j = anchor; j < n; ++j) {
      TComponent* c = getComponent(j);
      if (c->isBoundsUnset()) return false;
      if (meets(c->getBounds(), v)) last = j;
    }
  } else if (mode == 1) {
    int j = anchor + 1;
    for (; j < n; ++j) {
      TComponent* c = getComponent(j);
      if (c->isBoundsUnset()) return false;
      if (!meets(c->getBounds(), row)) break;
    }
    last = j - 1;
    // Mode 1 places the view at the offset plus the leading margin, whereas mode 0 uses the offset
    // alone.
    if (vertical) v.setY(off.y + m.top); else v.setX(off.x + m.left);
    first = anchor;
    for (j = anchor; j >= 0; --j) {
      TComponent* c = getComponent(j);
      if (c->isBoundsUnset()) return false;
      if (meets(c->getBounds(), v)) first = j;
    }
  } else {
    return true;
  }
  m_srecord->firstVisible = first;
  m_srecord->lastVisible = last;
  return true;
}

void TScrollPane::scrollToComponent(int index, bool alignStart) {
  TComponent* c = index >= 0 ? getComponent(index) : nullptr;
  TScrollBar* bar = getScrollBar();
  // A bar whose maximum is 0 has no content range, so nothing scrolls.
  if (!isAutoScroll() || !c || !bar || bar->getMaximum() == 0) return;
  TRectangle t = c->getBounds();
  TRectangle b = getBounds();
  TMargin m = getContentMargin();
  int viewW = b.getWidth() - m.left - m.right;
  int viewH = b.getHeight() - m.top - m.bottom;
  bool vertical = isVertical();
  int coord, value;
  if (alignStart) {
    coord = vertical ? t.getY() - m.top : t.getX() - m.left;
    value = coord;
  } else {
    // The child's far edge goes to the end of the view. For example, a child at y 900 with height
    // 100, a view of 400 and a top margin of 20 give 1000 - 420 = 580.
    coord = vertical ? (t.getY() + t.getHeight()) - (viewH + m.top) : (t.getX() + t.getWidth()) - (viewW + m.left);
    value = coord;
    int view = vertical ? viewH : viewW;
    if (index == getComponentCount() - 1 && view > 0) {
      // The last child puts the thumb at the track's end.
      int64_t maximum = bar->getMaximum();
      // Example: maximum 2000, extent 400 and view 400 give a thumb of 80 and a value of 320 x
      // 2000 / 400 = 1600, which is maximum minus extent. The bar value can then differ from the
      // offset set below.
      int64_t thumb = static_cast<int64_t>(bar->getExtent()) * view / maximum;
      value = static_cast<int>((view - thumb) * maximum / view);
    }
  }
  bar->setValue(value);
  // The offset is written directly with the other coordinate zeroed. Auto scroll was already
  // checked above.
  m_srecord->scrollPosition = vertical ? CJepPoint(0, coord) : CJepPoint(coord, 0);
  repaint();
}

// ---- children and focus ------------------------------------------------------------------------------------------

void TScrollPane::setAutoSize(bool on) { TComponent::setAutoSize(on); }
void TScrollPane::setLayoutNeeded(bool on) {
  TContainer::setLayoutNeeded(on);
  // The record is null once the destructor has run, so the snapshot is dropped only while the
  // record exists.
  if (m_srecord) clearScrollSnapshot();
}
bool TScrollPane::computeBounds() { return false; }

int TScrollPane::add(TComponent* child) {
  int index = TContainer::add(child);
  // Any successful add can shift the rows, so the visible range is recomputed on its next read.
  if (index >= 0) setVisibleRangeDirty(true);
  return index;
}

void TScrollPane::setFocusedComponent(TComponent* child) {
  if (!isScrollable()) {
    TContainer::setFocusedComponent(child);
    return;
  }
  // A child that is not in the pane is ignored. A scrollable pane routes the rest through
  // setFocusedIndex so that the new focus is brought into view.
  int index = getComponentIndex(child);
  if (index >= 0) setFocusedIndex(index);
}

void TScrollPane::setFocusedIndex(int index) {
  int n = getComponentCount();
  // An index out of range, which includes every index of an empty pane, is ignored.
  if (index < 0 || index > n - 1) return;
  TScrollBar* bar = isScrollable() ? getScrollBar() : nullptr;
  if (bar && bar->getMaximum() != 0) {
    int first, last;
    getVisibleRange(first, last);
    TComponent* child = getComponent(index);
    TComponent* target = child;
    // For a plain container child, the view is fitted to the focusable component found inside it,
    // not to the container itself.
    if (child->getClass() == TContainer::staticClass()) target = child->findFocusable(false);
    int page = bar->getExtent(), total = bar->getMaximum();
    TMargin m = getContentMargin();
    int lead = isVertical() ? m.top : m.left;
    int pos = axis(m_srecord->scrollPosition);
    // The target's position in content coordinates: its absolute location relative to the pane,
    // plus the current offset.
    int t = axis(target->getAbsoluteLocation()) - axis(getAbsoluteLocation()) + pos;
    TRectangle tb = target->getBounds();
    int size = isVertical() ? tb.getHeight() : tb.getWidth();
    // The target lies wholly inside the view, so nothing scrolls; only the new child and the old
    // focus are repainted.
    if (t >= pos + lead && t < pos + lead + page && t + size <= pos + lead + page) {
      TRectangle both = child->getBounds();
      if (TComponent* f = getFocusedComponent()) both.unionWith(f->getBounds());
      repaint(both);
    } else {
      int rel = t - lead;
      bool forward = pos < rel;
      // Going forward puts the target's far edge at the end of the view; going back puts its near
      // edge at the start. Example: offset 0, lead 10, page 300, target at 400 with size 50 give
      // 450 - 10 - 300 = 140.
      int newPos = forward ? (t + size - lead) - page : rel;
      if (newPos < 0) newPos = 0;
      if (newPos > total - page) newPos = total - page;
      storeAxis(newPos);
      if (forward) {
        int j = index;
        while (j >= 0 && nearEdge(getComponent(j)) >= newPos + page + lead) --j;
        computeVisibleRange(j, 1);
      } else {
        int j = index;
        while (j < n && farEdge(getComponent(j)) <= newPos + lead) ++j;
        computeVisibleRange(j, 0);
      }
      repaint();
    }
  }
  // The base class moves the focus in every case, whether or not the view scrolled.
  TContainer::setFocusedIndex(index);
}

// ---- the scroll bar's visibility ---------------------------------------------------------------------------------

TTimer* TScrollPane::kineticTimer() {
  if (m_srecord->kineticTimer.isNull()) {
    // The timer is created on first use with the pane as its runnable, and is shared by each flick
    // and bounce.
    m_srecord->kineticTimer = new TTimer(true);
    if (!m_srecord->kineticTimer.isNull()) m_srecord->kineticTimer->setRunnable(this);
  }
  return m_srecord->kineticTimer.get();
}

bool TScrollPane::kineticRunning() {
  TTimer* t = m_srecord->kineticTimer.get();
  return t && t->isRunning();
}

void TScrollPane::hideBar() {
  TScrollBar* bar = getScrollBar();
  if (!bar) return;
  bar->setVisible(false);
  // The bar's area is repainted as the pane shows it, so hiding the bar clears it from the window.
  bar->repaintInOwner(this);
}

void TScrollPane::showBar() {
  TScrollBar* bar = getScrollBar();
  if (!bar) return;
  bar->setVisible(true);
  bar->repaintInOwner(this);
}

void TScrollPane::setScrollBarShown(bool on) {
  Data& d = *m_srecord;
  d.setFlag(kBarShown, on);
  TScrollBar* bar = getScrollBar();
  if (on) {
    // A kinetic scroll cut short here still ends as a whole: otherwise touch active would stay set and the keys
    // would stay refused.
    if (kineticRunning()) endKinetic();
    // A hide still pending would take away the bar just shown.
    if (!d.hideTimer.isNull()) d.hideTimer->resetTimer();
    // Showing also needs the pane to be scrollable; otherwise only the flag changes.
    if (isScrollable() && bar) bar->setVisible(true);
    return;
  }
  if (d.hideTimer.isNull()) {
    d.hideTimer = new TTimer(true);
    if (d.hideTimer.isNull()) return;
    d.hideTimer->setRunnable(this);
  }
  d.hideTimer->resetTimer();
  // The bar is passed as the timer's parameter, which is how onTimer tells a hide from a kinetic
  // step.
  d.hideTimer->setTimer(BAR_HIDE_MS, bar);
}

// ---- kinetic scrolling -------------------------------------------------------------------------------------------

void TScrollPane::stopScrolling() {
  // Unlike endKinetic, this fires no scroll-ended event, keeps the touch-active state and the
  // dragged flag, and leaves the snapshot.
  if (!kineticRunning()) return;
  m_srecord->kineticTimer->resetTimer();
  setFlicking(false);
  if (TScrollBar* bar = getScrollBar()) bar->setVisible(false);
}

void TScrollPane::flick(int speed) {
  Data& d = *m_srecord;
  TRectangle screen(0, 0, 0, 0);
  if (TWindow* w = getWindow())
    if (TWindowStack* stack = w->getWindowStack()) screen = stack->getScreenBounds();
  int view, end;
  viewAndEnd(view, end);
  int64_t s = speed, limit;
  int size = isVertical() ? screen.getHeight() : screen.getWidth();
  // Speed is scaled by screen size along the axis and capped at a multiple of the view. For
  // example, a 640-pixel vertical screen falls in the middle band: speed 2000 becomes 1000, below
  // a cap of 1200 for a 400-pixel view. Without a window the screen size is 0, so the smallest
  // band applies.
  int small = isVertical() ? 400 : 240, middle = isVertical() ? 800 : 480;
  if (size <= small) {
    limit = 4LL * view;
  } else if (size <= middle) {
    limit = 3LL * view;
    s /= 2;
  } else {
    limit = 2LL * view;
    s /= 3;
  }
  if (s > limit) s = limit;
  if (s < -limit) s = -limit;
  d.lastStepTime = clockNow();
  d.remainder = 0;
  d.bounceStep = 0;
  // The velocity is stored as pixels per second x 1000. A zero speed makes the timer settle an
  // overshoot instead of gliding.
  d.velocity = s * 1000;
  TTimer* timer = kineticTimer();
  if (!timer) return;
  setFlicking(true);
  timer->resetTimer();
  // The runnable is set again before each start, so a timer that was reset elsewhere still calls
  // this pane.
  timer->setRunnable(this);
  timer->setTimer(KINETIC_PERIOD_MS, timer);
}

bool TScrollPane::bounceIfOverscrolled() {
  int view, end;
  viewAndEnd(view, end);
  int pos = axis(m_srecord->scrollPosition);
  // The offset is inside when it is at least 0 and the view does not pass the content's end.
  // Otherwise a zero-speed flick starts the settling steps.
  if (pos >= 0 && pos + view <= end) return false;
  flick(0);
  return true;
}

// The timer is stopped first so that no step runs during the teardown. The touch-active state is
// cleared last, after the event, and is mirrored to the linked list.
void TScrollPane::endKinetic() {
  Data& d = *m_srecord;
  if (!d.kineticTimer.isNull()) d.kineticTimer->resetTimer();
  setDragged(false);
  if (!d.snapshotKeep) d.snapshot = nullptr;
  if (TScrollBar* bar = getScrollBar()) bar->setVisible(false);
  setFlicking(false);
  fireEvent(EV_SCROLL_ENDED, 0);
  setTouchActive(false);
}

void TScrollPane::onTimer(void* parameter) {
  // Keeps the pane alive for the whole step, even if a handler run from here releases it.
  TObject::DispatchScope hold(this);
  Data& d = *m_srecord;
  TTimer* kinetic = kineticTimer();
  TScrollBar* bar = getScrollBar();
  if (bar && parameter == bar) {
    // A hide that comes due during a kinetic scroll is dropped; endKinetic hides the bar instead.
    if (!kinetic || !kinetic->isRunning()) hideBar();
    return;
  }
  if (!kinetic || parameter != kinetic) return;
  // Each step arms the next one before doing any work; only resetting the timer, as endKinetic
  // does, breaks the chain.
  kinetic->setTimer(KINETIC_PERIOD_MS, kinetic);
  int64_t now = clockNow();
  int64_t dt = now - d.lastStepTime;
  d.lastStepTime = now;
  int view, end;
  viewAndEnd(view, end);
  int pos = axis(d.scrollPosition);
  if (d.velocity == 0) {
    // Settling: back inside the content by a share of the overshoot per step; ends as soon as the offset is
    // inside, however it got there.
    auto step = [&](int over) {
      // Example: 20 ms and an overshoot of 60 give 6 pixels, a tenth of the overshoot. The floor
      // of 3 ensures progress, and the cap at the overshoot keeps the step from passing the edge.
      int64_t s = dt * over * 5 / 1000;
      if (s < 3) s = 3;
      if (s > over) s = over;
      d.bounceStep = static_cast<int>(s);
      return d.bounceStep;
    };
    bool done = true;
    if (pos < 0) {
      scrollBy(step(-pos));
      done = axis(d.scrollPosition) == 0;
    } else if (pos + view > end) {
      scrollBy(-step(pos + view - end));
      done = axis(d.scrollPosition) == end - view;
    }
    // An offset that was already inside leaves done true, so the scroll ends on this very step.
    if (done) endKinetic();
  } else {
    d.remainder += dt * d.velocity;
    // Only whole pixels are scrolled; the fraction stays in the remainder for the next step.
    int64_t n = d.remainder / kMicro;
    if (n != 0) {
      d.remainder -= n * kMicro;
      // Capping at 2^30 keeps the conversion to int in range after a very long stall.
      const int64_t far = 1 << 30;
      scrollBy(static_cast<int>(n > far ? far : n < -far ? -far : n));
    }
    pos = axis(d.scrollPosition);
    if (d.velocity > 0) {
      // Slows by dt px/s on each step, i.e. 1000 px/s every second: a 500 px/s flick stops after
      // about half a second.
      d.velocity -= dt * 1000;
      if (d.velocity < 0) d.velocity = 0;
      // Once the view has run more than a fifth of itself past the content's end, the speed drops
      // to 0 and the following steps settle back. Going backward stops in the same way at a fifth
      // of the view before the start.
      if (pos > end - (view * 4) / 5) d.velocity = 0;
    } else {
      d.velocity += dt * 1000;
      if (d.velocity > 0) d.velocity = 0;
      if (pos < (-view) / 5) d.velocity = 0;
    }
  }
  repaint();
}

// ---- snapshot ----------------------------------------------------------------------------------------------------

void TScrollPane::setScrollSnapshot(bool enabled, TColor colour, bool keep) {
  m_srecord->snapshotEnabled = enabled;
  m_srecord->snapshotColour = colour;
  m_srecord->snapshotKeep = keep;
}

void TScrollPane::makeScrollSnapshot() {
  Data& d = *m_srecord;
  if (!d.snapshotEnabled) return;
  // Any earlier snapshot is dropped before a new one is considered, even when the pane has no
  // window.
  d.snapshot = nullptr;
  if (!getWindow()) return;
  // This port's graphics make no picture of a component: the option switches itself off and the look paints
  // the children.
  d.snapshotKeep = true;
  if (d.snapshot.isNull()) d.snapshotEnabled = false;
}

void TScrollPane::clearScrollSnapshot() { m_srecord->snapshot = nullptr; }
bool TScrollPane::isScrollSnapshotEnabled() { return m_srecord->snapshotEnabled; }
TImage* TScrollPane::getScrollSnapshot() { return m_srecord->snapshot.get(); }

// ---- touches -----------------------------------------------------------------------------------------------------

namespace {
// Puts one rectangle covering the whole pane (and what was dirty before) in place of whatever a drag move made
// dirty, so that the move repaints once.
class DirtyAsOne {
 public:
  // The rectangle saved is the stack's dirty area before the move, joined with the pane's area in
  // window coordinates. The destructor puts it back in place of everything added in between.
  DirtyAsOne(TWindowStack* stack, const TRectangle& pane) : m_stack(stack) {
    if (!m_stack) return;
    m_saved = m_stack->getDirtyRect();
    m_saved.unionWith(pane);
  }
  ~DirtyAsOne() {
    if (!m_stack) return;
    m_stack->clearDirtyRect();
    m_stack->addDirtyRect(m_saved);
  }
  DirtyAsOne(const DirtyAsOne&) = delete;
  DirtyAsOne& operator=(const DirtyAsOne&) = delete;

 private:
  TWindowStack* m_stack;
  TRectangle m_saved = TRectangle(-1, -1, -1, -1);
};
}  // namespace

void TScrollPane::releaseList(TComponent* component) {
  TScrollPane* list = asList(component);
  if (!list) return;
  // The list loses its focus bar and pressed look from its focused component up to itself, then is
  // told that its child was released.
  list->setFocusBarShown(false);
  unpressUpwards(list->findFocusable(true), list);
  list->onChildReleased();
}

// The finger left the pane: the outer pane that owned the drag before takes it over, or the pane lets the content
// run on by itself. `always` flicks even when the offset lies beyond an end (the bounce then starts from there).
void TScrollPane::handOffDrag(int speed, bool always) {
  // The bounce check comes first: if it started a settle, a hand-off without `always` does not
  // replace it with a flick.
  bool over = bounceIfOverscrolled();
  // Held by reference so that the outer pane stays alive while it captures the drag.
  TObjectRef<TComponent> previous(getPreviousDragOwner());
  if (previous.isNull()) {
    if (always || !over) flick(speed);
    releaseDrag();
  } else {
    previous->captureDrag();
    if (!over) {
      hideBar();
      // The rest of this touch goes to the outer pane: this one sees no release.
      setTouchActive(false);
    }
  }
  // The touched child is forgotten in every case, so later moves go to no child.
  m_srecord->touchedChild = nullptr;
}

bool TScrollPane::handleTouchEvent(TEvent* event) {
  // A pane that is hidden, not focusable or disabled takes no touches.
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  Data& d = *m_srecord;
  int type = event->getTouchEventType();
  // TOUCH_DOWN and type 4 both count as a press.
  bool press = type == TEvent::TOUCH_DOWN || type == 4;
  CJepPoint p = event->getPoint();
  // Child coordinates include the offset. For example, with the offset at y 200, a touch at (10,
  // 50) reaches the children at (10, 250).
  CJepPoint q(p.x + d.scrollPosition.x, p.y + d.scrollPosition.y);
  TEvent tev = *event;
  tev.setTouchEvent(type, q);
  if (dispatchToTouchListener(&tev)) {
    // A listener that takes a non-press still ends the gesture here: the pane settles an
    // overshoot, or else hides the bar.
    if (!press && !bounceIfOverscrolled()) hideBar();
    return true;
  }
  TRectangle b = getBounds();
  bool inside = TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(p);
  if (!isAutoScroll()) {
    // Without auto scroll, the pane only tracks whether a touch inside is still down and passes
    // the touch on as a plain container.
    setTouchActive(inside && type != TEvent::TOUCH_UP);
    return inside ? TContainer::handleTouchEvent(&tev) : false;
  }
  // Only the pane that began the drag gets its moves and its release.
  if (!press) {
    TWindow* w = getWindow();
    TWindowStack* stack = w ? w->getWindowStack() : nullptr;
    if (!stack || stack->getDragOwner() != this) return false;
  }
  setTouchActive(true);
  int64_t now = clockNow();
  int64_t dt = now - d.lastTouchTime;
  // Taken before the press branch clears the field, so a release still sees the child from the
  // press.
  TObjectRef<TComponent> touched(d.touchedChild);
  bool flickStopped = false;
  if (press) {
    captureTouch();
    captureDrag();
    if (kineticRunning()) {
      int view, end;
      viewAndEnd(view, end);
      int pos = axis(d.scrollPosition);
      if (d.velocity == 0 && pos >= 0 && pos + view <= end) {
        // A scroll with no speed left and nothing to settle has stopped on the screen: its next step would only end
        // it. The step's timer and a press race (a busy handset takes a queued press before a due timer), so the
        // scroll ends here, as that step would end it, and the press stays a tap; only a press on content still
        // moving stops it without one.
        endKinetic();
        // endKinetic clears touch active, but this press is still down, so the flag is set again.
        setTouchActive(true);
      } else {
        d.kineticTimer->resetTimer();
        flickStopped = true;
        setFlicking(false);
        fireEvent(EV_SCROLL_ENDED, 0);
      }
    }
    // The anchor is where the tap tolerance is measured from, and the point the first drag step
    // scrolls from.
    d.lastTouchPoint = d.dragAnchor = p;
    d.lastTouchTime = now;
    d.touchSpeed = 0;
    d.velocity = 0;
    setTapPending(true);
    d.touchedChild = nullptr;
    d.linkedList = nullptr;
    return touchTail(&tev, type, p, flickStopped);
  }
  // A type-3 touch while a tap is pending goes to touchTail like a press would; once dragging, it
  // moves the content like TOUCH_MOVED.
  if (type == TEvent::TOUCH_MOVED || (type == 3 && !isTapPending())) return moveTouch(&tev, type, p, dt, touched.get());
  if (type == TEvent::TOUCH_UP) {
    releaseTouch();
    releaseDrag();
    // After a stall over 200 ms, the speed is measured again over the whole pause. For example,
    // from y 300 to 280 in 250 ms gives 80 px/s; a finger held still gives 0, so nothing flicks.
    if (dt > kRemeasureMs) d.touchSpeed = static_cast<int>((axis(d.lastTouchPoint) - axis(p)) * int64_t{1000} / dt);
    d.lastTouchTime = 0;
    if (!isTapPending()) {
      unpressUpwards(touched.get(), nullptr);
      // A drag ends in a flick at the last measured speed. The sign is positive when the finger
      // moved up or left, which scrolls forward.
      flick(d.touchSpeed);
      return true;
    }
    if (!bounceIfOverscrolled()) hideBar();
    TObjectRef<TComponent> f(getFocusedComponent());
    if (!touched.isNull() && !f.isNull()) {
      TRectangle fb = f->getBounds();
      TEvent up = tev;
      // A tap's release goes to the focused component in its own coordinates: the content point
      // minus that component's bounds origin.
      up.setTouchEvent(type, CJepPoint(q.x - fb.getX(), q.y - fb.getY()));
      if (f->handleTouchEvent(&up)) {
        fireSelection();
        setTouchActive(false);
        return true;
      }
    }
    setTouchActive(false);
  }
  return touchTail(&tev, type, p, false);
}

bool TScrollPane::moveTouch(TEvent* tev, int type, const CJepPoint& p, int64_t dt, TComponent* touched) {
  Data& d = *m_srecord;
#ifdef ROTEL_STORE_BUILD
  {
    // A pane whose content fits it along its axis (a list as tall as its rows inside a scrolling body) has nothing
    // to drag: the drag goes to the pane around it that scrolls the same way from its first step, wherever the
    // finger goes, and this step already moves that pane.
    int dist = axis(d.dragAnchor) - axis(p), view, end;
    viewAndEnd(view, end);
    TRectangle b = getBounds();
    TObjectRef<TComponent> outer(getPreviousDragOwner());
    auto* outerPane = dynamic_cast<TScrollPane*>(outer.get());
    // The hand-off needs a tap still pending, a move past the tolerance, an outer pane scrolling
    // the same way, and content no longer than this pane.
    if (isTapPending() && (dist < -TAP_TOLERANCE || dist > TAP_TOLERANCE) && outerPane &&
        outerPane->isVertical() == isVertical() && end <= (isVertical() ? b.getHeight() : b.getWidth())) {
      handOffDrag(d.touchSpeed, false);
      // Should the drag come back (the finger leaving the outer pane), it is a drag here too, never a tap.
      setTapPending(false);
      CJepPoint mine = getAbsoluteLocation(), theirs = outer->getAbsoluteLocation();
      TEvent passed = *tev;
      // The point is moved from this pane's coordinates into the outer pane's by the difference of
      // their absolute locations.
      passed.setTouchEvent(type, CJepPoint(p.x + mine.x - theirs.x, p.y + mine.y - theirs.y));
      outer->handleTouchEvent(&passed);
      return true;
    }
  }
#endif
  TWindowStack* stack = getWindow() ? getWindow()->getWindowStack() : nullptr;
  // Lives until the function returns, so every repaint requested during this move joins one dirty
  // rectangle.
  DirtyAsOne once(stack, TRectangle(getAbsoluteLocation(), getBounds().getSize()));
  if (dt > 0) {
    // Speed of this move: from y 300 to 290 in 10 ms gives 1000 px/s. lastTouchTime advances by
    // dt, to the current time.
    d.touchSpeed = static_cast<int>((axis(d.lastTouchPoint) - axis(p)) * int64_t{1000} / dt);
    d.lastTouchTime += dt;
    d.lastTouchPoint = p;
  }
  TObjectRef<TScrollPane> list(asList(d.linkedList.get()));
  if (touched) {
    // The point as the touched component sees it where it is shown.
    CJepPoint at = touched->getAbsoluteLocation(), mine = getAbsoluteLocation();
    TEvent moved = *tev;
    moved.setTouchEvent(type, CJepPoint(p.x - (at.x - mine.x), p.y - (at.y - mine.y)));
    // The touched child sees the move first, in its own shown coordinates.
    if (touched->handleTouchEvent(&moved)) {
      // The child keeps the touch (a slider, for one).
      releaseList(list.get());
      return true;
    }
  }
  TRectangle b = getBounds();
  bool inside = TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(p);
  int dist = axis(d.dragAnchor) - axis(p);
  // Within the tolerance and while a tap is pending, the touch is not yet a drag. Only leaving the
  // pane changes anything, and that hands off with `always`.
  if (isTapPending() && dist >= -TAP_TOLERANCE && dist <= TAP_TOLERANCE) {
    if (!inside) {
      handOffDrag(d.touchSpeed, true);
      if (!list.isNull()) {
        releaseList(list.get());
        return true;
      }
      if (asList(this)) {
        setFocusBarShown(false);
        unpressUpwards(findFocusable(true), this);
      }
      if (!touched) onChildReleased();
    } else if (asList(this)) {
      TString shows;
      // A list shows its focus bar during a still press only when its text property reads "true".
      if (getTextProperty("list.showsFocusBar", shows) && shows == TString("true")) setFocusBarShown(true);
    }
    return true;
  }
  showBar();
  // The distance is anchor minus finger: a finger that moved 15 pixels up scrolls the content 15
  // forward. The anchor moves to the finger below, so each move scrolls only its own increment.
  scrollBy(dist);
  if (dist != 0) repaint();
  // A finger leaving the pane during a drag hands the drag off without forcing a flick.
  if (!inside) handOffDrag(d.touchSpeed, false);
  if (!touched && list.isNull()) onChildReleased();
  // A drag cancels the pressed look all the way down the focus chain, as well as up from the
  // touched child and in the linked list.
  for (TComponent* c = getFocusedComponent(); isContainer(c); c = static_cast<TContainer*>(c)->getFocusedComponent())
    c->setPressed(false, true);
  unpressUpwards(touched, nullptr);
  releaseList(list.get());
  d.dragAnchor = p;
  // The snapshot is taken only on the first drag step, while the tap is still pending.
  if (isTapPending() && d.snapshotEnabled && d.snapshot.isNull() && getWindow()) makeScrollSnapshot();
  setTapPending(false);
  setDragged(true);
  return true;
}

bool TScrollPane::touchTail(TEvent* tev, int type, const CJepPoint& p, bool flickStopped) {
  Data& d = *m_srecord;
  bool press = type == TEvent::TOUCH_DOWN || type == 4;
  CJepPoint saved = d.scrollPosition;
  TRectangle b = getBounds();
  // Points outside the pane never reach the children.
  if (!TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(p)) return false;
  bool result = TContainer::handleTouchEvent(tev);
  if (press && !(d.scrollPosition == saved)) {
    // A press never scrolls, though focusing the pressed child would.
    d.scrollPosition = saved;
    if (TScrollBar* bar = getScrollBar()) bar->setValue(axis(saved));
  }
  if (flickStopped) {
    // The press that stopped a kinetic scroll is no tap.
    setTapPending(false);
    if (asList(this)) setFocusBarShown(false);
    TComponent* nearest = nullptr;
    // Walks up from the focus to the pane. The last list found is therefore the outermost list on
    // that path, and it becomes the linked list.
    for (TComponent* c = findFocusable(true); c && c != this; c = c->getParent()) {
      if (c->isPressed()) c->setPressed(false, true);
      if (asList(c)) nearest = c;
    }
    if (nearest) {
      d.linkedList = nearest;
      asList(nearest)->setFocusBarShown(false);
    }
    return result;
  }
  if (press || type == 3) {
    TComponent* f = findFocusable(true);
    // The touched child is the focused component, kept only when it is not the pane itself and the
    // point lies inside it where it is shown.
    d.touchedChild = f;
    if (f == this) {
      d.touchedChild = nullptr;
    } else if (f) {
      CJepPoint at = f->getAbsoluteLocation(), mine = getAbsoluteLocation();
      TRectangle fb = f->getBounds();
      if (!TRectangle(at.x - mine.x, at.y - mine.y, fb.getWidth(), fb.getHeight()).contains(p)) d.touchedChild = nullptr;
    }
    // Here the first list found going up, i.e. the innermost list, becomes the linked list.
    for (TComponent* c = f; c && c != this; c = c->getParent())
      if (asList(c)) {
        d.linkedList = c;
        break;
      }
  }
  return result;
}

// ---- keys --------------------------------------------------------------------------------------------------------

bool TScrollPane::handleKeyEvent(TEvent* event) {
  // Keys are refused while a touch or kinetic scroll holds the pane.
  if (!event || isTouchActive()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  bool isKey = event->getType() == TEvent::KEY_EVENT;
  int key = isKey ? event->getKeyValue() : 0;
  int kind = isKey ? event->getKeyEventType() : -1;
  bool selectKey = isKey && key == JEP_KEY_SELECT;
  // When the pane handles select itself, the select key is never offered to the child.
  bool offerToChild = !(isSelectHandled() && selectKey);
  bool selectPress = selectKey && kind == TEvent::KEY_PRESSED;
  bool handledByChild = false, scrollOnly = false;
  TObjectRef<TComponent> focused(getFocusedComponent());
  TObjectRef<TComponent> previousFocus(findFocusable(true));
  if (focused.isNull() && !isScrollable()) return TComponent::handleKeyEvent(event);
  if (!isScrollable() || !isAutoScroll()) return TContainer::handleKeyEvent(event);
  TWindow* window = getWindow();
  // The key closed the pane's window (a child's dialog ended): nothing more is done with the pane.
  auto leftWindow = [&]() { return window && getWindow() != window; };
  int mode = getKeyScrollMode();
  if (offerToChild) {
    if (focused.isNull()) {
      if (TComponent::handleKeyEvent(event)) return true;
      scrollOnly = true;
    } else {
      bool navKey = isKey && (kind == TEvent::KEY_PRESSED || kind == TEvent::KEY_REPEATED) && isScrollKey(key);
      bool canTake = focused->isVisible() && focused->isFocusable() && focused->isEnabled();
      // Mode 1 scrolls on navigation keys without offering them to the child.
      if (mode == 1 && navKey) {
        scrollOnly = true;
      } else if (mode != 1 && navKey && isContainer(focused.get())) {
        // A focused container gets navigation keys first. If it takes one, the view only has to
        // follow the new focus.
        if (canTake && focused->handleKeyEvent(event)) {
          handledByChild = true;
          if (leftWindow()) return true;
        }
      } else if (canTake && focused->handleKeyEvent(event)) {
        // Other keys taken by the child end here, and a select press also fires the pane's
        // selection.
        if (selectPress) fireSelection();
        return true;
      }
    }
  }
  if (!isKey) return false;
  // Volume keys scroll only when volume key scrolling is on; otherwise they go to the base
  // container.
  bool scrollKey = (kind == TEvent::KEY_PRESSED || kind == TEvent::KEY_REPEATED) && isScrollKey(key) &&
                   (isVolumeKeyScrolling() || (key != JEP_KEY_VOLUME_UP && key != JEP_KEY_VOLUME_DOWN));
  if (!scrollKey) return TContainer::handleKeyEvent(event);
  bool backward = key == JEP_KEY_LEFT || key == JEP_KEY_UP || key == JEP_KEY_VOLUME_UP;
  if (!scrollOnly && !handledByChild) {
    // Volume keys are rewritten as up and down, so the base container's focus search treats them
    // as arrows.
    if (key == JEP_KEY_VOLUME_UP) event->setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_UP, 0);
    if (key == JEP_KEY_VOLUME_DOWN) event->setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_DOWN, 0);
    if (mode == 2) {
      TScrollBar* bar = getScrollBar();
      int page = bar ? bar->getExtent() : 0, step = bar ? bar->getStep() : 0;
      int lead = isVertical() ? getContentMargin().top : getContentMargin().left;
      int pos = axis(m_srecord->scrollPosition);
      int move = event->getKeyValue();
      int cur = getFocusedIndex(), index = -1;
      TComponent* next = findNextFocusable(move, index);
      // When the search wraps (going up finds a later index, or going down an earlier one), the
      // pane scrolls instead if the found child is partly in view. Otherwise it scrolls when the
      // next child lies more than one step beyond the view. For example, offset 100, page 300 and
      // step 40 make a next child starting at 450 only scroll the view.
      if ((move == JEP_KEY_UP && cur < index) || (move == JEP_KEY_DOWN && index < cur))
        scrollOnly = !next || nearEdge(next) < pos + lead + page || farEdge(next) > pos + lead;
      else
        scrollOnly = !next || (!backward && nearEdge(next) >= pos + lead + page + step) ||
                     (backward && farEdge(next) <= pos + lead - step);
    }
    if (!scrollOnly) {
      if (TContainer::handleKeyEvent(event)) {
        handledByChild = true;
        if (leftWindow()) return true;
      } else if (mode == 0) {
        // Mode 0 leaves a key the base container refused to the caller, without scrolling.
        return false;
      }
    }
  }
  return keyScroll(event, key, backward, scrollOnly, handledByChild, previousFocus.get());
}

bool TScrollPane::keyScroll(TEvent* event, int key, bool backward, bool scrollOnly, bool handledByChild,
                            TComponent* previousFocus) {
  (void)key;
  TScrollBar* bar = getScrollBar();
  if (!bar) return false;
  int step = bar->getStep(), page = bar->getExtent(), total = bar->getMaximum();
  int n = getComponentCount();
  int first = 0, last = n - 1;
  // A range that cannot be computed leaves the searches to start at the ends.
  if (!getVisibleRange(first, last)) {
    first = 0;
    last = n - 1;
  }
  TMargin m = getContentMargin();
  int lead = isVertical() ? m.top : m.left;
  int pos = axis(m_srecord->scrollPosition);
  int mode = getKeyScrollMode();
  // The searches for the new visible range: from `from` downwards, the first child whose near edge lies before
  // `limit`; from `from` upwards, the first whose far edge lies beyond it.
  auto nearBefore = [&](int from, int limit) {
    int j = from;
    while (j >= 0 && !(nearEdge(getComponent(j)) < limit)) --j;
    return j;
  };
  auto farBeyond = [&](int from, int limit) {
    int j = from;
    while (j < n && !(farEdge(getComponent(j)) > limit)) ++j;
    return j;
  };
  auto stepBack = [&]() {
    // Clamped at 0. The new range is anchored on the last child that starts before the view's new
    // end.
    pos = pos - step < 0 ? 0 : pos - step;
    storeAxis(pos);
    computeVisibleRange(nearBefore(last, pos + page + lead), 1);
  };
  auto stepForward = [&]() {
    // Clamped at total minus page. For example, offset 250, step 40, total 600 and page 300 move
    // to 290, and the next press stops at 300.
    pos = pos + step > total - page ? total - page : pos + step;
    storeAxis(pos);
    computeVisibleRange(farBeyond(first, pos + lead), 0);
  };
  if (scrollOnly) {
    if (backward) {
      // At either end a pure scroll refuses the key, leaving it to the caller.
      if (pos == 0) return false;
      stepBack();
    } else {
      total = bar->getMaximum();
      if (pos == total - page) return false;
      stepForward();
    }
  } else if (!handledByChild) {
    // Nothing moved the focus: one step, wrapping at the ends when the pane is traversable.
    if (backward && pos == 0) {
      if (!isTraversable()) return false;
      // Wrapping from the start jumps to the end, then lets the base container move the focus
      // there.
      pos = total - page;
      storeAxis(pos);
      computeVisibleRange(farBeyond(0, pos + lead), 0);
      repaint();
      return TContainer::handleKeyEvent(event);
    }
    if (!backward && pos == total - page) {
      if (!isTraversable()) return false;
      pos = 0;
      storeAxis(pos);
      computeVisibleRange(nearBefore(n - 1, lead + page), 1);
      repaint();
      return TContainer::handleKeyEvent(event);
    }
    if (backward)
      stepBack();
    else
      stepForward();
  } else {
    // The focus moved: bring it into view.
    TComponent* f = findFocusable(true);
    if (!f) return true;
    int mine = axis(getAbsoluteLocation());
    auto contentPos = [&](TComponent* c) { return c ? axis(c->getAbsoluteLocation()) - mine + pos : 0; };
    TContainer* parent = f->getParent();
    // A focus inside a nested container is measured from that container's place in the content,
    // less the leading margin.
    int shift = parent == this || !parent ? 0 : contentPos(parent) - lead;
    int near = nearEdge(f) + shift, far = farEdge(f) + shift;
    if (near >= pos + lead && near < pos + lead + page && far <= pos + lead + page) return true;
    // Content positions of the new and the previous focus; without a previous focus, both are the
    // same.
    int fs = contentPos(f), os = previousFocus ? contentPos(previousFocus) : fs;
    int size = far - near;
    bool wrap = false;
    int newPos;
    if (backward) {
      if (mode == 2) {
        if (pos == 0) {
          if (!isTraversable()) return false;
          newPos = total - page;
          wrap = true;
        } else if (os < fs) {
          if (previousFocus) previousFocus->requestFocus(0);
          newPos = pos - step;
        } else {
          newPos = fs - lead;
          // The view moves at most one step. If the new focus still ends before the view's start,
          // the focus is returned to the previous child.
          if (pos - newPos > step) {
            newPos = pos - step;
            if (fs + size - 1 <= lead + newPos && previousFocus) previousFocus->requestFocus(0);
          }
        }
      } else {
        // In modes 0 and 1, a key at the start, or a focus that moved later, counts as a wrap and
        // needs a traversable pane.
        if (pos == 0 || os < fs) {
          if (!isTraversable()) return false;
          wrap = true;
        }
        newPos = fs - lead;
      }
      if (newPos < 0) newPos = 0;
      if (newPos > total - page) newPos = total - page;
      storeAxis(newPos);
      // After a wrap the old visible range is meaningless, so the search starts at the last child.
      if (wrap) last = n - 1;
      computeVisibleRange(nearBefore(last, newPos + page + lead), 1);
    } else {
      if (mode == 2) {
        if (pos == total - page) {
          if (!isTraversable()) return false;
          newPos = 0;
          wrap = true;
        } else if (fs < os) {
          if (previousFocus) previousFocus->requestFocus(0);
          newPos = pos + step;
        } else {
          // The far edge goes to the view's end. For example, focus at 700 with size 50, page 300
          // and lead 10 give 440.
          newPos = fs - page + size - lead;
          if (newPos - pos > step) {
            newPos = pos + step;
            if (lead + newPos + page <= fs && previousFocus) previousFocus->requestFocus(0);
          }
        }
      } else {
        if (pos == total - page || fs < os) {
          if (!isTraversable()) return false;
          wrap = true;
        }
        newPos = fs - page + size - lead;
      }
      if (newPos < 0) newPos = 0;
      if (newPos > total - page) newPos = total - page;
      storeAxis(newPos);
      // After a wrap the search starts at the first child.
      if (wrap) first = 0;
      computeVisibleRange(farBeyond(first, newPos + lead), 0);
    }
  }
  repaint();
  return true;
}
