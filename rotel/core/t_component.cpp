// The component base: state, properties, bounds, backgrounds, soft keys and the delegate link; key and touch
// handling, focus, pressed state, component events, behaviour actions, repainting, validation and painting.
#include "t_component.h"

#include <cstdlib>
#include <string>

#include "behavior.h"
#include "boxed_values.h"
#include "jeppl_system.h"
#include "t_application.h"
#include "t_container.h"
#include "t_softkey_pane.h"
#include "t_window.h"
#include "t_window_stack.h"
#include "ui_set.h"

namespace {

// Indexed by background state: slot 0 is BG_CHOOSE, which is never stored, and slots 1 to 4 hold
// the property keys for BG_NORMAL to BG_DISABLED.
const char* const kBackgroundKeys[] = {nullptr, "bg.normal", "bg.focused", "bg.focusable", "bg.disabled"};
// Parallel to kBackgroundKeys: the flag bit that records that a background is stored for that
// state, so getBackground can return null without a hash lookup when the bit is clear.
const uint32_t kBackgroundBits[] = {0, TComponent::FLAG_BG_NORMAL, TComponent::FLAG_BG_FOCUSED,
                                    TComponent::FLAG_BG_FOCUSABLE, TComponent::FLAG_BG_DISABLED};
const char* const kSoftkeyKeys[] = {"softkey.left", "softkey.center", "softkey.right"};
const char* const kSoftkeyCompKeys[] = {"softkeyComp.left", "softkeyComp.center", "softkeyComp.right"};
// Stored as the text "TRUE" or "FALSE"; the constructor puts "TRUE", so a component reads as using
// the default position until setSoftkeyComponents says otherwise.
const char kUseDefaultPos[] = "softkeyComp.useDefaultPos";
// setBounds writes "NotApplied" here whenever the position changes; the container's
// moveKeepingMargin puts "applied" back after its own moves.
const char kOutlineMargin[] = "scrollPane.outlineMargin";
// The image running as this component's background animation; the destructor stops it, and
// onAnimationFrame repaints only while it is still this image.
const char kAnimation[] = "bg.animation";
const char kBehavior[] = "behavior";

// Tells whether a component still exists: pointers that are not counted (the touch listener, the previous drag
// owner) hold one and are read as null once the component is gone.
class TLiveToken : public TObject {
 public:
  // Cleared by ~TComponent; each link holds its own reference to the token, so it can still read
  // this flag after the component has been deleted.
  bool alive = true;
};

}  // namespace

// A pointer to a component that does not keep it alive and reads as null once it has been destroyed.
struct TComponentLink {
  TComponent* component = nullptr;
  TObjectRef<TLiveToken> token;
  // Null when the link was never set, was set to null, or its component has been destroyed.
  TComponent* get() const { return !token.isNull() && token->alive ? component : nullptr; }
};

// All per-component state, kept behind m_record; the constructor creates it and the destructor
// deletes it.
struct TComponent::Record {
  int tag = 0;
  TRectangle bounds;
  TRectangle minimumBounds;
  TRectangle maximumBounds;
  TRectangle validatedBounds;
  TContainer* parent = nullptr;
  TWindow* window = nullptr;
  TObjectRef<TComponentUi> ui;
  int layoutType = 0;
  TDimension layoutGap;
  // Shared with the TEventNestingGuard of the key and touch handlers; while its
  // behaviour-event-sent mark is set, handleBehaviorEvent sends nothing more.
  TObjectRef<TEventNesting> nesting;
  uint32_t flags = 0;
  TComponentLink touchListener;
  TComponentLink previousDragOwner;
  TObjectRef<TLiveToken> token;
};

namespace {
// A null component stores no token, so get() returns null even if a token was passed.
void linkTo(TComponentLink& link, TComponent* component, const TObjectRef<TLiveToken>& token) {
  link.component = component;
  link.token = component ? token.get() : nullptr;
}
}  // namespace

// The nesting and token are made here because handleBehaviorEvent and the links read them; the
// layout-needed and bounds-unset bits make the first paint lay out and the first getBounds call
// computeBounds.
TComponent::TComponent() : m_record(new Record()) {
  m_record->nesting = new TEventNesting();
  m_record->token = new TLiveToken();
  m_record->flags = FLAG_VISIBLE | FLAG_ENABLED | FLAG_LAYOUT_NEEDED | FLAG_BOUNDS_UNSET;
  putText(kUseDefaultPos, "TRUE");
}

TComponent::~TComponent() {
  // Stopped while the component is still whole, since setBackgroundAnimation started the image
  // with this component as its callback.
  if (TImage* image = dynamic_cast<TImage*>(get(kAnimation))) image->stopAnimation();
  // Marked dead before the record goes, so every touch-listener or drag-owner link to this
  // component reads null from here on.
  if (!m_record->token.isNull()) m_record->token->alive = false;
  delete m_record;
  m_record = nullptr;
}

bool TComponent::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  return TObjectHash::brokerFunction(name, arg1, arg2, result);
}

uint32_t TComponent::flags() const { return m_record->flags; }

void TComponent::setFlag(uint32_t bit, bool on) {
  if (on)
    m_record->flags |= bit;
  else
    m_record->flags &= ~bit;
}

bool TComponent::getTextProperty(const char* key, TString& out) const {
  auto* text = dynamic_cast<TObjTString*>(get(TString(key)));
  // On failure out keeps what the caller passed, which getSoftkeys relies on for missing keys.
  if (!text) return false;
  out = static_cast<TString>(*text);
  return true;
}

void TComponent::putText(const char* key, const TString& text) {
  put(TString(key), TObjectRef<IObject>(new TObjTString(text)));
}

// Backgrounds.

TBackground* TComponent::getBackground(int state) {
  // A state counts only when its flag bit is set and an object of the right type sits under its
  // key; a clear bit returns null without a lookup.
  auto stored = [this](int s) -> TBackground* {
    if (!(m_record->flags & kBackgroundBits[s])) return nullptr;
    return dynamic_cast<TBackground*>(get(TString(kBackgroundKeys[s])));
  };
  // An explicit state returns that state's background whatever the component's own state is;
  // values outside 0 to 4 get null.
  if (state >= BG_NORMAL && state <= BG_DISABLED) return stored(state);
  if (state != BG_CHOOSE) return nullptr;
  // For BG_CHOOSE the first match wins: disabled, pressed, focused, focusable, normal; a state
  // without a background falls through. Example: an enabled, focused component in touch mode with
  // only the focused and normal bits set skips both focusable branches and gets its normal
  // background.
  uint32_t f = m_record->flags;
  if (!(f & FLAG_ENABLED) && (f & FLAG_BG_DISABLED)) return stored(BG_DISABLED);
  // A pressed component shows the focused background, in touch mode too.
  if ((f & FLAG_PRESSED) && (f & FLAG_BG_FOCUSED)) return stored(BG_FOCUSED);
  if (f & FLAG_FOCUSED) {
    // In touch mode a focused component shows its focusable background instead of the focused one.
    if (TApplication::isTouchMode()) {
      if (f & FLAG_BG_FOCUSABLE) return stored(BG_FOCUSABLE);
    } else if (f & FLAG_BG_FOCUSED) {
      return stored(BG_FOCUSED);
    }
  }
  if ((f & FLAG_FOCUSABLE) && (f & FLAG_BG_FOCUSABLE)) return stored(BG_FOCUSABLE);
  return stored(BG_NORMAL);
}

void TComponent::setBackground(TBackground* background, int state) {
  // BG_CHOOSE and unknown states are ignored: only a concrete state can be stored.
  if (state < BG_NORMAL || state > BG_DISABLED) return;
  put(TString(kBackgroundKeys[state]), TObjectRef<IObject>(background));
  // A null background clears the bit, so getBackground stops returning this state.
  setFlag(kBackgroundBits[state], background != nullptr);
}

// Bounds.

TRectangle TComponent::getBounds() {
  // The base computeBounds sets nothing, so the bit stays set and the record's bounds come back
  // unchanged until someone calls setBounds.
  if (m_record->flags & FLAG_BOUNDS_UNSET) computeBounds();
  return m_record->bounds;
}

void TComponent::setBounds(int x, int y, int width, int height) { setBounds(TRectangle(x, y, width, height)); }

void TComponent::setBounds(const TRectangle& r) {
  TRectangle old = m_record->bounds;
  // Only a move marks the outline margin as not applied; a change of size alone leaves the mark.
  if (r.getX() != old.getX() || r.getY() != old.getY()) putText(kOutlineMargin, "NotApplied");
  m_record->bounds = r;
  setFlag(FLAG_BOUNDS_UNSET, false);
  // The first bounds with a height of at least 1 also become the minimum and maximum, which later
  // calls keep. Example: a fresh component given (0, 0, 50, 20) gets that rectangle as minimum and
  // maximum.
  if (m_record->minimumBounds.getHeight() < 1) setMinimumBounds(r);
  if (m_record->maximumBounds.getHeight() < 1) setMaximumBounds(r);
  // A pure move does not ask for layout; any change of width or height does.
  if (r.getSize() != old.getSize()) setFlag(FLAG_LAYOUT_NEEDED, true);
}

TRectangle TComponent::getMaximumBounds() { return m_record->maximumBounds; }
void TComponent::setMaximumBounds(const TRectangle& r) {
  // Heights below 1 are ignored, so once set these bounds cannot be emptied again.
  if (r.getHeight() >= 1) m_record->maximumBounds = r;
}
TRectangle TComponent::getMinimumBounds() { return m_record->minimumBounds; }
void TComponent::setMinimumBounds(const TRectangle& r) {
  if (r.getHeight() >= 1) m_record->minimumBounds = r;
}
TRectangle TComponent::getValidatedBounds() { return m_record->validatedBounds; }
void TComponent::setValidatedBounds(const TRectangle& r) { m_record->validatedBounds = r; }
bool TComponent::computeBounds() { return true; }
CJepPoint TComponent::getLocation() { return getBounds().getLocation(); }

CJepPoint TComponent::getChildOrigin() { return getLocation(); }

CJepPoint TComponent::getAbsoluteLocation() {
  // Example: location (5, 5) under a parent whose child origin is (10, 20) and a grandparent at
  // (0, 30) gives (15, 55).
  CJepPoint at = getLocation();
  for (TComponent* c = getParent(); c; c = c->getParent()) {
    CJepPoint p = c->getChildOrigin();
    at.x += p.x;
    at.y += p.y;
  }
  return at;
}

TRectangle TComponent::getVisibleScreenBounds() {
  TRectangle r = getBounds();
  for (TComponent* c = getParent(); c; c = c->getParent()) {
    // After the move r is in the coordinates of c's own parent, the same as c->getBounds(), so the
    // cut compares like with like.
    r.move(c->getChildOrigin());
    TRectangle cut;
    if (cut.intersection(r, c->getBounds())) r = cut;
  }
  return r;
}

// Plain state.

bool TComponent::hasBehavior() { return (m_record->flags & FLAG_HAS_BEHAVIOR) != 0; }
void TComponent::setHasBehavior(bool has) { setFlag(FLAG_HAS_BEHAVIOR, has); }
int TComponent::getTag() { return m_record->tag; }
void TComponent::setTag(int tag) { m_record->tag = tag; }
TWindow* TComponent::getWindow() { return m_record->window; }

// A component that leaves its window lets the window's stack drop every pointer it keeps to it.
void TComponent::setWindow(TWindow* window) {
  TWindow* old = m_record->window;
  // Only a real change of window makes the old stack forget this component; setting the same
  // window again keeps its pointers.
  if (old && old != window && old->getWindowStack()) old->getWindowStack()->forgetComponent(this);
  m_record->window = window;
}

TContainer* TComponent::getParent() { return m_record->parent; }
void TComponent::setParent(TContainer* parent) { m_record->parent = parent; }
TComponent* TComponent::findComponentByTag(int tag) { return m_record->tag == tag ? this : nullptr; }

TComponent* TComponent::findFocusable(bool focusedOnly) {
  // With focusedOnly the component must hold focus; in every case it must be focusable and
  // visible, while being enabled is not checked.
  if (focusedOnly && !isFocused()) return nullptr;
  return isFocusable() && isVisible() ? this : nullptr;
}

TBehavior* TComponent::getBehavior() { return dynamic_cast<TBehavior*>(get(TString(kBehavior))); }

void TComponent::setBehavior(TBehavior* behavior) {
  put(TString(kBehavior), TObjectRef<IObject>(behavior));
  // The flag is set even for a null behaviour; fireComponentEvent checks the behaviour for null
  // before using it.
  setFlag(FLAG_HAS_BEHAVIOR, true);
}

TComponentUi* TComponent::getComponentUi() {
  // The class's shared UI is looked up on first use; the result stays null when the class has
  // none.
  if (m_record->ui.isNull()) setComponentUi(nullptr, true);
  return m_record->ui.get();
}

bool TComponent::setComponentUi(TComponentUi* ui, bool replace) {
  // A null argument stands for the shared UI registered for this class.
  if (!ui) ui = TPlugUiManager::getUi(getClass());
  if (!ui) return false;
  // Without replace an existing UI is kept and the call still reports success.
  if (!replace && !m_record->ui.isNull()) return true;
  m_record->ui = ui;
  return true;
}

bool TComponent::hasCustomUi() {
  TComponentUi* shared = TPlugUiManager::getUi(getClass());
  // True when the stored UI is anything other than the class's shared one; false when the class
  // has no shared UI.
  return shared && m_record->ui.get() != shared;
}

void TComponent::getLayout(int& type, TDimension& gap) {
  type = m_record->layoutType;
  gap = m_record->layoutGap;
}

void TComponent::setLayout(int type, TDimension gap) {
  m_record->layoutType = type;
  m_record->layoutGap = gap;
}

bool TComponent::isVisible() { return (m_record->flags & FLAG_VISIBLE) != 0; }
void TComponent::setVisible(bool on) { setFlag(FLAG_VISIBLE, on); }
bool TComponent::isFocusable() { return (m_record->flags & FLAG_FOCUSABLE) != 0; }
void TComponent::setFocusable(bool on) { setFlag(FLAG_FOCUSABLE, on); }
bool TComponent::isEnabled() { return (m_record->flags & FLAG_ENABLED) != 0; }
void TComponent::setEnabled(bool on) { setFlag(FLAG_ENABLED, on); }
bool TComponent::isAutoSize() { return (m_record->flags & FLAG_AUTO_SIZE) != 0; }

void TComponent::setAutoSize(bool on) {
  setFlag(FLAG_AUTO_SIZE, on);
  // Turning auto-size on marks the size as changed, which repaints and tells the parents; turning
  // it off leaves the size-changed bit alone.
  if (on) setSizeChanged(true, false);
}

bool TComponent::isLayoutNeeded() { return (m_record->flags & FLAG_LAYOUT_NEEDED) != 0; }
void TComponent::setLayoutNeeded(bool on) { setFlag(FLAG_LAYOUT_NEEDED, on); }
bool TComponent::isFocused() { return (m_record->flags & FLAG_FOCUSED) != 0; }
bool TComponent::isBoundsUnset() { return (m_record->flags & FLAG_BOUNDS_UNSET) != 0; }
bool TComponent::isSizeChanged() { return (m_record->flags & FLAG_SIZE_CHANGED) != 0; }

void TComponent::setSizeChanged(bool changed, bool force) {
  // Non-auto-size components ignore this unless forced; TContainer's override always forces.
  if (!isAutoSize() && !force) return;
  setFlag(FLAG_SIZE_CHANGED, changed);
  // Clearing the mark repaints nothing and is not passed up.
  if (!changed) return;
  repaint();
  // The parent's override forces the mark, so a change climbs to the root whether or not each
  // parent is auto-size.
  if (TContainer* parent = getParent()) parent->setSizeChanged(true, false);
}

bool TComponent::setInteractive(bool on) {
  // Sets or clears the three bits together, with no focus events and no repaint.
  setFlag(FLAG_ENABLED | FLAG_FOCUSABLE | FLAG_FOCUSED, on);
  return true;
}

bool TComponent::isPressed() { return (m_record->flags & FLAG_PRESSED) != 0; }
void TComponent::setTouchListener(TComponent* listener) {
  // The link takes the listener's own token, so a destroyed listener stops receiving touches.
  linkTo(m_record->touchListener, listener, listener ? listener->m_record->token : TObjectRef<TLiveToken>());
}
TComponent* TComponent::getTouchListener() { return m_record->touchListener.get(); }
TComponent* TComponent::getPreviousDragOwner() { return m_record->previousDragOwner.get(); }
const TObjectRef<TEventNesting>& TComponent::getEventNesting() const { return m_record->nesting; }

// Soft keys.

void TComponent::setSoftkeys(TString left, TString center, TString right) {
  const TString* texts[] = {&left, &center, &right};
  for (int i = 0; i < 3; ++i) putText(kSoftkeyKeys[i], *texts[i]);
  // The flag is set even when all three texts are empty.
  setFlag(FLAG_SOFTKEYS, true);
  showOwnSoftkeys();
}

// A focused component's new soft keys show at once on the pane of its window's stack.
void TComponent::showOwnSoftkeys() {
  TWindow* window = getWindow();
  // Only the focused component's soft keys reach the pane; the others show when focus reaches
  // them.
  if (!isFocused() || !window || !window->getWindowStack()) return;
  if (TSoftkeyPane* pane = window->getWindowStack()->getSoftkeyPane()) pane->updateFrom(this);
}

void TComponent::getSoftkeys(TString& left, TString& center, TString& right) {
  TString* outs[] = {&left, &center, &right};
  for (int i = 0; i < 3; ++i) getTextProperty(kSoftkeyKeys[i], *outs[i]);
}

void TComponent::setSoftkeyComponents(TObjectRef<TComponent> left, TObjectRef<TComponent> center,
                                      TObjectRef<TComponent> right, bool useDefaultPos) {
  setFlag(FLAG_SOFTKEY_COMPONENTS, true);
  TComponent* comps[] = {left.get(), center.get(), right.get()};
  for (int i = 0; i < 3; ++i) put(TString(kSoftkeyCompKeys[i]), TObjectRef<IObject>(comps[i]));
  putText(kUseDefaultPos, useDefaultPos ? "TRUE" : "FALSE");
  showOwnSoftkeys();
}

bool TComponent::hasSoftkeys() { return (m_record->flags & FLAG_SOFTKEYS) != 0; }
bool TComponent::hasSoftkeyComponents() { return (m_record->flags & FLAG_SOFTKEY_COMPONENTS) != 0; }

void TComponent::clearSoftkeys() {
  for (int i = 0; i < 3; ++i) {
    put(TString(kSoftkeyKeys[i]), TObjectRef<IObject>());
    put(TString(kSoftkeyCompKeys[i]), TObjectRef<IObject>());
  }
  setFlag(FLAG_SOFTKEYS | FLAG_SOFTKEY_COMPONENTS, false);
}

// Repainting.

void TComponent::repaint() {
  TWindow* window = getWindow();
  // Without a window there is nowhere to paint; with bounds unset this returns rather than
  // computing them.
  if (!window || isBoundsUnset()) return;
  TContainer* parent = getParent();
  TRectangle r = getBounds();
  if (!parent) {
    window->repaint(r);
  } else if (static_cast<TComponent*>(parent) == static_cast<TComponent*>(window)) {
    // The window takes screen coordinates: a child of the window moves by the window's own place.
    r.move(window->getChildOrigin());
    window->repaint(r);
  } else {
    // r is in the parent's child coordinates, which repaint(const TRectangle&) carries up to the
    // screen.
    parent->repaint(r);
  }
}

void TComponent::repaint(const TRectangle& r) {
  TWindow* window = getWindow();
  if (!window) return;
  TRectangle moved = r;
  // r is read in this component's child coordinates and moved by each child origin up to the root.
  // Example: (0, 0, 10, 10) in a component whose child origin is (20, 30), under a root with child
  // origin (0, 40), repaints (20, 70, 10, 10).
  for (TComponent* c = this; c; c = c->getParent()) moved.move(c->getChildOrigin());
  window->repaint(moved);
}

// Focus.

namespace {
// Makes c the focused child of each ancestor in turn, climbing only while an ancestor was not yet
// focused, and repaints each parent's screen area after the climb above it has finished.
void runFocusChain(TComponent* c) {
  TContainer* p = c->getParent();
  if (!p) return;
  // Read before setFocusedComponent, which may focus the parent.
  bool wasFocused = p->isFocused();
  p->setFocusedComponent(c);
  if (!wasFocused) runFocusChain(p);
  if (TWindow* window = p->getWindow()) window->repaint(TRectangle(p->getAbsoluteLocation(), p->getBounds().getSize()));
}
}  // namespace

TComponent* TComponent::requestFocus(int tag) {
  // A non-zero tag focuses the first match in this subtree, this component included, and returns
  // it, or null when none matches.
  if (tag != 0) {
    TComponent* found = findComponentByTag(tag);
    if (found) found->requestFocus(0);
    return found;
  }
  // An already focused component comes back with no change.
  if (!isFocused()) runFocusChain(this);
  return this;
}

void TComponent::setFocused(bool focused, const TEvent*) {
  // A component that is not both focusable and enabled can only lose focus: asking it to gain
  // focus clears the bit.
  bool state = focused && isFocusable() && isEnabled();
  bool changed = state != isFocused();
  setFlag(FLAG_FOCUSED, state);
  // The bit is stored in any case, but events fire only on a real change while the component has a
  // window.
  if (!getWindow() || !changed) return;
  TObject::DispatchScope hold(this);
  fireEvent(state ? JEP_EV_FOCUS_GAINED : JEP_EV_FOCUS_LOST, 0);
  // Losing focus drops the pressed state quietly, without press events.
  if (!state) setPressed(false, false);
}

void TComponent::setPressed(bool pressed, bool notify) {
  // Only touch mode repaints and notifies, and only on a real change; the bit is stored in every
  // mode.
  if (TApplication::isTouchMode() && pressed != isPressed()) {
    repaint();
    if (notify) {
      fireEvent(pressed ? JEP_EV_PRESSED : JEP_EV_RELEASED, 0);
      // The parent's onChildPressed and onChildReleased climb further up.
      if (TContainer* parent = getParent()) {
        if (pressed)
          parent->onChildPressed();
        else
          parent->onChildReleased();
      }
    }
  }
  setFlag(FLAG_PRESSED, pressed);
}

// Touch capture and drag ownership go through the window's stack.

bool TComponent::captureTouch() {
  TWindowStack* stack = getWindow() ? getWindow()->getWindowStack() : nullptr;
  if (!stack) return false;
  stack->setTouchCapture(this);
  return true;
}

bool TComponent::releaseTouch() {
  TWindowStack* stack = getWindow() ? getWindow()->getWindowStack() : nullptr;
  return stack ? stack->releaseTouchCapture() : false;
}

bool TComponent::captureDrag() {
  TWindowStack* stack = getWindow() ? getWindow()->getWindowStack() : nullptr;
  if (!stack) return false;
  // The current owner, if any, is remembered through a live link before this component takes over.
  if (TComponent* owner = stack->getDragOwner())
    linkTo(m_record->previousDragOwner, owner, owner->m_record->token);
  stack->setDragOwner(this);
  return true;
}

bool TComponent::releaseDrag() {
  // The previous owner is forgotten even when there is no stack to release.
  linkTo(m_record->previousDragOwner, nullptr, TObjectRef<TLiveToken>());
  TWindowStack* stack = getWindow() ? getWindow()->getWindowStack() : nullptr;
  return stack ? stack->releaseDragOwner() : false;
}

// Events.

bool TComponent::fireEvent(int code, intptr_t parameter) {
  TEvent e;
  e.setComponentEvent(this, code, parameter);
  return fireComponentEvent(&e);
}

bool TComponent::fireComponentEvent(TEvent* event) {
  TWindow* window = getWindow();
  if (!window) return false;
  // Holds the window while a behaviour action or the window's handler runs, since an action may
  // pop or replace windows.
  TObject::DispatchScope holdWindow(window);
  if (hasBehavior()) {
    TObjectRef<TBehavior> behavior(getBehavior());
    const char* action = behavior.isNull() ? nullptr : behavior->getAction(event);
    if (action) {
      std::string text(action);  // the behaviour may be replaced while its action runs
      // An action that reports false lets the window handle the event as well.
      if (runBehaviorAction(text.c_str())) return true;
    }
  }
  return window->handleComponentEvent(event);
}

bool TComponent::handleBehaviorEvent(TEvent* event) {
  // Returns false while the nesting's sent mark is set, so one nesting sends a single behaviour
  // event; the original event travels as the parameter.
  if (!hasBehavior() || m_record->nesting.isNull() || m_record->nesting->isBehaviorEventSent()) return false;
  m_record->nesting->setBehaviorEventSent(true);
  return fireEvent(JEP_EV_BEHAVIOR, reinterpret_cast<intptr_t>(event));
}

bool TComponent::handleKeyEvent(TEvent* event) {
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(m_record->nesting);
  if (handleBehaviorEvent(event)) return true;
  // Only key presses reach the mapping; releases, repeats and other event types go back unhandled.
  if (!event || event->getType() != TEvent::KEY_EVENT || event->getKeyEventType() != TEvent::KEY_PRESSED) return false;
  int code;
  switch (event->getKeyValue()) {
    case JEP_KEY_SELECT: code = JEP_EV_ACTION; break;
    case JEP_KEY_SOFT1: code = JEP_EV_SOFT1; break;
    case JEP_KEY_SOFT2: code = JEP_EV_SOFT2; break;
    default: return false;
  }
  // The key counts as handled whatever the event handlers answer.
  fireEvent(code, 0);
  return true;
}

bool TComponent::dispatchToTouchListener(TEvent* event) {
  TComponent* listener = getTouchListener();
  if (!listener) return false;
  TObject::DispatchScope hold(listener);
  // The listener gets the event with this component as the source, and is held alive while it
  // runs.
  return listener->handleListenedTouchEvent(event, this);
}

bool TComponent::handleListenedTouchEvent(TEvent*, TComponent*) { return false; }

bool TComponent::handleTouchEvent(TEvent* event) {
  // Hidden, unfocusable or disabled components do not take touches.
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(m_record->nesting);
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  // The point arrives in this component's own coordinates; adding its position puts it in the
  // parent's, where the bounds live. Example: bounds (10, 20, 30, 40) and point (5, 5) test (15,
  // 25), which is inside.
  TRectangle bounds = getBounds();
  CJepPoint p = event->getPoint();
  p.x += bounds.getX();
  p.y += bounds.getY();
  // A touch outside the bounds gives up the capture and ends the press with notices.
  if (!bounds.contains(p)) {
    releaseTouch();
    setPressed(false, true);
    return false;
  }
  switch (event->getTouchEventType()) {
    case TEvent::TOUCH_DOWN:
    case 4:
      // The capture keeps the rest of the gesture coming here; the component takes focus and shows
      // pressed.
      captureTouch();
      if (!isFocused()) requestFocus(0);
      setPressed(true, true);
      return true;
    case TEvent::TOUCH_UP: {
      releaseTouch();
      bool wasPressed = isPressed();
      setPressed(false, true);
      // An action fires only for a press that stayed inside on a component still focused; a touch
      // that wandered out was unpressed above.
      if (wasPressed && isFocused()) fireEvent(JEP_EV_ACTION, 0);
      return true;
    }
    default:
      return false;
  }
}

int TComponent::hitTest(TEvent* event) {
  if (!event) return 0;
  CJepPoint p = event->getPoint();
  if (!m_record->ui.isNull()) return m_record->ui->containsPoint(this, p);
  TRectangle b = getBounds();
  // The test uses (0, 0) and the bounds' size, so the point is read as local. Example: size 20 by
  // 20 and point (5, 5) gives 1.
  return TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(p) ? 1 : 0;
}

// Behaviour actions: "L:argument;L:argument;...".
bool TComponent::runBehaviorAction(const char* text) {
  TWindow* window = getWindow();
  if (!text || !window) return false;
  TObject::DispatchScope holdWindow(window);
  TObject::DispatchScope hold(this);
  std::string all(text);
  size_t at = 0;
  while (at < all.size()) {
    // Commands run left to right and the first known letter returns, so later commands run only
    // after empty or unknown ones.
    size_t end = all.find(';', at);
    if (end == std::string::npos) end = all.size();
    std::string command = all.substr(at, end - at);
    at = end + 1;
    if (command.empty()) continue;
    char letter = command[0];
    // The argument starts two characters in, after the letter and its separator; atoi turns a
    // non-numeric argument into 0. Example: "x;f:12" skips 'x' and focuses tag 12.
    std::string argument = command.size() > 2 ? command.substr(2) : std::string();
    int number = std::atoi(argument.c_str());
    TWindowStack* stack = window->getWindowStack();
    switch (letter) {
      case 'f': {
        // Focus moves by tag across the whole window; this component and the new focus are both
        // repainted.
        TComponent* found = window->requestFocus(number);
        repaint();
        if (!found) return false;
        found->repaint();
        return true;
      }
      case 'W':
      case 'w':
      case 'R':
      case 'r': {
        IBehaviorHandler* handler = window->getBehaviorHandler();
        if (!handler || !stack) return false;
        // Lower-case letters pass true as loadComponent's second argument and upper-case false;
        // 'W' and 'w' push the loaded window, 'R' and 'r' replace the top one.
        TObjectRef<TComponent> made(handler->loadComponent(number, letter == 'w' || letter == 'r'));
        auto* next = dynamic_cast<TWindow*>(made.get());
        if (!next) return false;
        if (letter == 'W' || letter == 'w')
          stack->push(next, nullptr);
        else
          stack->replaceTop(next, nullptr);
        return true;
      }
      case 'p':
        // The window stays alive until the event that popped it has been dispatched (the stack holds it).
        if (stack && stack->size() > 0) stack->pop(nullptr, true);
        // Reports success even when there was nothing to pop.
        return true;
      case 'P':
        if (stack) stack->removeAllWindows();
        return true;
      case 'a':
        // Succeeds when the executed procedure returns non-zero.
        return JEPPL_procExecute(argument.c_str()) != 0;
      case 'b':
        return JEPPL_browse(argument.c_str());
      case 'u': {
        TEvent e;
        // The parameter points into the local argument text, so it is valid only while the window
        // handles this event.
        e.setComponentEvent(this, JEP_EV_USER_ACTION, reinterpret_cast<intptr_t>(argument.c_str()));
        window->handleComponentEvent(&e);
        return true;
      }
      default:
        break;  // unknown letters are skipped
    }
  }
  // Empty text, or text of unknown letters only, reports false, so fireComponentEvent passes the
  // event on to the window.
  return false;
}

// Layout, validation and painting.

bool TComponent::layout() {
  TComponentUi* ui = m_record->ui.get();
  // Unlike paint, this does not look up a missing UI.
  return ui ? ui->layout(this) : false;
}

bool TComponent::validate() {
  // Records the current bounds as validated; the non-forced clear leaves the size-changed bit on
  // components that are not auto-size.
  setValidatedBounds(getBounds());
  setSizeChanged(false, false);
  return false;
}

bool TComponent::paint(CJepGraphics* g) {
  if (!g) return false;
  if (m_record->ui.isNull()) setComponentUi(nullptr, true);
  // Keeps the delegate alive even if the component's UI is replaced while it paints.
  TObjectRef<TComponentUi> ui(m_record->ui);
  if (ui.isNull()) return false;
  // In UI refresh mode a delegate that reports a refresh forces a fresh layout before painting.
  if (TApplication::getUiRefreshMode() && ui->refresh(this)) setLayoutNeeded(true);
  if (isLayoutNeeded()) {
    layout();
    setLayoutNeeded(false);
  }
  TRectangle saved = g->getClip();
  TRectangle area;
  // Nothing is painted, and false is returned, when the clip misses the bounds.
  if (!area.intersection(saved, getBounds())) return false;
  g->setClip(area);
  bool painted = ui->paint(this, g);
  g->setClip(saved);
  return painted;
}

void TComponent::setBackgroundAnimation(TImage* image) {
  if (image == dynamic_cast<TImage*>(get(TString(kAnimation)))) return;
  put(TString(kAnimation), TObjectRef<IObject>(image));
  if (image) image->startAnimation(this, false);
}

bool TComponent::onAnimationFrame(TImage* image) {
  TWindow* window = getWindow();
  // A frame repaints only while the window is open and the image is still this component's
  // animation; otherwise the property is dropped and false returned.
  if (window && window->isOpen() && image && image == dynamic_cast<TImage*>(get(TString(kAnimation)))) {
    repaint();
    return true;
  }
  put(TString(kAnimation), TObjectRef<IObject>());
  return false;
}

bool TComponent::isKindOf(const TClass*) const { return false; }
