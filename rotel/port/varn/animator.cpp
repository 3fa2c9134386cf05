// The effect runner: one tick timer per window, a background pass per run into the shared off-screen graphics,
// the effects stepped and drawn in list order, and the stack's repaint when the last one ends.
#include "animator.h"

#include <cstdio>

#include "animation_effect.h"
#include "animation_effects.h"
#include "jep_graphics.h"
#include "jeppl_system.h"
#include "t_window.h"
#include "t_window_stack.h"

namespace {
// One off-screen graphics serves every runner. g_sharedRotated records the rotation at creation so
// that a later rotation can be detected, and g_sharedHolders counts hold calls not yet released,
// each of which owns one reference.
CJepGraphics* g_shared = nullptr;
bool g_sharedRotated = false;
int g_sharedHolders = 0;

// The tick statistics of the current run: three values per tick, at most 333 ticks.
int64_t g_lastTick = 0;
// Index of the next free slot. record refuses a tick once fewer than three slots remain: after 333
// ticks the count is 999, and 999 + 3 > 1000.
int g_statCount = 0;
int g_stats[TAnimator::STATISTICS_VALUES];
}  // namespace

// With a stack, the runner holds the shared graphics sized to the stack's graphics, or to the
// screen when the stack has none. m_holdsShared makes the destructor release only what was held
// here.
TAnimator::TAnimator(TWindowStack* stack) : m_stack(stack), m_timer(new TTimer(false)) {
  if (!m_timer.isNull()) m_timer->setRunnable(this);
  if (stack) {
    CJepGraphics* g = stack->getGraphics();
    holdSharedOffscreenGraphics(g ? g->getBounds() : stack->getScreenBounds());
    m_holdsShared = true;
  }
}

// shutdown stops the timer and detaches the effects first, so no tick can reach the shared
// graphics after it is released.
TAnimator::~TAnimator() {
  shutdown();
  if (m_holdsShared) releaseSharedOffscreenGraphics();
}

// After this, m_stack is null, so onTimer returns at once and createEffect and startEffect refuse.
// Each effect is told to detach from this owner before the list is dropped.
void TAnimator::shutdown() {
  if (!m_timer.isNull()) {
    m_timer->resetTimer();
    m_timer->setRunnable(nullptr);
  }
  m_stack = nullptr;
  if (!m_effects.isNull()) {
    for (int i = 0; i < m_effects->size(); ++i) static_cast<TAnimationEffect*>(m_effects->elementAt(i))->detachOwner();
    m_effects = nullptr;
  }
}

// Fails once the runner has been shut down. The effect is only listed here, and it runs after
// startEffect accepts it.
TAnimationEffect* TAnimator::createEffect(int type, TComponent* component, bool autoRemove) {
  if (!component || !m_stack) return nullptr;
  TAnimationEffect* effect = makeAnimationEffect(type, component, this);
  if (!effect) return nullptr;
  effect->setAutoRemove(autoRemove);
  TObjectVector* list = getEffects();
  if (!list) {
    delete effect;
    return nullptr;
  }
  list->addElement(effect);
  return effect;
}

void TAnimator::setPerEffectFlush(bool on) { m_perEffectFlush = on; }
void TAnimator::setBlocking(bool on) { m_blocking = on; }
bool TAnimator::isBlocking() { return m_blocking; }
bool TAnimator::isTimerRunning() const { return !m_timer.isNull() && m_timer->isRunning(); }

TObjectVector* TAnimator::getEffects() {
  if (m_effects.isNull()) m_effects = new TObjectVector();
  return m_effects.get();
}

// Counts effects in state 1, the same state onTimer requires before it steps an effect.
int TAnimator::getRunningCount() {
  if (m_effects.isNull()) return 0;
  int running = 0;
  for (int i = 0; i < m_effects->size(); ++i)
    running += static_cast<TAnimationEffect*>(m_effects->elementAt(i))->getState() == 1;
  return running;
}

// Refuses effects that are not in this runner's list. When a timer is already running, the current
// run picks up the newly prepared effect on its next tick; otherwise the statistics are cleared
// and the first tick is armed.
bool TAnimator::startEffect(TAnimationEffect* effect) {
  if (!effect || !m_stack || m_effects.isNull() || m_effects->indexOf(effect) < 0) return false;
  if (!effect->prepare(m_stack->getGraphics())) return false;
  if (isTimerRunning()) return true;
  for (int& v : g_stats) v = 0;
  g_statCount = 0;
  g_lastTick = JEPPL_timeGetCurrentMsec();
  if (m_timer.isNull()) return false;
  m_timer->setTimer(m_period, nullptr);
  return true;
}

// Example: with a previous tick end of 100, t0 = 105, t1 = 112 and t2 = 115, this stores 15 (the
// gap since the last tick), 10 (the whole tick) and 3 (the flush).
void TAnimator::record(int64_t t0, int64_t t1, int64_t t2) {
  if (g_statCount + 3 > STATISTICS_VALUES) return;
  g_stats[g_statCount++] = static_cast<int>(t2 - g_lastTick);
  g_stats[g_statCount++] = static_cast<int>(t2 - t0);
  g_stats[g_statCount++] = static_cast<int>(t2 - t1);
  g_lastTick = t2;
}

TString TAnimator::getStatistics() {
  TString out;
  char group[64];
  // The condition i + 2 < count admits only complete triples, so the example tick gives
  // "15:10>3,".
  for (int i = 0; i + 2 < g_statCount; i += 3) {
    std::snprintf(group, sizeof group, "%d:%d>%d,", g_stats[i], g_stats[i + 1], g_stats[i + 2]);
    out += group;
  }
  return out;
}

void TAnimator::prepareBackground() {
  if (m_effects.isNull() || !m_stack) return;
  // Holding the list by reference keeps it alive while effect callbacks run.
  TObjectRef<TObjectVector> list(m_effects);
  for (int i = 0; i < list->size(); ++i) static_cast<TAnimationEffect*>(list->elementAt(i))->hideTargets(false);
  paintBackgroundWindow(m_stack->getTopWindow());
  // Backwards, so that two effects on one component give it back the visibility the first one found.
  for (int i = list->size() - 1; i >= 0; --i) static_cast<TAnimationEffect*>(list->elementAt(i))->restoreTargets();
}

void TAnimator::onTimer(void*) {
  if (!m_stack) return;
  // Keeps this runner alive while effect listeners run, because they may end the window.
  TObjectRef<TAnimator> self(this);
  int64_t t0 = JEPPL_timeGetCurrentMsec();
  // The background is painted once per run, and the flag is cleared when the run ends.
  if (!m_backgroundPrepared) {
    prepareBackground();
    m_backgroundPrepared = true;
  }
  CJepGraphics* g = m_stack ? m_stack->getGraphics() : nullptr;
  TObjectRef<TObjectVector> list(getEffects());
  int n = list.isNull() ? 0 : list->size();
  TRectangle united;
  int running = 0;
  // The extra size check, together with the decrements of i and n after a removal, keeps the loop
  // in bounds. For example, removing index 2 of 5 makes i 1 and n 4, so the effect that moved into
  // slot 2 is stepped next.
  for (int i = 0; i < n && i < list->size(); ++i) {
    TObjectRef<TAnimationEffect> effect(static_cast<TAnimationEffect*>(list->elementAt(i)));
    // In shared-flush mode, every listed effect's area joins the flush rectangle, including
    // effects that are not running.
    if (!m_perEffectFlush) united.unionWith(effect->getArea());
    if (effect->getState() != 1) continue;
    if (effect->step(0)) {
      ++running;
      effect->drawStep(g, m_perEffectFlush);
    } else {
      effect->drawFinal(g, m_perEffectFlush);
      effect->finish();
      // The listener may have ended the window, and with it this run.
      if (m_effects.get() != list.get()) return;
      if (effect->isAutoRemove()) {
        int at = list->indexOf(effect.get());
        if (at >= 0) {
          list->removeElementAt(at);
          --i;
          --n;
        }
      }
    }
  }
  // t1 marks the end of the effect work, so the recorded value t2 - t1 is the flush time alone.
  int64_t t1 = JEPPL_timeGetCurrentMsec();
  if (!m_perEffectFlush && united.isValid() && g) g->flush(united);
  record(t0, t1, JEPPL_timeGetCurrentMsec());
  // A listener during finish may have shut this runner down.
  if (!m_stack) return;
  // When the last effect has ended, the timer stops and the stack repaints its dirty area. m_stack
  // is checked again because that repaint may shut the runner down.
  if (running == 0) {
    m_timer->resetTimer();
    m_backgroundPrepared = false;
    m_stack->repaintDirty(true);
    if (m_stack) m_stack->clearDirtyRect();
  } else {
    // The timer is armed again for each tick here.
    m_timer->setTimer(m_period, nullptr);
  }
}

// The shared off-screen graphics.

CJepGraphics* TAnimator::createSharedOffscreenGraphics(const TRectangle& bounds) {
  g_sharedRotated = CJepGraphics::isRotatedGraphics();
  CJepGraphics* made = CJepGraphics::getGraphics(bounds.getWidth(), bounds.getHeight());
  CJepGraphics* old = g_shared;
  g_shared = made;
  // The old graphics is deleted directly only when nothing holds it; otherwise each holder's
  // reference moves over in the loop below.
  if (old && g_sharedHolders == 0 && old->refCount() == 0) delete old;
  // The holders' references move from the old picture to the new one.
  for (int i = 0; i < g_sharedHolders; ++i) {
    if (made) made->addRef();
    if (old) old->release();
  }
  // A failed creation drops the old graphics' holder references without replacing them, so the
  // holder count restarts at zero.
  if (!made) g_sharedHolders = 0;
  return made;
}

CJepGraphics* TAnimator::getSharedOffscreenGraphics() {
  // Rebuilt at the same bounds when the rotation has changed since creation.
  if (g_shared && CJepGraphics::isRotatedGraphics() != g_sharedRotated) createSharedOffscreenGraphics(g_shared->getBounds());
  return g_shared;
}

void TAnimator::holdSharedOffscreenGraphics(const TRectangle& bounds) {
  if (!g_shared) {
    // Each hold adds one reference, and the graphics is created when none exists.
    if (g_sharedHolders != 0) return;
    createSharedOffscreenGraphics(bounds);
    if (!g_shared) return;
  }
  g_shared->addRef();
  ++g_sharedHolders;
}

void TAnimator::releaseSharedOffscreenGraphics() {
  if (!g_shared || g_sharedHolders <= 0) return;
  CJepGraphics* g = g_shared;
  // The last release clears the shared pointer before dropping its reference, so
  // getSharedOffscreenGraphics returns null until the next hold.
  if (--g_sharedHolders == 0) g_shared = nullptr;
  g->release();
}

bool TAnimator::paintBackgroundWindow(TWindow* element) {
  CJepGraphics* shared = getSharedOffscreenGraphics();
  if (!shared || !element) return false;
  // Paints the window that contains the element, not only the element itself.
  TObjectRef<TWindow> window(element->getWindow());
  if (window.isNull()) return false;
  window->repaint();
  TContainer* pane = window->getContentPane();
  // Validates the window when its content pane has changed size, so that the layout is current
  // before painting.
  if (pane && pane->isSizeChanged()) window->validate();
  // The shared graphics is reset and clipped to the window before the paint.
  shared->reset();
  shared->setClip(window->getBounds());
  window->paint(shared);
  return true;
}
