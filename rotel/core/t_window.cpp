// Windows and notification handlers.
#include "t_window.h"

#include "animator.h"

#include "boxed_values.h"
#include "t_softkey_pane.h"
#include "t_window_stack.h"

namespace {
// Keys of two text properties on the window. The stack sets them to "TRUE" when the window takes a
// key press or a touch-down, and checks them for the events that follow. These names must match
// the stack file's, and onPushed starts both at "FALSE".
const char kKeyPressed[] = "TWindow.keyPressed";
const char kTouchDowned[] = "TWindow.touchDowned";
}  // namespace

// Notification handlers.

bool TNotificationHandler::handleEvent(TEvent* event) {
  // Entries are tried in map order. An entry applies when its code equals the event's and the
  // component's tag lies in first..last, both ends included, or first is -1. Example: an entry for
  // 10..20 with code 5 hears code 5 from tag 15 or tag 20, but not from tag 21. An entry whose
  // operation answers false lets later entries try. The result is false for a null map, a null
  // event or an event without a component.
  const TEventMapEntry* entry = getEventMap();
  if (!entry || !event || !event->getComponent()) return false;
  int tag = event->getComponent()->getTag();
  int code = event->getComponentEventType();
  for (; entry->handler; ++entry) {
    bool tagApplies = entry->firstTag == -1 || (tag >= entry->firstTag && tag <= entry->lastTag);
    if (tagApplies && entry->code == code && (this->*(entry->handler))(event)) return true;
  }
  return false;
}

bool TNotificationHandler::handleKeyEvent(TEvent*) { return false; }
const TEventMapEntry* TNotificationHandler::getEventMap() { return nullptr; }

// Windows.

struct TWindow::Record {
  // handler, stack and behaviorHandler are plain pointers that the window does not keep alive. The
  // pane, the soft-key look and the animator are held by reference.
  TNotificationHandler* handler = nullptr;
  TWindowStack* stack = nullptr;
  IBehaviorHandler* behaviorHandler = nullptr;
  TObjectRef<TContainer> contentPane;
  // Only the covers-indicator bit starts set.
  uint32_t wflags = WFLAG_COVERS_INDICATOR;
  // A window's own bounce option starts set (-1), unlike the stack's default, which starts clear.
  TTransitionSettings transition{100, 10, 0xFF, -1, -1};
  TObjectRef<TComponentUi> softkeyUi;
  TObjectRef<TAnimator> animator;
};

const TClass* TWindow::staticClass() {
  // Built once, on the first call. createInstance lets the class record make a plain window.
  static const TClass record = {"TWindow", &TWindow::createInstance};
  return &record;
}
TObject* TWindow::createInstance() { return new TWindow(); }
const TClass* TWindow::getClass() const { return staticClass(); }
bool TWindow::isKindOf(const TClass* cls) const {
  return cls == TContainer::staticClass() || TContainer::isKindOf(cls);
}

// A window is its own window for its children; it has a fixed size and clips them. The content
// pane is made here so that add and the other forwarding methods have somewhere to go.
TWindow::TWindow() : m_wrecord(new Record()) {
  setFocusable(true);
  setWindow(this);
  TComponent::setAutoSize(false);
  setClipChildren(true);
  getContentPane();
}

TWindow::~TWindow() {
  // The children leave while this is still a window, and no stack is told: a window that ends is on none.
  m_wrecord->stack = nullptr;
  // The animator goes before the children, so its effects let go of components while those are
  // still in place.
  dropAnimator();
  // Qualified so that the window's own children, the content pane among them, are removed. The
  // override would only empty the pane.
  TContainer::removeAll();
  delete m_wrecord;
  m_wrecord = nullptr;
}

bool TWindow::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TContainer::brokerFunction(name, arg1, arg2, result);
}

bool TWindow::wflag(uint32_t bit) const { return (m_wrecord->wflags & bit) != 0; }
void TWindow::setWflag(uint32_t bit, bool on) {
  if (on)
    m_wrecord->wflags |= bit;
  else
    m_wrecord->wflags &= ~bit;
}

// Off a stack there is nowhere to record damage, so both forms do nothing then. The second form
// adds nothing when the rectangle misses the window.
void TWindow::repaint() {
  if (m_wrecord->stack) m_wrecord->stack->addDirtyRect(getBounds());
}

void TWindow::repaint(const TRectangle& r) {
  TRectangle inside;
  if (m_wrecord->stack && inside.intersection(r, getBounds())) m_wrecord->stack->addDirtyRect(inside);
}

// These ignore their argument: a window is always focusable and enabled, never sized to its
// children, and its bounds count as computed as they are.
void TWindow::setFocusable(bool) { TContainer::setFocusable(true); }
void TWindow::setEnabled(bool) { TContainer::setEnabled(true); }
void TWindow::setAutoSize(bool) { TComponent::setAutoSize(false); }
bool TWindow::computeBounds() { return true; }

// Made lazily and inserted with TContainer::insert at the end of the window's own children,
// because the window's insert would forward into the pane itself. On failure the local reference
// drops the pane and null is returned, so the next call tries again.
TContainer* TWindow::getContentPane() {
  if (m_wrecord->contentPane.isNull()) {
    TObjectRef<TContainer> pane(new TContainer());
    if (pane.isNull()) return nullptr;
    pane->setFocusable(true);
    if (!TContainer::insert(TContainer::getComponentCount(), pane.get())) return nullptr;
    m_wrecord->contentPane = pane;
  }
  return m_wrecord->contentPane.get();
}

// With no content pane these report failure: -1 or false.
int TWindow::add(TComponent* child) {
  TContainer* pane = m_wrecord->contentPane.get();
  return pane ? pane->add(child) : -1;
}
bool TWindow::insert(int index, TComponent* child) {
  TContainer* pane = m_wrecord->contentPane.get();
  return pane ? pane->insert(index, child) : false;
}
bool TWindow::remove(TComponent* child) {
  TContainer* pane = m_wrecord->contentPane.get();
  return pane ? pane->remove(child) : false;
}
bool TWindow::removeAt(int index) {
  TContainer* pane = m_wrecord->contentPane.get();
  return pane ? pane->removeAt(index) : false;
}
bool TWindow::removeAll() {
  TContainer* pane = m_wrecord->contentPane.get();
  return pane ? pane->removeAll() : false;
}

TNotificationHandler* TWindow::getNotificationHandler() { return m_wrecord->handler; }
void TWindow::setNotificationHandler(TNotificationHandler* handler) { m_wrecord->handler = handler; }
TWindowStack* TWindow::getWindowStack() { return m_wrecord->stack; }
// The stack is forgotten only when it is the one named, so a late call from a stack the window
// already left does not detach it from its new one. The animator goes only if it was made for that
// stack.
void TWindow::leaveStack(TWindowStack* stack) {
  if (m_wrecord->stack == stack) m_wrecord->stack = nullptr;
  if (!m_wrecord->animator.isNull() && m_wrecord->animator->getWindowStack() == stack) dropAnimator();
}

void TWindow::dropAnimator() {
  if (m_wrecord->animator.isNull()) return;
  // A run in progress stops with the window; its effects let go of their components.
  m_wrecord->animator->shutdown();
  m_wrecord->animator = nullptr;
}
bool TWindow::isSoftkeyShown() { return wflag(WFLAG_SOFTKEY_SHOWN); }
void TWindow::setSoftkeyShown(bool on) { setWflag(WFLAG_SOFTKEY_SHOWN, on); }
bool TWindow::isCoveringIndicator() { return wflag(WFLAG_COVERS_INDICATOR); }
void TWindow::setCoveringIndicator(bool on) { setWflag(WFLAG_COVERS_INDICATOR, on); }
// The base window never dims and ignores the setting. The stack paints a dim layer only for
// subclasses that answer true.
bool TWindow::isDimming() { return false; }
void TWindow::setDimming(bool) {}
TComponentUi* TWindow::getSoftkeyUi() { return m_wrecord->softkeyUi.get(); }
void TWindow::setSoftkeyUi(TComponentUi* ui) { m_wrecord->softkeyUi = ui; }
bool TWindow::isCloseOnOutsideTouch() { return wflag(WFLAG_CLOSE_ON_OUTSIDE); }
void TWindow::setCloseOnOutsideTouch(bool on) { setWflag(WFLAG_CLOSE_ON_OUTSIDE, on); }
void TWindow::setTransition(const TTransitionSettings& settings) { m_wrecord->transition = settings; }
void TWindow::getTransition(TTransitionSettings& settings) { settings = m_wrecord->transition; }
bool TWindow::isOpen() { return wflag(WFLAG_OPEN); }
// An animator made for an earlier stack is shut down and replaced by one for the current stack.
TAnimator* TWindow::getAnimator() {
  TWindowStack* stack = m_wrecord->stack;
  if (!stack) return nullptr;
  if (!m_wrecord->animator.isNull() && m_wrecord->animator->getWindowStack() != stack) dropAnimator();
  if (m_wrecord->animator.isNull()) m_wrecord->animator = new TAnimator(stack);
  return m_wrecord->animator.get();
}

// Never creates an animator. Gives null when the animator was made for another stack or the window
// is on none.
TAnimator* TWindow::findAnimator() const {
  TAnimator* runner = m_wrecord->animator.get();
  return runner && runner->getWindowStack() == m_wrecord->stack ? runner : nullptr;
}
IBehaviorHandler* TWindow::getBehaviorHandler() { return m_wrecord->behaviorHandler; }
void TWindow::setBehaviorHandler(IBehaviorHandler* handler) { m_wrecord->behaviorHandler = handler; }

// True when r lies wholly inside the bounds, edges included. The far edges are summed in 64 bits
// so a large width cannot wrap. Example: bounds 0,0,240,320 cover 10,10,230,310, since 10+230 =
// 240 ≤ 240 and 10+310 = 320 ≤ 320.
bool TWindow::covers(const TRectangle& r) {
  TRectangle b = getBounds();
  return r.getX() >= b.getX() && r.getY() >= b.getY() &&
         int64_t{r.getX()} + r.getWidth() <= int64_t{b.getX()} + b.getWidth() &&
         int64_t{r.getY()} + r.getHeight() <= int64_t{b.getY()} + b.getHeight();
}

// The rectangle is not used: the whole container paints, limited by the clip the stack sets.
bool TWindow::paintWindow(CJepGraphics* g, const TRectangle&) { return TContainer::paint(g); }

bool TWindow::onRemoved() {
  setWflag(WFLAG_OPEN, false);
  // Effects of a window no longer shown would draw over the screen of others.
  dropAnimator();
  return true;
}

// The stack is stored even when null, and the false returned then makes push take the window off
// again. Push added the window before calling this, so the top window that hears SHOWN is this
// one, and COVERED goes to the window now second from the top.
bool TWindow::onPushed(TWindowStack* stack) {
  m_wrecord->stack = stack;
  if (!stack) return false;
  if (isBoundsUnset()) setBounds(stack->getScreenBounds());
  setWflag(WFLAG_OPEN, true);
  setFocused(isFocusable());
  // Resetting both marks makes the stack refuse key releases and touch moves whose press or
  // touch-down went to another window.
  putText(kKeyPressed, "FALSE");
  putText(kTouchDowned, "FALSE");
  // Keeps the window alive while handlers hear the events below.
  TObject::DispatchScope hold(this);
  if (TWindow* top = stack->getTopWindow()) {
    TEvent shown;
    shown.setComponentEvent(this, JEP_EV_WINDOW_SHOWN, 0);
    top->handleComponentEvent(&shown);
  }
  int count = stack->size();
  if (count >= 2) {
    TEvent covered;
    covered.setComponentEvent(this, JEP_EV_WINDOW_COVERED, 0);
    stack->getWindow(count - 2)->handleComponentEvent(&covered);
  }
  return true;
}

bool TWindow::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  // Keys wait for the window's blocking effects to end: they are taken and dropped.
  if (TAnimator* runner = findAnimator())
    if (runner->isBlocking() && runner->getRunningCount() > 0) return true;
  TObject::DispatchScope hold(this);
  // A key that the focused content handles ends here. If handling turned the event into a
  // component event, the window's own handleComponentEvent passes it on to the notification
  // handler.
  bool handled = isFocused() ? TContainer::handleKeyEvent(event) : false;
  if (handled) {
    if (event->getType() == TEvent::COMPONENT_EVENT) handleComponentEvent(event);
    return true;
  }
  // An unhandled CLEAR press pops the stack's top window with releaseNow set. It is refused on an
  // empty stack, and also when the last window may not close and only one window is on the stack.
  // With two windows it pops; with one it pops only if the stack allows it.
  if (event->getType() == TEvent::KEY_EVENT && event->getKeyEventType() == TEvent::KEY_PRESSED &&
      event->getKeyValue() == JEP_KEY_CLEAR) {
    TWindowStack* stack = m_wrecord->stack;
    if (!stack || stack->size() == 0) return false;
    if (!stack->isLastWindowClosable() && stack->size() < 2) return false;
    stack->pop(nullptr, true);
    return true;
  }
  return false;
}

bool TWindow::handleComponentEvent(TEvent* event) {
  if (!event) return false;
  // Only a focus gain by the component that findFocusable(true) answers updates the pane, and only
  // while this window is the stack's top. Off a stack such an event returns false before the
  // notification handler hears it. Any other event goes straight to the handler, and the result is
  // false when there is none.
  if (event->getComponentEventType() == JEP_EV_FOCUS_GAINED && event->getComponent() &&
      event->getComponent() == findFocusable(true)) {
    // The soft keys follow the focus: those of the focused component or of its nearest ancestor that has any.
    TWindowStack* stack = m_wrecord->stack;
    if (!stack) return false;
    TSoftkeyPane* pane = stack->getSoftkeyPane();
    if (pane && stack->getTopWindow() == this) pane->updateFrom(event->getComponent());
  }
  TNotificationHandler* handler = m_wrecord->handler;
  return handler ? handler->handleEvent(event) : false;
}
