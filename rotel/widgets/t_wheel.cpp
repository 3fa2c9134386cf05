// The wheel: its items, drags, flings, spring-back, settling and the selection animation.
#include "t_wheel.h"

#include "component_ui.h"
#include "jeppl_system.h"
#include "object_ref.h"
#include "t_window.h"
#include "t_window_stack.h"

TWheelItemInfo::TWheelItemInfo(const TWheelItemInfo& other)
    : TObject(other), m_enabled(other.m_enabled), m_text(other.m_text), m_value(other.m_value) {}

// Copies the enabled flag, text and value, and does nothing on self-assignment.
TWheelItemInfo& TWheelItemInfo::operator=(const TWheelItemInfo& other) {
  if (this != &other) {
    m_enabled = other.m_enabled;
    m_text = other.m_text;
    m_value = other.m_value;
  }
  return *this;
}

namespace {
// The skin property holding the row area's margin.
constexpr int kMarginProperty = 79000;
// Before a drag has moved, a touch move within 5 px either way of the last point does not scroll.
constexpr int kDragSlop = 5;
// A release this long after the last sample measures the velocity over the whole pause.
constexpr int64_t kLiftPauseMs = 200;
// Fling deceleration, in px/s per ms.
constexpr int64_t kDeceleration = 1000;
// The accumulator is kept in millionths of a pixel. speed is px/s times 1000 and dt is in ms, so
// dt * speed / 1000000 gives whole pixels.
constexpr int64_t kMillion = 1000000;

// The result is always in 0..n-1, even for a negative a: floorMod(-1, 5) = 4. n must not be zero.
int floorMod(int a, int n) { return ((a % n) + n) % n; }
}  // namespace

// Holds the wheel's state and motion. TWheel forwards to it, and each timer tick reaches it
// through TWheel::onTimer, either as a fling or spring-back tick or as a selection animation tick.
class TWheelModel {
 public:
  explicit TWheelModel(TWheel* wheel) : w(wheel) {}

  // CYCLIC is on by default. FLINGING lasts while the fling or spring-back timer runs, PRESSED
  // from a touch down to its release, and MOVED once a drag has scrolled.
  enum : uint32_t { CYCLIC = 1u, FLINGING = 1u << 16, PRESSED = 1u << 17, MOVED = 1u << 18 };

  TWheel* w;
  TObjectRef<TObjectVector> items;
  int horizontal = 0;
  int rows = 5;
  int alignment = 2;
  int selected = 0;
  TObjectRef<TTimer> timer;
  // The drum's displacement along the axis. scrollBy keeps it inside (-pitch, pitch), except when
  // a bounded wheel is pulled past an end.
  CJepPoint offset;
  // samplePoint and sampleTime are the last velocity sample. lastPoint is the position the drum
  // was last scrolled to.
  int samplePoint = 0;
  int64_t sampleTime = 0;
  int lastPoint = 0;
  int64_t lastTick = 0;
  // In px/s; it is positive when the finger moved toward smaller coordinates. speed is velocity
  // times 1000 while a fling runs.
  int64_t velocity = 0;
  int64_t speed = 0;
  int64_t accumulator = 0;
  // bounceStep is the last spring-back step. animationStep and ticks carry the three-tick
  // selection animation. lastReported is the index last sent with EV_CHANGED, so the first event
  // fires only after the selection leaves 0.
  int bounceStep = 0;
  int animationStep = 0;
  int ticks = 0;
  int lastReported = 0;
  uint32_t flags = CYCLIC;

  bool flag(uint32_t bit) const { return (flags & bit) != 0; }
  void setFlag(uint32_t bit, bool on) { flags = on ? (flags | bit) : (flags & ~bit); }
  int count() const { return items.isNull() ? 0 : items->size(); }
  // Creates the item vector on the first insert; until then count() is 0.
  TObjectVector* vector() {
    if (items.isNull()) items = new TObjectVector();
    return items.get();
  }
  TWheelItemInfo* item(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return static_cast<TWheelItemInfo*>(items->elementAt(index));
  }
  // Whether the drum wraps around: cyclic and more items than rows.
  bool wraps() const { return flag(CYCLIC) && count() > rows; }
  // A reference to the coordinate along the scroll direction: x when horizontal, y otherwise.
  int& axis(CJepPoint& p) const { return horizontal ? p.x : p.y; }
  int along(const CJepPoint& p) const { return horizontal ? p.x : p.y; }
  int off() { return axis(offset); }

  // For example, a height of 250 with top and bottom margins of 25 and 5 rows gives (250 - 50) / 5
  // = 40.
  int getPitch() {
    if (rows < 1) return 0;
    TMargin m;
    if (TComponentUi* ui = w->getComponentUi()) ui->getPropertyValue(kMarginProperty, &m);
    TRectangle b = w->getBounds();
    int span = horizontal ? b.getWidth() - m.left - m.right : b.getHeight() - m.top - m.bottom;
    return span / rows;
  }

  // Made once. The wheel is its runnable, so every tick arrives at TWheel::onTimer.
  TTimer* ensureTimer() {
    if (timer.isNull()) {
      timer = new TTimer(true);
      if (!timer.isNull()) timer->setRunnable(w);
    }
    return timer.get();
  }
  // The parameter tells onTimer what kind of tick this is: the timer itself for a fling, or an
  // animation's remainder.
  void restartTimer(void* parameter) {
    TTimer* t = ensureTimer();
    if (!t) return;
    t->resetTimer();
    t->setTimer(TWheel::TICK_MS, parameter);
  }

  // Several scrolls within the same item fire EV_CHANGED only once.
  void fireChanged() {
    if (selected == lastReported) return;
    lastReported = selected;
    w->fireEvent(TWheel::EV_CHANGED, selected);
  }
  // EV_SETTLED fires on every call, even when the index did not change.
  void fireSelected() {
    fireChanged();
    w->fireEvent(TWheel::EV_SETTLED, selected);
  }

  // One item forward or back: around the ends of a wrapping drum, else held at them.
  void stepSelection(int by) {
    // With 5 items and item 4 selected, a step of +1 gives 0 on a wrapping drum and stays at 4 on
    // a bounded one.
    int n = count();
    if (n < 1) return;
    int s = selected + by;
    if (wraps())
      s = floorMod(s, n);
    else
      s = s < 0 ? 0 : (s > n - 1 ? n - 1 : s);
    selected = s;
  }

  // Adds d to the offset. Whole rows of the sum move the selection, and the remainder stays as the
  // offset. With pitch 40, offset 30 and d = 25, the sum is 55, so the selection moves one item
  // forward and the offset becomes 15. A sum of -55 moves one item back and leaves -15.
  void scrollBy(int d) {
    if (d == 0) return;
    int p = getPitch();
    int o = off() + d;
    int n = count();
    // Without a row height there is nothing to turn: the offset stays where it was.
    if (p < 1) return;
    if (-p < o && o < p) {
      axis(offset) = o;
      w->repaint();
      return;
    }
    int k = o / p;
    int s = selected + k;
    if (wraps()) {
      // Wrapped as often as a long drag needs, so the index always names an item.
      s = floorMod(s, n);
    } else if (s < 0 || s > n - 1) {
      // Pulled past an end.
      axis(offset) = o;
      // The selection is held at the nearer end and the whole overshoot stays in the offset,
      // perhaps more than a pitch; the spring-back in flingTick pulls it back. No EV_CHANGED fires
      // here.
      selected = s < 0 || n < 1 ? 0 : n - 1;
      w->repaint();
      return;
    }
    selected = s;
    fireChanged();
    axis(offset) = o - k * p;
    w->repaint();
  }

  // Searches from the selection toward lower indices for an enabled item. A wrapping drum
  // continues from the last item; a bounded one stops at item 0 whether or not that item is
  // enabled.
  void snapToEnabled() {
    int n = count();
    if (n < 1) return;
    int start = selected < 0 ? 0 : (selected > n - 1 ? n - 1 : selected);
    int i = start;
    // At most one round: a wheel whose items are all disabled comes to rest where it is.
    for (int seen = 0; seen < n; ++seen) {
      if (item(i) && item(i)->isEnabled()) break;
      --i;
      if (i < 0) {
        if (!wraps()) {
          i = 0;
          break;
        }
        i = n - 1;
      }
      if (i == start) return;
    }
    // setSelectedIndex turns the drum there in three ticks. When that animation ends, it fires
    // EV_SETTLED again.
    if (i != selected) w->setSelectedIndex(i);
  }

  // Rounds the drum to the nearer row. With pitch 40 the half is 20: an offset of 25 moves to the
  // next item, while -15 keeps the current one. Either way the offset returns to zero.
  void settle() {
    int o = off();
    if (o != 0) {
      int half = getPitch() / 2;
      if (o > half)
        stepSelection(1);
      else if (o < -half)
        stepSelection(-1);
      offset = CJepPoint();
    }
    fireSelected();
    snapToEnabled();
    w->repaint();
  }

  void stopFling() {
    if (!flag(FLINGING)) return;
    if (!timer.isNull()) timer->resetTimer();
    setFlag(FLINGING, false);
  }

  // The start velocity is capped at pitch * count px/s, so 40 px rows and 10 items give ±400. The
  // timer itself is passed as the parameter so that onTimer routes the ticks to flingTick.
  void startFling(int64_t v) {
    int64_t limit = static_cast<int64_t>(getPitch()) * count();
    if (v > limit) v = limit;
    if (v < -limit) v = -limit;
    lastTick = w->currentTimeMs();
    accumulator = 0;
    bounceStep = 0;
    speed = v * 1000;
    setFlag(FLINGING, true);
    TTimer* t = ensureTimer();
    restartTimer(t);
  }

  // The fling has slowed to a stop: a drum still turned forward (back) by part of a row, with no new item this
  // tick, goes on to the next (previous) one.
  void endFling(bool changed, int direction) {
    if (!timer.isNull()) timer->resetTimer();
    int o = off();
    // For example, with direction +1, an offset of 12 and no new item this tick, the drum moves on
    // to the next item.
    if (!changed && ((direction > 0 && o > 0) || (direction < 0 && o < 0))) stepSelection(direction);
    offset = CJepPoint();
    fireSelected();
    snapToEnabled();
    setFlag(FLINGING, false);
  }

  // The step is dt * over * 5 / 1000, raised to at least 2 and capped at the overshoot. With dt
  // 10, an overshoot of 30 gives 1.5, which is raised to 2; an overshoot of 100 gives 5.
  int springStep(int64_t dt, int over) {
    int64_t step = dt * over * 5 / 1000;
    if (step < 2) step = 2;
    if (step > over) step = over;
    return static_cast<int>(step);
  }

  void flingTick() {
    // The timer is restarted first so that ticks keep coming. endFling, or the end of the
    // spring-back, resets it later in this tick, which stops it.
    restartTimer(timer.get());
    int64_t now = w->currentTimeMs();
    int64_t dt = now - lastTick;
    lastTick = now;
    TRectangle u;
    bool any = false;
    for (int i = 0; i < w->getComponentCount(); ++i) {
      TComponent* c = w->getComponent(i);
      if (!c || !c->isVisible()) continue;
      u = any ? u.getUnion(c->getBounds()) : c->getBounds();
      any = true;
    }
    int bottom = u.getBottom();
    int height = w->getBounds().getHeight();
    // l is the smaller of the wheel's height and the bottom of its visible children. When the
    // children fit, l equals bottom, so any positive offset springs back to 0.
    int l = height < bottom ? height : bottom;
    if (speed != 0) {
      accumulator += dt * speed;
      int64_t k = accumulator / kMillion;
      int before = selected;
      if (k != 0) {
        accumulator -= k * kMillion;
        scrollBy(static_cast<int>(k));
      }
      bool changed = selected != before;
      if (speed > 0) {
        // speed is velocity times 1000, so each ms takes 1 px/s off the velocity. A 500 px/s flick
        // therefore stops after about 500 ms.
        speed -= dt * kDeceleration;
        if (speed < 0) endFling(changed, 1);
      } else {
        speed += dt * kDeceleration;
        if (speed > 0) endFling(changed, -1);
      }
    } else {
      bool done = false;
      int o = off();
      if (o < 0) {
        bounceStep = springStep(dt, -o);
        scrollBy(bounceStep);
        done = off() == 0;
      } else if (o + l > bottom) {
        bounceStep = springStep(dt, o + l - bottom);
        scrollBy(-bounceStep);
        done = off() == bottom - l;
      }
      // bounceStep is 0 when no spring step has been taken since startFling, meaning nothing was
      // out of range. Otherwise the spring-back ends once the overshoot is gone.
      if (bounceStep == 0 || done) {
        if (!timer.isNull()) timer->resetTimer();
        setFlag(FLINGING, false);
        // A drum left between rows rounds to the nearer one before it counts as at rest.
        settle();
      }
    }
    w->repaint();
  }

  // The scrolls happen on tick counts 0 and 1, then count 2 adds the remainder. For example, going
  // from item 2 to item 4 with pitch 40 gives d = 80, step 26 and rest 2. The offset goes to 26,
  // then 52, which becomes item 3 at 12, then 12 + 28 = 40, which becomes item 4 at 0.
  void animationTick(int rest) {
    if (ticks != 2) {
      scrollBy(animationStep);
      ++ticks;
      // The remainder travels in the timer parameter, so it survives from tick to tick.
      restartTimer(reinterpret_cast<void*>(static_cast<intptr_t>(rest)));
      return;
    }
    scrollBy(animationStep + rest);
    animationStep = 0;
    ticks = 0;
    fireSelected();
    // This may start a further animation toward an enabled item.
    snapToEnabled();
  }
};

JEP_IMPLEMENT_INSTANCE_CLASS(TWheel, TContainer)

TWheel::TWheel() : m_model(new TWheelModel(this)) {}

TWheel::TWheel(bool horizontal, int rowCount) : m_model(new TWheelModel(this)) {
  m_model->horizontal = horizontal ? 1 : 0;
  m_model->rows = rowCount;
}

// The timer has this wheel as its runnable, so it is stopped and its runnable is cleared before
// the model is deleted.
TWheel::~TWheel() {
  if (!m_model->timer.isNull()) {
    m_model->timer->resetTimer();
    m_model->timer->setRunnable(nullptr);
  }
  delete m_model;
  m_model = nullptr;
}

bool TWheel::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TContainer::brokerFunction(name, arg1, arg2, result);
}

int64_t TWheel::currentTimeMs() { return JEPPL_timeGetCurrentMsec(); }

int TWheel::isHorizontal() { return m_model->horizontal; }
void TWheel::setHorizontal(int horizontal) { m_model->horizontal = horizontal; }
int TWheel::getRowCount() { return m_model->rows; }
void TWheel::setRowCount(int rows) { m_model->rows = rows; }
int TWheel::getTextAlignment() { return m_model->alignment; }
void TWheel::setTextAlignment(int alignment) { m_model->alignment = alignment; }
bool TWheel::isCyclic() { return m_model->flag(TWheelModel::CYCLIC); }
void TWheel::setCyclic(bool cyclic) { m_model->setFlag(TWheelModel::CYCLIC, cyclic); }
int TWheel::getItemCount() { return m_model->count(); }
int TWheel::getSelectedIndex() { return m_model->selected; }
CJepPoint TWheel::getScrollOffset() { return m_model->offset; }
int TWheel::getPitch() { return m_model->getPitch(); }
bool TWheel::isFlinging() { return m_model->flag(TWheelModel::FLINGING); }
TTimer* TWheel::getTimer() { return m_model->timer.get(); }

// ---- items -------------------------------------------------------------------------------------------------------

bool TWheel::getItem(int index, TString& text, TString& value, bool& enabled) {
  TWheelItemInfo* info = m_model->item(index);
  if (!info) return false;
  text = TString(info->getText());
  value = TString(info->getValue());
  enabled = info->isEnabled();
  return true;
}

bool TWheel::setItem(int index, const TString& text, const TString& value, bool enabled) {
  TWheelItemInfo* info = m_model->item(index);
  if (!info) return false;
  info->setText(text);
  info->setValue(value);
  info->setEnabled(enabled);
  return true;
}

TString TWheel::getItemText(int index) {
  TWheelItemInfo* info = m_model->item(index);
  return info ? TString(info->getText()) : TString();
}

TString TWheel::getItemValue(int index) {
  TWheelItemInfo* info = m_model->item(index);
  return info ? TString(info->getValue()) : TString();
}

bool TWheel::setItemText(int index, const TString& text) {
  TWheelItemInfo* info = m_model->item(index);
  if (info) info->setText(text);
  return info != nullptr;
}

bool TWheel::setItemValue(int index, const TString& value) {
  TWheelItemInfo* info = m_model->item(index);
  if (info) info->setValue(value);
  return info != nullptr;
}

bool TWheel::setItemEnabled(int index, bool enabled) {
  TWheelItemInfo* info = m_model->item(index);
  if (info) info->setEnabled(enabled);
  return info != nullptr;
}

bool TWheel::isItemEnabled(int index) {
  TWheelItemInfo* info = m_model->item(index);
  return info && info->isEnabled();
}

TWheelItemInfo* TWheel::getItemInfo(int index) { return m_model->item(index); }

bool TWheel::setItemInfo(int index, TWheelItemInfo* info) {
  if (!info || !m_model->item(index)) return false;
  // Only replaces an item that already exists; it cannot append.
  return m_model->items->setElementAt(index, info);
}

bool TWheel::addItem(const TString& text, const TString& value, bool enabled) {
  return insertItem(getItemCount(), text, value, enabled);
}

bool TWheel::insertItem(int index, const TString& text, const TString& value, bool enabled) {
  // An index equal to the count appends.
  if (index < 0 || index > getItemCount()) return false;
  TObjectRef<TWheelItemInfo> info(new TWheelItemInfo());
  if (info.isNull()) return false;
  info->setText(text);
  info->setValue(value);
  info->setEnabled(enabled);
  return insertItemInfo(index, info.get());
}

bool TWheel::addItemInfo(TWheelItemInfo* info) { return insertItemInfo(getItemCount(), info); }

bool TWheel::insertItemInfo(int index, TWheelItemInfo* info) {
  if (!info || index < 0 || index > getItemCount()) return false;
  TObjectVector* v = m_model->vector();
  // Success only when the vector reports the item at the requested index.
  return v && v->insertElementAt(index, info) == index;
}

bool TWheel::removeItem(int index) {
  if (!m_model->item(index)) return false;
  return m_model->items->removeElementAt(index);
}

bool TWheel::removeItemInfo(TWheelItemInfo* info) {
  // False when no item was ever added, since the vector is only made on the first insert.
  return info && !m_model->items.isNull() && m_model->items->removeElement(info);
}

bool TWheel::removeAllItems() {
  if (!m_model->items.isNull()) m_model->items->removeAllElements();
  return true;
}

// ---- motion ------------------------------------------------------------------------------------------------------

bool TWheel::setSelectedIndex(int index) {
  TWheelModel& m = *m_model;
  int n = m.count();
  if (index < 0 || index >= n) return false;
  int s = m.selected;
  // The current index counts as success and starts no animation.
  if (index == s) return true;
  int p = m.getPitch();
  // The distance in pixels; it is positive toward higher indices.
  int d = (index - s) * p;
  // A finger on a wrapping drum takes the shorter way round to the tapped row.
  if (m.flag(TWheelModel::PRESSED) && m.wraps()) {
    // Take n = 10, rows = 5 (h = 2) and s = 1. Tapping 9 gives 9 > 3, so d = (9 - 10 - 1) * p =
    // -2p: two rows back through item 0.
    int h = (m.rows - 1) / 2;
    if (index < s - h)
      d = (n - s + index) * p;
    else if (index > s + h)
      d = (index - n - s) * p;
  }
  // The distance is split over three ticks, and the truncated remainder goes into the last one.
  m.animationStep = d / 3;
  m.ticks = 0;
  int rest = d - 3 * m.animationStep;
  m.restartTimer(reinterpret_cast<void*>(static_cast<intptr_t>(rest)));
  return true;
}

bool TWheel::stopScrolling() {
  if (!m_model->flag(TWheelModel::FLINGING)) return false;
  m_model->stopFling();
  m_model->settle();
  return true;
}

void TWheel::onTimer(void* parameter) {
  TObject::DispatchScope hold(this);
  // A parameter equal to the timer pointer means a fling tick; any other value is an animation
  // remainder.
  if (!m_model->timer.isNull() && parameter == m_model->timer.get())
    m_model->flingTick();
  else
    m_model->animationTick(static_cast<int>(reinterpret_cast<intptr_t>(parameter)));
}

bool TWheel::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TWheelModel& m = *m_model;
  int kind = event->getTouchEventType();
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  // Moves and releases are taken only while this wheel owns the window stack's drag, which a touch
  // down claims.
  if (kind != TEvent::TOUCH_DOWN && kind != 4) {
    TWindow* window = getWindow();
    TWindowStack* stack = window ? window->getWindowStack() : nullptr;
    if (!stack || stack->getDragOwner() != this) return false;
  }
  CJepPoint point = event->getPoint();
  int at = m.along(point);
  int64_t t = currentTimeMs();
  // The ms since the last sample. sampleTime is 0 after a release.
  int64_t e = t - m.sampleTime;
  switch (kind) {
    case TEvent::TOUCH_DOWN:
    case 4:
      captureTouch();
      captureDrag();
      m.stopFling();
      m.setFlag(TWheelModel::PRESSED, true);
      m.samplePoint = m.lastPoint = at;
      m.sampleTime = t;
      m.velocity = 0;
      m.speed = 0;
      m.setFlag(TWheelModel::MOVED, false);
      return TComponent::handleTouchEvent(event);
    case TEvent::TOUCH_MOVED:
    case 3: {
      if (kind == 3 && !m.flag(TWheelModel::MOVED)) return TComponent::handleTouchEvent(event);
      if (e > 0) {
        // Sampled only when time has passed, so there is never a division by zero. For example, 30
        // px in 15 ms gives 2000 px/s.
        m.velocity = static_cast<int64_t>(m.samplePoint - at) * 1000 / e;
        m.sampleTime = t;
        m.samplePoint = at;
      }
      int delta = m.lastPoint - at;
      if (!m.flag(TWheelModel::MOVED) && delta >= -kDragSlop && delta <= kDragSlop) {
        TRectangle b = getBounds();
        if (TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(point)) return true;
        // A finger that leaves the wheel before it moves hands the drag back to whoever had it.
        if (TComponent* previous = getPreviousDragOwner())
          previous->captureDrag();
        else
          releaseDrag();
        m.setFlag(TWheelModel::PRESSED, false);
        return TComponent::handleTouchEvent(event);
      }
      // A finger moving toward smaller coordinates gives a positive delta, which turns the drum
      // toward later items.
      m.scrollBy(delta);
      m.lastPoint = at;
      m.setFlag(TWheelModel::MOVED, true);
      return true;
    }
    case TEvent::TOUCH_UP: {
      releaseTouch();
      releaseDrag();
      // After a pause of more than 200 ms, the velocity is taken over the whole pause. For
      // example, 6 px over 300 ms gives 20 px/s, so a slow lift barely flings.
      if (e > kLiftPauseMs) m.velocity = static_cast<int64_t>(m.samplePoint - at) * 1000 / e;
      m.sampleTime = 0;
      if (!m.flag(TWheelModel::MOVED)) {
        // PRESSED is still set here, so a tap on a wrapping drum takes the shorter way. A hit
        // outside the items makes setSelectedIndex return false and nothing moves.
        setSelectedIndex(hitTest(event));
        m.setFlag(TWheelModel::PRESSED, false);
        return TComponent::handleTouchEvent(event);
      }
      m.setFlag(TWheelModel::PRESSED, false);
      if (m.velocity == 0)
        m.settle();
      else
        m.startFling(m.velocity);
      return true;
    }
    default:
      return TComponent::handleTouchEvent(event);
  }
}
