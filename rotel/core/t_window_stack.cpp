// The window stack: pushing and popping, event dispatch with the half-event guards, touch capture and outside
// closing, the release queue, the dirty rectangle and the composition of the screen.
#include "t_window_stack.h"

#include <initializer_list>

#include "animator.h"
#include "jep_graphics.h"
#include "screen_transition.h"
#include "t_application.h"
#include "t_softkey_pane.h"

namespace {
// Same property names as in the window file. They must match for the half-event guards to see the
// window's marks.
const char kKeyPressed[] = "TWindow.keyPressed";
const char kTouchDowned[] = "TWindow.touchDowned";

// Only the exact, upper-case text counts as set.
bool isTrue(const TString& s) { return s.equals(TString("TRUE")); }
}  // namespace

// dirty starts as, and is cleared back to, the -1 rectangle. releaseQueue keeps popped windows
// alive until the outermost dispatch ends, and dispatchDepth counts nested dispatches. The origins
// are absolute locations taken when capture or drag is set. hook and listener are not kept alive.
// pane is the pane in use and starts as defaultPane. suppressFlush and skipPaint each act once.
struct TWindowStack::Record {
  TRectangle screenBounds;
  TRectangle dirty{-1, -1, -1, -1};
  int screen = 0;
  TObjectRef<TObjectVector> releaseQueue;
  TTransitionSettings defaultTransition;
  TObjectRef<TComponent> touchCapture;
  TObjectRef<TComponent> dragOwner;
  CJepPoint captureOrigin;
  CJepPoint dragOrigin;
  ITouchEventHook* hook = nullptr;
  TApplication* listener = nullptr;
  TObjectRef<TSoftkeyPane> defaultPane;
  TObjectRef<TSoftkeyPane> pane;
  TObjectRef<TComponentUi> defaultSoftkeyUi;
  bool suppressFlush = false;
  bool skipPaint = false;
  bool lastWindowClosable = true;
  int dispatchDepth = 0;
  TObjectRef<TScreenTransition> transition;
};

TWindowStack::TWindowStack(int screen) : m_record(new Record()) {
  m_record->screen = screen;
  // These bounds serve as the fallback for getScreenBounds when the screen has no graphics.
  if (CJepGraphics* g = getGraphics()) m_record->screenBounds = g->getBounds();
  // The pane's own look becomes the default for windows that name none; a skin without one leaves the plain
  // delegate, which paints the pane's background under its children.
  m_record->defaultPane = new TSoftkeyPane();
  if (TSoftkeyPane* pane = m_record->defaultPane.get()) {
    pane->setLayoutDirection(1);
    TComponentUi* own = pane->getComponentUi();
    m_record->defaultSoftkeyUi = own ? own : new TComponentUi();
    pane->setComponentUi(m_record->defaultSoftkeyUi.get(), true);
  }
  m_record->pane = m_record->defaultPane;
  // Paired with the release in the destructor.
  TAnimator::holdSharedOffscreenGraphics(m_record->screenBounds);
}

TWindowStack::~TWindowStack() {
  // Windows that outlive the stack (held elsewhere) must not reach it any more.
  for (int i = 0; i < size(); ++i) getWindow(i)->leaveStack(this);
  if (!m_record->releaseQueue.isNull())
    for (int i = 0; i < m_record->releaseQueue->size(); ++i)
      static_cast<TWindow*>(m_record->releaseQueue->elementAt(i))->leaveStack(this);
  if (!m_record->transition.isNull()) m_record->transition->stop();
  // A pane held elsewhere must not keep pointing at a window of this stack.
  for (TSoftkeyPane* pane : {m_record->pane.get(), m_record->defaultPane.get()})
    if (pane) pane->setWindow(nullptr);
  TAnimator::releaseSharedOffscreenGraphics();
  delete m_record;
  m_record = nullptr;
}

bool TWindowStack::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TObjectVector::brokerFunction(name, arg1, arg2, result);
}

// Null outside 0..size-1, so getTopWindow gives null on an empty stack.
TWindow* TWindowStack::getWindow(int index) const {
  if (index < 0 || index >= size()) return nullptr;
  return static_cast<TWindow*>(elementAt(index));
}

TWindow* TWindowStack::getTopWindow() const { return getWindow(size() - 1); }

// Pushing and popping.

int TWindowStack::push(TWindow* window, const TTransitionSettings* settings) {
  // A null window pushes nothing, and the current top index is returned.
  if (!window) return size() - 1;
  // hold keeps the window alive even when onPushed fails and the vector lets go of it. old keeps
  // the previous top for the focus change.
  TObjectRef<TWindow> hold(window);
  TObjectRef<TWindow> old(getTopWindow());
  // The pane update and the source capture come before addElement, so the transition captures the
  // screen as it was before the window.
  showPaneFor(window);
  TTransitionSettings use = transitionFor(window, settings);
  beginTransition(use.pushEffect);
  addElement(window);
  int index = size() - 1;
  // On failure the window is taken off wherever it now lies, and the returned index is the
  // remaining top (-1 on an empty stack). On success a new window takes focus from the old top.
  // Pushing the window that was already on top asks it for focus instead.
  if (!window->onPushed(this)) {
    int at = indexOf(window);
    if (at >= 0) removeElementAt(at);
    index = size() - 1;
    // The pane goes back to the window still on top: it must not point at one that may end now.
    if (TWindow* top = getTopWindow())
      showPaneFor(top);
    else
      hidePane();
  } else if (!old.isNull() && old.get() != window) {
    old->setFocused(false);
  } else if (old.get() == window) {
    window->requestFocus(0);
  }
  // Laid out before the transition draws the screen it moves to.
  layOutPane();
  invalidateScreen();
  endTransition(window, use.pushEffect, use);
  return index;
}

// The pane is emptied, filled from the window and given the window's soft-key look. When the
// window names none, it gets the stack's default look.
void TWindowStack::showPaneFor(TWindow* window) {
  TSoftkeyPane* pane = m_record->pane.get();
  if (!pane) return;
  pane->setWindow(window);
  pane->clear();
  pane->updateFrom(window);
  TComponentUi* ui = window->getSoftkeyUi();
  pane->setComponentUi(ui ? ui : m_record->defaultSoftkeyUi.get(), true);
}

void TWindowStack::hidePane() {
  TSoftkeyPane* pane = m_record->pane.get();
  if (!pane) return;
  pane->setWindow(nullptr);
  pane->clear();
}

void TWindowStack::layOutPane() {
  TSoftkeyPane* pane = m_record->pane.get();
  if (!pane) return;
  pane->layout();
  pane->setLayoutNeeded(false);
}

// Explicit settings win. Otherwise the window's own settings are used when either of its effects
// is set, and the stack default when neither is. Example: a window with push -1 and pop 3 uses its
// own settings for both, so its push has no effect even if the default names one.
TTransitionSettings TWindowStack::transitionFor(TWindow* window, const TTransitionSettings* settings) {
  if (settings) return *settings;
  TTransitionSettings own;
  if (window) window->getTransition(own);
  bool windowNames = own.pushEffect != -1 || own.popEffect != -1;
  return windowNames ? own : m_record->defaultTransition;
}

TScreenTransition* TWindowStack::getScreenTransition() {
  if (m_record->transition.isNull()) m_record->transition = new TScreenTransition(this);
  return m_record->transition.get();
}

bool TWindowStack::isTransitionRunning() const {
  return !m_record->transition.isNull() && m_record->transition->isRunning();
}

// While this is true, paint and repaintDirty compose nothing.
bool TWindowStack::isAnimating() {
  if (isTransitionRunning()) return true;
  TWindow* top = getTopWindow();
  TAnimator* runner = top ? top->findAnimator() : nullptr;
  return runner && runner->getRunningCount() > 0;
}

void TWindowStack::beginTransition(int kind) {
  // A transition still running is stopped first. The source screen is captured only for a real
  // effect, one whose kind is not -1.
  if (isTransitionRunning()) m_record->transition->stop();
  if (kind != -1) getScreenTransition()->captureSource(getGraphics());
}

void TWindowStack::endTransition(TWindow* window, int kind, const TTransitionSettings& use) {
  // No transition runs for effect -1 or when the stack has become empty, so popping the last
  // window never animates.
  if (kind == -1 || size() == 0) return;
  getScreenTransition()->start(window, kind, use.duration, use.frames, use.option);
}

int TWindowStack::pop(const TTransitionSettings* settings, bool releaseNow) {
  // -1 for an empty stack; otherwise the result is the new top index.
  if (size() == 0) return -1;
  Record& r = *m_record;
  // Capture and drag may belong to the window that is leaving, so both end.
  r.dragOwner = nullptr;
  r.touchCapture = nullptr;
  TObjectRef<TWindow> old(getTopWindow());
  TTransitionSettings use = transitionFor(old.get(), settings);
  beginTransition(use.popEffect);
  TEvent closed;
  // The closed window hears the event through its own notification handler. That handler may
  // change the stack, so the window's place is looked up again rather than taken as the top.
  closed.setComponentEvent(old.get(), JEP_EV_WINDOW_CLOSED, 0);
  old->handleComponentEvent(&closed);
  int at = indexOf(old.get());
  if (at >= 0) {
    // Without releaseNow the window goes to the release queue, which holds it until the outermost
    // dispatch ends. When pop is called outside any dispatch, the window stays queued until the
    // next dispatch ends.
    if (!releaseNow) {
      if (r.releaseQueue.isNull()) r.releaseQueue = new TObjectVector();
      if (!r.releaseQueue.isNull()) r.releaseQueue->addElement(old.get());
    }
    removeElementAt(at);
  }
  if (size() == 0) {
    // The popped window may end once the event is over: the pane lets go of it.
    hidePane();
    old->setFocused(false);
    old->onRemoved();
    notifyEmpty();
  } else {
    TObjectRef<TWindow> top(getTopWindow());
    showPaneFor(top.get());
    layOutPane();
    old->setFocused(false);
    TEvent aboveClosed;
    aboveClosed.setComponentEvent(old.get(), JEP_EV_WINDOW_ABOVE_CLOSED, 0);
    top->handleComponentEvent(&aboveClosed);
    // The ABOVE_CLOSED handler may push or pop, so focus is restored only if the window is still
    // on top.
    if (getTopWindow() == top.get()) top->setFocused(true);
    old->onRemoved();
  }
  invalidateScreen();
  // The touch hook is dropped on every pop, replaceTop and removeAllWindows.
  r.hook = nullptr;
  endTransition(old.get(), use.popEffect, use);
  return size() - 1;
}

// Unlike pop, the old top hears no closed event and no pop transition runs. It is always queued,
// so it lives at least until the current dispatch ends. A null window leaves the stack one
// shorter, and the returned index is its new top.
int TWindowStack::replaceTop(TWindow* window, const TTransitionSettings* settings) {
  Record& r = *m_record;
  if (size() > 0) {
    TObjectRef<TWindow> old(getTopWindow());
    // The old window may be the one whose event asked for this: it lives until the event ends.
    if (r.releaseQueue.isNull()) r.releaseQueue = new TObjectVector();
    if (!r.releaseQueue.isNull()) r.releaseQueue->addElement(old.get());
    removeElementAt(size() - 1);
    r.dragOwner = nullptr;
    r.touchCapture = nullptr;
    // Taken over by the pushed window; with none pushed it must not point at the one that may end.
    if (!window) hidePane();
    old->onRemoved();
  }
  r.hook = nullptr;
  return push(window, settings);
}

void TWindowStack::removeAllWindows() {
  Record& r = *m_record;
  r.dragOwner = nullptr;
  r.touchCapture = nullptr;
  // Each window is held while it is told of its removal, top first. Nothing is repainted
  // afterwards, because the dirty area is cleared. The release queue is left as it is.
  for (int i = size() - 1; i >= 0; --i) {
    TObjectRef<TWindow> w(getWindow(i));
    w->onRemoved();
  }
  // Let go of the windows before they may end.
  hidePane();
  removeAllElements();
  clearDirtyRect();
  r.hook = nullptr;
  notifyEmpty();
}

void TWindowStack::notifyEmpty() {
  // The listener hears the screen number this stack was made for.
  if (m_record->listener) m_record->listener->onWindowStackEmpty(m_record->screen);
}

void TWindowStack::emptyReleaseQueue() {
  if (!m_record->releaseQueue.isNull()) m_record->releaseQueue->removeAllElements();
}

// Dispatch.

bool TWindowStack::dispatchEvent(TEvent* event) {
  if (!event || size() == 0) return false;
  // Input meant for a screen that is still changing is dropped: during a transition, and while a blocking
  // runner's effects run on the top window.
  if (isTransitionRunning()) return true;
  if (TWindow* top = getTopWindow()) {
    TAnimator* runner = top->findAnimator();
    if (runner && runner->isBlocking() && runner->getRunningCount() > 0) return true;
  }
  TObject::DispatchScope hold(this);
  ++m_record->dispatchDepth;
  // Touch events are routed by position and capture; every other event type goes to
  // dispatchKeyEvent.
  bool used = event->getType() == TEvent::TOUCH_EVENT ? routeTouch(event) : dispatchKeyEvent(event);
  // Windows popped during the event live until it has been dispatched.
  if (--m_record->dispatchDepth == 0) emptyReleaseQueue();
  return used;
}

bool TWindowStack::dispatchKeyEvent(TEvent* event) {
  TWindow* top = getTopWindow();
  if (!top) return false;
  TObjectRef<TWindow> hold(top);
  // Half-event guard. A press marks the top window. Any other key event is refused (false) when
  // the mark is found but is not TRUE, as when the press went to a window since covered. A release
  // clears the mark. When getTextProperty finds no mark the event passes, and non-key events pass
  // unchecked.
  if (event->getType() == TEvent::KEY_EVENT) {
    if (event->getKeyEventType() == TEvent::KEY_PRESSED) {
      top->putText(kKeyPressed, "TRUE");
    } else {
      TString state;
      if (top->getTextProperty(kKeyPressed, state) && !isTrue(state)) return false;
      if (event->getKeyEventType() == TEvent::KEY_RELEASED) top->putText(kKeyPressed, "FALSE");
    }
  }
  // The window tries first; its notification handler hears only keys the window left.
  bool used = top->handleKeyEvent(event);
  if (!used)
    if (TNotificationHandler* handler = top->getNotificationHandler()) used = handler->handleKeyEvent(event);
  return used;
}

namespace {
// Whether the touch belongs to what the window saw begin; a touch-down always does.
bool acceptTouch(TWindow* window, const TEvent* event) {
  if (!window) return false;
  int kind = event->getTouchEventType();
  // A touch-down and kind 4 always set the mark. Other kinds are refused when the mark is found
  // but is not TRUE, and a touch-up clears it.
  if (kind == TEvent::TOUCH_DOWN || kind == 4) {
    window->putText(kTouchDowned, "TRUE");
    return true;
  }
  TString state;
  if (window->getTextProperty(kTouchDowned, state) && !isTrue(state)) return false;
  if (kind == TEvent::TOUCH_UP) window->putText(kTouchDowned, "FALSE");
  return true;
}
}  // namespace

bool TWindowStack::routeTouch(TEvent* event) {
  Record& r = *m_record;
  TObjectRef<TWindow> top(getTopWindow());
  if (top.isNull()) return false;
  int kind = event->getTouchEventType();
  CJepPoint p = event->getPoint();
  // Each gesture starts free of capture and drag.
  if (kind == TEvent::TOUCH_DOWN) {
    r.dragOwner = nullptr;
    r.touchCapture = nullptr;
  }
  // A drag owner outranks a capture. The point is made relative to the owner's absolute location
  // as taken when the owner was set: origin 20,40 and touch 25,50 give 5,10. The guard is checked
  // against the owner's window, not the top window.
  bool dragging = !r.dragOwner.isNull();
  TObjectRef<TComponent> owner(dragging ? r.dragOwner : r.touchCapture);
  if (!owner.isNull()) {
    CJepPoint origin = dragging ? r.dragOrigin : r.captureOrigin;
    TObjectRef<TWindow> ownerWindow(owner->getWindow());
    if (!acceptTouch(ownerWindow.get(), event)) return false;
    TEvent moved = *event;
    moved.setTouchEvent(kind, CJepPoint(p.x - origin.x, p.y - origin.y));
    if (r.hook) r.hook->onTouchEvent(moved);
    bool used = owner->handleTouchEvent(&moved);
    // The owner may turn the event into a component event, which its window hears, or into a key
    // event, which goes to the top window as a key.
    if (used && moved.getType() == TEvent::COMPONENT_EVENT && owner->getWindow())
      owner->getWindow()->handleComponentEvent(&moved);
    else if (used && moved.getType() == TEvent::KEY_EVENT)
      dispatchKeyEvent(&moved);
    return used;
  }
  TObjectRef<TSoftkeyPane> pane(r.pane);
  // The pane takes the touch only when the top window shows soft keys, the pane has content and
  // the point is inside it. The touch counts as used only when the pane turns it into a key event,
  // which then goes to the top window.
  if (!pane.isNull() && top->isSoftkeyShown() && pane->hasContent() && pane->getBounds().contains(p)) {
    TRectangle b = pane->getBounds();
    TEvent moved = *event;
    moved.setTouchEvent(kind, CJepPoint(p.x - b.getX(), p.y - b.getY()));
    if (!acceptTouch(pane->getWindow(), event)) return false;
    if (!pane->handleTouchEvent(&moved) || moved.getType() != TEvent::KEY_EVENT) return false;
    dispatchKeyEvent(&moved);
    return true;
  }
  // A touch outside the top window is not used. With close-on-outside-touch set, a touch-up pops
  // the window only when the guard refuses it, that is, when the touch did not begin inside. A
  // touch that began inside and ended outside clears the mark and leaves the window open. The
  // popped window waits in the release queue.
  if (!top->getBounds().contains(p)) {
    if (kind == TEvent::TOUCH_UP && top->isCloseOnOutsideTouch() && !acceptTouch(top.get(), event)) pop(nullptr, false);
    return false;
  }
  TRectangle b = top->getBounds();
  TEvent moved = *event;
  moved.setTouchEvent(kind, CJepPoint(p.x - b.getX(), p.y - b.getY()));
  // Here the hook sees the window-relative event before the guard, which may still refuse it.
  if (r.hook) r.hook->onTouchEvent(moved);
  if (!acceptTouch(top.get(), event)) return false;
  return top->handleTouchEvent(&moved);
}

// Touch capture and drag ownership.

void TWindowStack::setTouchCapture(TComponent* component) {
  // The origin is taken now, so a component that moves later still gets points relative to its old
  // place.
  m_record->touchCapture = component;
  m_record->captureOrigin = component ? component->getAbsoluteLocation() : CJepPoint();
}

bool TWindowStack::releaseTouchCapture() {
  // True when a capture was set; releaseDragOwner answers the same way for the drag owner.
  bool was = !m_record->touchCapture.isNull();
  m_record->touchCapture = nullptr;
  return was;
}

void TWindowStack::setDragOwner(TComponent* component) {
  m_record->dragOwner = component;
  m_record->dragOrigin = component ? component->getAbsoluteLocation() : CJepPoint();
}

bool TWindowStack::releaseDragOwner() {
  bool was = !m_record->dragOwner.isNull();
  m_record->dragOwner = nullptr;
  return was;
}

TComponent* TWindowStack::getDragOwner() { return m_record->dragOwner.get(); }
TComponent* TWindowStack::getTouchCapture() { return m_record->touchCapture.get(); }

void TWindowStack::forgetComponent(TComponent* component) {
  if (!component) return;
  // Clears whichever of capture and drag points at the component.
  if (m_record->touchCapture.get() == component) m_record->touchCapture = nullptr;
  if (m_record->dragOwner.get() == component) m_record->dragOwner = nullptr;
}

// The dirty rectangle and the screen.

void TWindowStack::addDirtyRect(const TRectangle& r) { m_record->dirty.unionWith(r); }
TRectangle TWindowStack::getDirtyRect() const { return m_record->dirty; }
void TWindowStack::clearDirtyRect() { m_record->dirty = TRectangle(-1, -1, -1, -1); }

void TWindowStack::invalidateScreen() {
  // The whole screen becomes dirty. With no graphics the area is left unchanged.
  if (CJepGraphics* g = getGraphics()) m_record->dirty = g->getBounds();
}

TRectangle TWindowStack::getScreenBounds() {
  CJepGraphics* g = getGraphics();
  // Falls back to the bounds taken at construction when the screen has no graphics.
  return g ? g->getBounds() : m_record->screenBounds;
}

CJepGraphics* TWindowStack::getGraphics() { return CJepGraphics::getGraphics(m_record->screen, false); }

bool TWindowStack::paint(const TRectangle& rect, bool flush) {
  Record& r = *m_record;
  // A skip requested earlier is used up by this call, which paints nothing.
  if (r.skipPaint) {
    r.skipPaint = false;
    return false;
  }
  if (isAnimating()) return false;
  int n = size();
  if (n == 0) return false;
  TObject::DispatchScope hold(this);
  for (int i = 0; i < n; ++i) {
    TWindow* w = getWindow(i);
    TContainer* pane = w->getContentPane();
    // Windows whose content pane changed size are validated first, since that may change what
    // covers the rectangle.
    if (pane && pane->isSizeChanged()) w->validate();
  }
  n = size();
  int first = 0;
  // Painting starts at the highest window above the bottom that covers the whole rectangle, since
  // the windows below it cannot show. Example: with three windows where window 2 covers it, only
  // window 2 paints; with none covering, all three paint, starting from 0.
  for (int i = n - 1; i >= 1; --i)
    if (getWindow(i)->covers(rect)) {
      first = i;
      break;
    }
  CJepGraphics* g = getGraphics();
  if (!g) return false;
  TRectangle area;
  if (!area.intersection(rect, g->getBounds())) return false;
  g->reset();
  g->setClip(area);
  // The indicator strip is the top band of the screen, as wide as the screen and as high as the
  // indicator. indicatorMet tells whether the area reaches it.
  TRectangle indicator(0, 0, getScreenBounds().getWidth(), g->getIndicatorHeight());
  TRectangle meet;
  bool indicatorMet = meet.intersection(indicator, area);
  for (int i = first; i < n; ++i) {
    TObjectRef<TWindow> w(getWindow(i));
    // A dimming window above the bottom gets a layer filled with the clear color over the area
    // before it paints. In touch mode, when the loop starts at that window, the window below is
    // painted first, since the loop would otherwise skip it.
    if (w->isDimming() && i > 0) {
      TWindow* below = getWindow(i - 1);
      if (TApplication::isTouchMode() && i == first) below->paintWindow(g, area);
      // The soft keys of the window below lie under the dim layer with it.
      if (!r.pane.isNull() && below->isSoftkeyShown() && !w->isSoftkeyShown()) {
        r.pane->updateFrom(below->findFocusable(false));
        r.pane->paint(g);
      }
      // The indicator stays uncovered when the window below leaves it uncovered. Otherwise the dim
      // layer covers it when the dimming window does not cover it and the area reaches the strip.
      if (!below->isCoveringIndicator())
        g->setIndicatorCovered(false);
      else if (!w->isCoveringIndicator() && indicatorMet)
        g->setIndicatorCovered(true);
      g->fillWithClearColor(area);
    }
    w->paintWindow(g, area);
  }
  TWindow* top = getTopWindow();
  // The pane paints last, above every window, and the indicator ends in the top window's state.
  if (top && top->isSoftkeyShown() && !r.pane.isNull() && r.pane->hasContent()) r.pane->paint(g);
  if (top) g->setIndicatorCovered(top->isCoveringIndicator() && indicatorMet);
  // A suppressed flush applies once: the flag is cleared even when no flush was asked for.
  if (flush && !r.suppressFlush) g->flush(area);
  r.suppressFlush = false;
  return true;
}

bool TWindowStack::repaintDirty(bool flush) {
  // Nothing is painted while the area is unset or the screen animates, and the area is then kept
  // for later. After a paint attempt it is cleared, even when paint drew nothing.
  if (!m_record->dirty.isValid() || isAnimating()) return false;
  TRectangle dirty = m_record->dirty;
  bool painted = paint(dirty, flush);
  clearDirtyRect();
  return painted;
}

// Settings.

TSoftkeyPane* TWindowStack::getSoftkeyPane() { return m_record->pane.get(); }
TComponentUi* TWindowStack::getDefaultSoftkeyUi() { return m_record->defaultSoftkeyUi.get(); }
void TWindowStack::setDefaultSoftkeyUi(TComponentUi* ui) {
  // Null is ignored. The pane keeps its current look until showPaneFor next runs.
  if (ui) m_record->defaultSoftkeyUi = ui;
}
// Returned by reference, so changes apply to later pushes and pops that use the default.
TTransitionSettings& TWindowStack::getDefaultTransition() { return m_record->defaultTransition; }
bool TWindowStack::isLastWindowClosable() const { return m_record->lastWindowClosable; }
void TWindowStack::setLastWindowClosable(bool on) { m_record->lastWindowClosable = on; }
// Each of these acts on the next paint only.
void TWindowStack::suppressNextFlush() { m_record->suppressFlush = true; }
void TWindowStack::skipNextPaint() { m_record->skipPaint = true; }
void TWindowStack::setTouchEventHook(ITouchEventHook* hook) { m_record->hook = hook; }
void TWindowStack::setListener(TApplication* listener) { m_record->listener = listener; }
