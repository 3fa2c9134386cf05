// The sliding tab, its strip's drags and snapping, and the slide animation.
#include "t_sliding_tab.h"

#include "t_scroll_bar.h"
#include "t_window.h"

// ---- the strip ---------------------------------------------------------------------------------------------------

TSlidingTabStrip::TSlidingTabStrip(TSlidingTab* owner) : m_owner(owner), m_lastViewX(0), m_flicked(false) {
  // The strip takes the focus so that its focused child can stand for the selected tab.
  setFocusable(true);
  setScrollDirection(1);
}

TSlidingTabStrip::~TSlidingTabStrip() = default;

// The strip is not a child of any container, so its window is its owner's; once detached it falls
// back to the scroll pane's own answer.
TWindow* TSlidingTabStrip::getWindow() { return m_owner ? m_owner->getWindow() : TScrollPane::getWindow(); }
// Without an owner (after detachOwner) nothing is repainted.
void TSlidingTabStrip::repaint() {
  if (m_owner) m_owner->repaint();
}
// The rectangle is ignored: the whole owner is repainted.
void TSlidingTabStrip::repaint(const TRectangle&) {
  if (m_owner) m_owner->repaint();
}

// The window stack's capture hands moves relative to this location, so it must include the owner's
// screen place.
CJepPoint TSlidingTabStrip::getAbsoluteLocation() {
  CJepPoint at = getLocation();
  if (m_owner) {
    CJepPoint o = m_owner->getAbsoluteLocation();
    at.x += o.x;
    at.y += o.y;
  }
  return at;
}

// The scroll bar is hidden after every layout, so that no layout pass can show it again.
bool TSlidingTabStrip::layout() {
  bool done = TComponent::layout();
  setScrollBarShown(false);
  if (TScrollBar* bar = getScrollBar()) bar->setVisible(false);
  return done;
}

// An extent of 0 means the skin has not measured the bar yet, so the bounds' width is used
// instead.
int TSlidingTabStrip::getVisibleAmount() {
  TScrollBar* bar = getScrollBar();
  int extent = bar ? bar->getExtent() : 0;
  return extent > 0 ? extent : getBounds().getWidth();
}
int TSlidingTabStrip::getViewX() { return getScrollPosition().x; }
// The scroll bar's value is kept in step with the view, so kinetic steps driven by the bar start
// from the same place.
void TSlidingTabStrip::setViewX(int x) {
  CJepPoint p = getScrollPosition();
  p.x = x;
  setScrollPosition(p);
  if (TScrollBar* bar = getScrollBar()) bar->setValue(x);
}

// Bounds are in content coordinates, so callers add the view x to a strip point first. The first
// child in order whose bounds contain the point wins.
int TSlidingTabStrip::tabAt(const CJepPoint& contentPoint) {
  int n = getComponentCount();
  for (int i = 0; i < n; ++i) {
    TComponent* label = getComponent(i);
    if (label && label->getBounds().contains(contentPoint)) return i;
  }
  return -1;
}

// Marks this touch as a flick, so that its release is not taken as a tap.
void TSlidingTabStrip::flick(int speed) {
  TScrollPane::flick(speed);
  m_flicked = true;
}

bool TSlidingTabStrip::handleTouchEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  // Moves and the release come through the window stack's capture, which already gives them relative to the
  // strip: its screen place includes the owner's.
  int type = event->getTouchEventType();
  // The view x from before this move is kept for snap, which slides toward the side the row moved
  // to. The release and type 3 do not overwrite it.
  if (type != TEvent::TOUCH_UP && type != 3) m_lastViewX = getViewX();
  m_flicked = false;
  // The scroll pane may move the focus on a press. Restoring it keeps a drag from changing the
  // selection.
  int focused = getFocusedIndex();
  bool handled = TScrollPane::handleTouchEvent(event);
  if (type == TEvent::TOUCH_DOWN) setFocusedIndex(focused);
  // A release with no flick during it is a tap. It returns false when no tab lies under the point
  // or the owner refuses the index, even if the scroll pane handled the event.
  if (type == TEvent::TOUCH_UP && !m_flicked && m_owner) {
    CJepPoint p = event->getPoint();
    p.x += getViewX();
    int index = tabAt(p);
    return index >= 0 && m_owner->setSelectedIndex(index);
  }
  return handled;
}

// The snap runs only after a timer call that is neither the scroll bar's nor part of a flick still
// in motion.
void TSlidingTabStrip::onTimer(void* parameter) {
  TObject::DispatchScope hold(this);
  TScrollPane::onTimer(parameter);
  if (parameter == getScrollBar() || isFlicking()) return;
  snap();
}

// After a drag, a label half shown at the edge the row moved toward is shown whole or hidden,
// whichever needs less than half its width. Example: the view is at x 150 with width 100, and the
// last label is at 200 with width 80. The hidden part h is 30, which is at most 40, so the view
// moves to 180. If h were 50, the view would move back by 30 instead.
void TSlidingTabStrip::snap() {
  int x = getViewX(), w = getVisibleAmount();
  int end = getChildrenBounds().getX() + getChildrenBounds().getWidth();
  TRectangle view(x, 0, w, getBounds().getHeight());
  TComponent* first = nullptr;
  TComponent* last = nullptr;
  int n = getComponentCount();
  for (int i = 0; i < n; ++i) {
    TComponent* label = getComponent(i);
    TRectangle overlap;
    if (!label || !overlap.intersection(label->getBounds(), view)) continue;
    if (!first) first = label;
    last = label;
  }
  // Nothing is snapped with no label in view or with the view at either end of the content.
  if (!first || x == 0 || x == end - w) return;
  // The row moved toward its end, so the last label in view is the one to settle.
  if (m_lastViewX < x) {
    TRectangle l = last->getBounds();
    int h = (l.getX() + l.getWidth()) - (x + w);
    setViewX(h <= l.getWidth() / 2 ? x + h : x - (l.getWidth() - h));
  } else if (m_lastViewX > x) {
    TRectangle f = first->getBounds();
    int h = x - f.getX();
    setViewX(h <= f.getWidth() / 2 ? x - h : x + (f.getWidth() - h));
  }
  repaint();
}

// ---- the sliding tab ---------------------------------------------------------------------------------------------

struct TSlidingTab::Data {
  // The arrows and the strip are held here rather than as children. The owner passes them touches
  // and focus itself.
  TObjectRef<TImageLabel> left;
  TObjectRef<TImageLabel> right;
  TObjectRef<TSlidingTabStrip> strip;
  TObjectRef<TTimer> timer;
  // The pixels still to slide. Positive moves the view toward the first tab.
  int offset = 0;
  int interval = SLIDE_INTERVAL_MS;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TSlidingTab, TRootClass)

TSlidingTab::TSlidingTab() : m_trecord(new Data()) {
  m_trecord->left = new TImageLabel();
  m_trecord->right = new TImageLabel();
  // The strip gets this sliding tab as owner for its window, location and repaints.
  m_trecord->strip = new TSlidingTabStrip(this);
  if (!m_trecord->left.isNull()) m_trecord->left->setFocusable(true);
  if (!m_trecord->right.isNull()) m_trecord->right->setFocusable(true);
}

TSlidingTab::~TSlidingTab() {
  // The timer is stopped first, so no slide step runs on the freed Data.
  if (!m_trecord->timer.isNull()) m_trecord->timer->resetTimer();
  // A touch capture may still hold the strip, so it is cut loose from the owner that is going
  // away.
  if (!m_trecord->strip.isNull()) m_trecord->strip->detachOwner();
  delete m_trecord;
  m_trecord = nullptr;
}

// It answers no broker name.
bool TSlidingTab::brokerFunction(TString, void*, void*, void*) { return false; }

TImageLabel* TSlidingTab::getArrowLabel(bool left) { return (left ? m_trecord->left : m_trecord->right).get(); }
TSlidingTabStrip* TSlidingTab::getTabStrip() { return m_trecord->strip.get(); }
int TSlidingTab::getSlideOffset() const { return m_trecord->offset; }

int TSlidingTab::getSelectedIndex() {
  TSlidingTabStrip* strip = getTabStrip();
  return strip ? strip->getFocusedIndex() : -1;
}

int TSlidingTab::getTabCount() {
  TSlidingTabStrip* strip = getTabStrip();
  return strip ? strip->getComponentCount() : 0;
}

namespace {
// Out-of-range indexes give null. The child is cast to TLabel without a check.
TLabel* labelOf(TSlidingTabStrip* strip, int index) {
  if (!strip || index < 0 || index >= strip->getComponentCount()) return nullptr;
  return static_cast<TLabel*>(strip->getComponent(index));
}
}  // namespace

TString TSlidingTab::getTabText(int index) {
  TLabel* label = labelOf(getTabStrip(), index);
  return label ? label->getText() : TString();
}

bool TSlidingTab::setTabText(int index, const TString& text) {
  TLabel* label = labelOf(getTabStrip(), index);
  if (!label) return false;
  label->setText(text);
  return true;
}

// Appends after the last tab.
bool TSlidingTab::addTab(const TString& text) { return insertTab(getTabCount(), text); }

// The index is not checked here; it is passed straight to the strip's insert.
bool TSlidingTab::insertTab(int index, const TString& text) {
  TSlidingTabStrip* strip = getTabStrip();
  if (!strip) return false;
  TObjectRef<TImageLabel> label(new TImageLabel(text));
  if (label.isNull()) return false;
  label->setFocusable(true);
  strip->insert(index, label.get());
  setLayoutNeeded(true);
  repaint();
  return true;
}

// Layout and repaint are requested even when nothing was removed.
bool TSlidingTab::removeTabAt(int index) {
  TSlidingTabStrip* strip = getTabStrip();
  bool removed = strip && strip->removeAt(index);
  setLayoutNeeded(true);
  repaint();
  return removed;
}

bool TSlidingTab::removeAllTabs() {
  if (TSlidingTabStrip* strip = getTabStrip()) strip->removeAll();
  setLayoutNeeded(true);
  repaint();
  return true;
}

// The focus moves before the visibility test. The event is raised even when the index was already
// selected.
bool TSlidingTab::setSelectedIndex(int index) {
  TSlidingTabStrip* strip = getTabStrip();
  if (!strip || index < 0 || index >= strip->getComponentCount()) return false;
  strip->setFocusedIndex(index);
  TComponent* label = strip->getComponent(index);
  if (!label) return false;
  // The shown part of the row, in content coordinates.
  TRectangle v(strip->getViewX(), 0, strip->getVisibleAmount(), strip->getBounds().getHeight());
  TRectangle l = label->getBounds();
  bool inside = l.getX() >= v.getX() && l.getY() >= v.getY() && l.getX() + l.getWidth() <= v.getX() + v.getWidth() &&
                l.getY() + l.getHeight() <= v.getY() + v.getHeight();
  if (!inside) {
    // A tab that starts left of the view slides right by what is hidden of it, including one whose right edge
    // touches the view's left edge; any other slides left until its right edge is shown. 64-bit arithmetic:
    // bounds far apart must not wrap the offset's sign.
    int64_t offset = l.getX() < v.getX()
                         ? int64_t{v.getX()} - l.getX()
                         : (int64_t{v.getX()} + v.getWidth()) - (int64_t{l.getX()} + l.getWidth());
    // Example: the view is at 100 with width 200. A label at 40 with width 60 gives an offset of
    // 60, so the view moves to 40. A label at 320 with width 60 gives an offset of −80, so the
    // view moves to 180.
    startSlide(static_cast<int>(offset));
  }
  repaint();
  fireEvent(EV_TAB_SELECTED, strip->getFocusedIndex());
  return true;
}

// The timer is made on first use. A new offset replaces what was left of the previous slide rather
// than adding to it, and the timer is restarted.
void TSlidingTab::startSlide(int offset) {
  Data& d = *m_trecord;
  if (d.timer.isNull()) {
    d.timer = new TTimer(true);
    if (d.timer.isNull()) return;
    d.timer->setRunnable(this);
  }
  d.offset = offset;
  d.timer->resetTimer();
  d.timer->setTimer(d.interval, nullptr);
}

// The left arrow gives a positive offset, which slides toward the first tab.
bool TSlidingTab::slideByArrow(bool left) {
  TSlidingTabStrip* strip = getTabStrip();
  TComponent* focused = strip ? strip->getFocusedComponent() : nullptr;
  if (!focused) return false;
  int w = focused->getBounds().getWidth();
  startSlide(left ? w : -w);
  return true;
}

// The view moves by SLIDE_STEP per call and the timer is set again. The last call moves the
// remainder and stops the timer. Example: an offset of 25 moves by −10, −10 and then −5 over three
// calls.
void TSlidingTab::onTimer(void*) {
  TObject::DispatchScope hold(this);
  Data& d = *m_trecord;
  TSlidingTabStrip* strip = getTabStrip();
  if (!strip) return;
  int move;
  if (d.offset >= SLIDE_STEP || d.offset <= -SLIDE_STEP) {
    move = d.offset > 0 ? -SLIDE_STEP : SLIDE_STEP;
    d.offset += move;
    if (!d.timer.isNull()) d.timer->setTimer(d.interval, nullptr);
  } else {
    move = -d.offset;
    d.offset = 0;
    if (!d.timer.isNull()) d.timer->resetTimer();
  }
  strip->setViewX(strip->getViewX() + move);
  repaint();
}

// LEFT and RIGHT select the neighbour tab. At the first or last tab setSelectedIndex returns
// false, and the key is not passed on to TComponent.
bool TSlidingTab::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  if (event->getType() != TEvent::KEY_EVENT) return false;
  if (event->getKeyEventType() == TEvent::KEY_PRESSED) {
    if (event->getKeyValue() == JEP_KEY_LEFT) return setSelectedIndex(getSelectedIndex() - 1);
    if (event->getKeyValue() == JEP_KEY_RIGHT) return setSelectedIndex(getSelectedIndex() + 1);
  }
  return TComponent::handleKeyEvent(event);
}

// answered is set only for a press on a visible arrow. That press is forwarded to the arrow in the
// arrow's own coordinates, and then the row slides.
bool TSlidingTab::touchArrow(TEvent* event, bool left, bool& answered) {
  TImageLabel* arrow = getArrowLabel(left);
  if (!arrow) return false;
  CJepPoint p = event->getPoint();
  TRectangle b = arrow->getBounds();
  if (arrow->isVisible() && b.contains(p)) {
    TEvent e = *event;
    e.setTouchEvent(event->getTouchEventType(), CJepPoint(p.x - b.getX(), p.y - b.getY()));
    arrow->handleTouchEvent(&e);
    if (event->getTouchEventType() == TEvent::TOUCH_DOWN) {
      answered = true;
      return slideByArrow(left);
    }
    return false;
  }
  // A touch away from the arrow unpresses an arrow left pressed, for example by a drag off it.
  if (arrow->isPressed()) {
    arrow->setPressed(false, true);
    repaint();
  }
  return false;
}

// The result of TComponent::handleTouchEvent is ignored. Each arrow is tried in turn before the
// strip.
bool TSlidingTab::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  {
    TEventNestingGuard guard(getEventNesting());
    if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  }
  TComponent::handleTouchEvent(event);
  bool answered = false;
  bool result = touchArrow(event, true, answered);
  if (answered) return result;
  result = touchArrow(event, false, answered);
  if (answered) return result;
  TSlidingTabStrip* strip = getTabStrip();
  // Only the press goes to the strip here, moved into its coordinates. The moves and the release
  // reach it through the window stack's capture. The method returns false even when the strip took
  // the press.
  if (strip && event->getTouchEventType() == TEvent::TOUCH_DOWN) {
    CJepPoint p = event->getPoint();
    TRectangle b = strip->getBounds();
    if (b.contains(p)) {
      TEvent e = *event;
      e.setTouchEvent(TEvent::TOUCH_DOWN, CJepPoint(p.x - b.getX(), p.y - b.getY()));
      if (strip->handleTouchEvent(&e)) repaint();
    }
  }
  return false;
}

// The focus belongs to the strip, whose focused child is the selected tab.
void TSlidingTab::setFocused(bool focused, const TEvent* cause) {
  if (TSlidingTabStrip* strip = getTabStrip())
    strip->setFocused(focused, cause);
  else
    TComponent::setFocused(focused, cause);
}
