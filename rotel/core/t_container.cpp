// The container: children, focus among them, key and touch routing, painting order, flowing placement and
// validation of auto-size content.
#include "t_container.h"

#include <algorithm>

#include "boxed_values.h"
#include "t_window.h"
#ifdef ROTEL_STORE_BUILD
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#endif

namespace {
const char kOutlineMargin[] = "scrollPane.outlineMargin";

bool isKeyPress(const TEvent* e) {
  return e && e->getType() == TEvent::KEY_EVENT && e->getKeyEventType() == TEvent::KEY_PRESSED;
}
}  // namespace

struct TContainer::Record {
  TObjectRef<TObjectVector> children;
  // -1 when no child is focused; insert and the removals shift it so it keeps pointing at the
  // focused child.
  int focusedIndex = -1;
  TObjectRef<TComponent> focused;
  int previousIndex = -1;
  // A container starts with touch fallback on and every other container flag off, orientation 0
  // included.
  uint32_t cflags = CFLAG_TOUCH_FALLBACK;
  // Painted in place of the children in store builds; dropped whenever layout is asked for.
  TObjectRef<TImage> cachedRendering;
};

const TClass* TContainer::staticClass() {
  static const TClass record = {"TContainer", &TContainer::createInstance};
  return &record;
}
TObject* TContainer::createInstance() { return new TContainer(); }
const TClass* TContainer::getClass() const { return staticClass(); }
bool TContainer::isKindOf(const TClass* cls) const { return TRootClass::isClass(cls) || TRootClass::isKindOf(cls); }

TContainer::TContainer() : m_crecord(new Record()) {}

TContainer::~TContainer() {
  // Detaches every child, clearing its window and parent, before the record is deleted.
  TContainer::removeAll();
  delete m_crecord;
  m_crecord = nullptr;
}

bool TContainer::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TComponent::brokerFunction(name, arg1, arg2, result);
}

bool TContainer::cflag(uint32_t bit) const { return (m_crecord->cflags & bit) != 0; }
void TContainer::setCflag(uint32_t bit, bool on) {
  if (on)
    m_crecord->cflags |= bit;
  else
    m_crecord->cflags &= ~bit;
}

// Null-safe; the child must be focusable, enabled and visible at once.
bool TContainer::canTakeFocus(TComponent* c) { return c && c->isFocusable() && c->isEnabled() && c->isVisible(); }

// Flags and plain reads.

int TContainer::getLayoutDirection() { return static_cast<int>(m_crecord->cflags & CFLAG_ORIENTATION); }
void TContainer::setLayoutDirection(int orientation) {
  // Only the orientation bits change; bits of the argument outside the mask are dropped.
  m_crecord->cflags = (m_crecord->cflags & ~CFLAG_ORIENTATION) | (static_cast<uint32_t>(orientation) & CFLAG_ORIENTATION);
}
bool TContainer::isPlainChildOrder() { return cflag(CFLAG_PLAIN_ORDER); }
void TContainer::setPlainChildOrder(bool on) { setCflag(CFLAG_PLAIN_ORDER, on); }
bool TContainer::isSelectHandled() { return cflag(CFLAG_SELECT_HANDLED); }
void TContainer::setSelectHandled(bool on) { setCflag(CFLAG_SELECT_HANDLED, on); }
bool TContainer::isTraversable() { return cflag(CFLAG_TRAVERSABLE); }
void TContainer::setTraversable(bool on) { setCflag(CFLAG_TRAVERSABLE, on); }
void TContainer::setClipChildren(bool on) { setCflag(CFLAG_CLIP_CHILDREN, on); }
bool TContainer::isClipChildren() { return cflag(CFLAG_CLIP_CHILDREN); }
bool TContainer::isTouchFallback() { return cflag(CFLAG_TOUCH_FALLBACK); }
void TContainer::setTouchFallback(bool on) { setCflag(CFLAG_TOUCH_FALLBACK, on); }
bool TContainer::isFlowLayout() { return cflag(CFLAG_FLOW_LAYOUT); }
void TContainer::setFlowLayout(bool on) { setCflag(CFLAG_FLOW_LAYOUT, on); }

int TContainer::getComponentCount() { return m_crecord->children.isNull() ? 0 : m_crecord->children->size(); }

int TContainer::getComponentIndex(TComponent* child) {
  if (m_crecord->children.isNull() || !child) return -1;
  return m_crecord->children->indexOf(child);
}

TComponent* TContainer::getComponent(int index) {
  if (index < 0 || index >= getComponentCount()) return nullptr;
  return static_cast<TComponent*>(m_crecord->children->elementAt(index));
}

TComponent* TContainer::getFocusedComponent() { return m_crecord->focused.get(); }
int TContainer::getFocusedIndex() { return m_crecord->focusedIndex; }
int TContainer::getPreviousFocusedIndex() { return m_crecord->previousIndex; }

// Tree-wide operations.

void TContainer::setWindow(TWindow* window) {
  TComponent::setWindow(window);
  // Runs through the whole subtree, since a child container passes the window on to its own
  // children.
  for (int i = 0, n = getComponentCount(); i < n; ++i) getComponent(i)->setWindow(window);
}

TComponent* TContainer::findComponentByTag(int tag) {
  // Depth-first: this container first, then the children in index order; the first match wins.
  if (getTag() == tag) return this;
  for (int i = 0, n = getComponentCount(); i < n; ++i)
    if (TComponent* found = getComponent(i)->findComponentByTag(tag)) return found;
  return nullptr;
}

TComponent* TContainer::findFocusable(bool focusedOnly) {
  TComponent* f = getFocusedComponent();
  // Follows the chain of focused children down; a container with no usable focused child returns
  // itself, focusable or not.
  if (f && (!focusedOnly || f->isFocused()))
    if (TComponent* deeper = f->findFocusable(focusedOnly)) return deeper;
  return this;
}

void TContainer::setAutoSize(bool) { TComponent::setAutoSize(true); }
// Forcing makes every container record size changes and pass them on, auto-size or not.
void TContainer::setSizeChanged(bool changed, bool) { TComponent::setSizeChanged(changed, true); }

TRectangle TContainer::getChildrenBounds() {
  TRectangle all(0, 0, 0, 0);
  for (int i = 0, n = getComponentCount(); i < n; ++i) {
    TComponent* c = getComponent(i);
    if (c->isVisible()) all.unionWith(c->getBounds());
  }
  return all;
}

bool TContainer::computeBounds() {
  TRectangle c = getChildrenBounds();
  // The size reaches from (0, 0) to the right and bottom edges of the visible children. Example:
  // children at (10, 10, 20, 20) and (0, 40, 50, 10) give (0, 0, 50, 50).
  setBounds(0, 0, c.getRight(), c.getBottom());
  return true;
}

// The focus search.

TComponent* TContainer::searchFocusable(int key, int start, int& index) {
  int orientation = getLayoutDirection();
  bool vertical = key == JEP_KEY_UP || key == JEP_KEY_DOWN;
  bool horizontal = key == JEP_KEY_LEFT || key == JEP_KEY_RIGHT;
  // Orientation 1 refuses up and down, orientation 2 refuses left and right; orientation 0 takes
  // all four arrows.
  if ((orientation == 1 && vertical) || (orientation == 2 && horizontal)) return nullptr;
  int n = getComponentCount();
  if (n == 0) return nullptr;
  int focused = m_crecord->focusedIndex;
  bool wrap = isTraversable();
  int i = start == SEARCH_FROM_FOCUSED ? focused : start == SEARCH_FROM_LAST ? n - 1 : start;
  const int first = i;
  // Moves one place by the key and tells whether the search may go on: it stops on coming back to
  // the focused index or, without traversal, on passing an end; with traversal it wraps. Example:
  // four children, focused 3, DOWN, traversable: 3 becomes 4, which wraps to 0.
  auto step = [&]() -> bool {
    if (key == JEP_KEY_UP || key == JEP_KEY_LEFT) --i;
    if (key == JEP_KEY_DOWN || key == JEP_KEY_RIGHT) ++i;
    if (i == focused) return false;  // back where the search began
    if (wrap && i < 0) i = n - 1;
    if (!wrap && (i < 0 || i >= n)) return false;
    i = ((i % n) + n) % n;
    return true;
  };
  // A search from the focused child steps once first, so the focused child itself is not the
  // answer.
  if (start == SEARCH_FROM_FOCUSED && !step()) return nullptr;
  for (int tried = 1;; ++tried) {
    TComponent* c = i >= 0 && i < n ? getComponent(i) : nullptr;
    if (canTakeFocus(c)) {
      index = i;
      return c;
    }
    // A search from a given positive start ends when it comes back to that start; otherwise at
    // most one check per child is made.
    if (i == first && start > 0) return nullptr;
    if (tried >= n || !step()) return nullptr;
  }
}

TComponent* TContainer::findNextFocusable(int key, int& index) { return searchFocusable(key, SEARCH_FROM_FOCUSED, index); }

// Focus changes.

void TContainer::makeFocused(int index, TComponent* child) {
  Record& r = *m_crecord;
  if (!r.focused.isNull()) {
    // Asking again for the focused child keeps it while usable; once it has become unusable, the
    // next usable child takes over, searched rightward for orientation 1 and downward otherwise.
    if (r.focused.get() == child) {
      if (child->isFocusable() && child->isEnabled()) return;
      int found = -1;
      TComponent* next = searchFocusable(getLayoutDirection() == 1 ? JEP_KEY_RIGHT : JEP_KEY_DOWN, SEARCH_FROM_FOCUSED, found);
      if (!next) return;
      child = next;
      index = found;
    } else if (!child->isFocusable() || !child->isEnabled()) {
      return;
    }
  }
  TObjectRef<TComponent> old(r.focused);
  bool oldHadFocus = !old.isNull() && old->isFocused();
  // The old child loses focus before the record changes, so during its handlers it is still the
  // recorded focused child.
  if (oldHadFocus) old->setFocused(false);
  r.previousIndex = r.focusedIndex;
  r.focusedIndex = index;
  r.focused = child;
  // The new child gets real focus only when the old one had it or this container is focused;
  // otherwise it is just remembered.
  if (oldHadFocus || isFocused()) child->setFocused(true);
  fireEvent(JEP_EV_FOCUSED_CHILD_CHANGED, index);
}

void TContainer::setFocusedComponent(TComponent* child) {
  int index = getComponentIndex(child);
  if (index == -1) return;
  makeFocused(index, child);
}

void TContainer::setFocusedIndex(int index) {
  TComponent* child = getComponent(index);
  if (!child) return;
  makeFocused(index, child);
}

void TContainer::setFocused(bool focused, const TEvent* cause) {
  TObject::DispatchScope hold(this);
  // Gaining focus marks this container first, so the child handling below runs with the container
  // focused.
  if (focused) TComponent::setFocused(true, cause);
  Record& r = *m_crecord;
  TComponent* f = r.focused.get();
  if (f && focused) {
    // A key press as the cause picks where focus lands inside: down or right searches from the
    // first child, up or left from the last. Example: entering a container with UP lands on its
    // last usable child.
    bool press = isKeyPress(cause);
    int key = press ? cause->getKeyValue() : 0;
    int found = -1;
    TComponent* candidate = nullptr;
    // A focused child that is no longer usable loses focus and is replaced by a key-chosen child;
    // without one the container keeps no focused child.
    if (!f->isFocusable() || !f->isEnabled()) {
      if (f->isFocused()) f->setFocused(false);
      if (press && (key == JEP_KEY_DOWN || key == JEP_KEY_RIGHT))
        candidate = searchFocusable(key, SEARCH_FROM_FIRST, found);
      else if (press && (key == JEP_KEY_UP || key == JEP_KEY_LEFT))
        candidate = searchFocusable(key, SEARCH_FROM_LAST, found);
      if (candidate) {
        setFocusedIndex(found);
      } else {
        r.previousIndex = r.focusedIndex;
        r.focused = nullptr;
        r.focusedIndex = -1;
      }
    } else if (press) {
      int orientation = getLayoutDirection();
      // Keys across the orientation leave the focused child where it is.
      if ((key == JEP_KEY_DOWN && orientation != 1) || (key == JEP_KEY_RIGHT && orientation != 2))
        candidate = searchFocusable(key, SEARCH_FROM_FIRST, found);
      else if ((key == JEP_KEY_UP && orientation != 1) || (key == JEP_KEY_LEFT && orientation != 2))
        candidate = searchFocusable(key, SEARCH_FROM_LAST, found);
      if (candidate && candidate != f) setFocusedIndex(found);
    }
  }
  // Passes the change, with its cause, to whichever child is focused now, so nested containers
  // choose the same way.
  if (TComponent* now = r.focused.get()) now->setFocused(focused, cause);
  // On loss the children give up focus before the container itself does.
  if (!focused) TComponent::setFocused(false, cause);
}

// Children in and out.

int TContainer::add(TComponent* child) {
  int index = getComponentCount();
  return insert(index, child) ? index : -1;
}

void TContainer::placeAfter(TComponent* child, const TRectangle& last) {
  int type = 0;
  TDimension gap;
  child->getLayout(type, gap);
  TRectangle b = child->getBounds();
  // Bit 1 of the layout type places the child to the right of the reference and bit 2 below it,
  // each offset by the gap. Example: reference (0, 0, 50, 20) and gap (4, 2): bit 1 gives x 54, y
  // 2; bit 2 gives x 4, y 22.
  if (type & 1) {
    b.setX(last.getX() + last.getWidth() + gap.width);
    b.setY(last.getY() + gap.height);
  } else if (type & 2) {
    b.setX(last.getX() + gap.width);
    b.setY(last.getY() + last.getHeight() + gap.height);
  } else {
    return;
  }
  moveKeepingMargin(child, b);
}

void TContainer::moveKeepingMargin(TComponent* child, const TRectangle& r) {
  TString mark;
  // setBounds overwrites the mark when the position changes, so an applied mark is read first and
  // put back afterwards.
  bool applied = child->getTextProperty(kOutlineMargin, mark) && mark.equals(TString("applied"));
  child->setBounds(r);
  if (applied) child->putText(kOutlineMargin, "applied");
}

bool TContainer::insert(int index, TComponent* child) {
  int n = getComponentCount();
  if (!child || index < 0 || index > n) return false;
  Record& r = *m_crecord;
  // The first child keeps its bounds; a later child with a layout type goes after the last visible
  // child, or after an empty rectangle at the origin when every child is hidden.
  if (n > 0 && isFlowLayout()) {
    int type = 0;
    TDimension gap;
    child->getLayout(type, gap);
    if (type != 0) {
      TRectangle last(0, 0, 0, 0);
      for (int i = n - 1; i >= 0; --i)
        if (getComponent(i)->isVisible()) {
          last = getComponent(i)->getBounds();
          break;
        }
      placeAfter(child, last);
    }
  }
  if (r.children.isNull()) {
    r.children = new TObjectVector();
    if (r.children.isNull()) return false;
  }
  int before = r.children->size();
  r.children->insertElementAt(index, child);
  // A vector that did not grow by one means the insert failed, and the child stays unattached.
  if (r.children->size() != before + 1) return false;
  child->setParent(this);
  if (getWindow()) child->setWindow(getWindow());
  if (canTakeFocus(child)) {
    r.previousIndex = r.focusedIndex;
    // The first usable child becomes the focused child, with real focus only when this container
    // has a parent and is focused.
    if (r.focused.isNull()) {
      r.focused = child;
      r.focusedIndex = index;
      child->setFocused(getParent() != nullptr && isFocused());
    } else {
      // A usable child inserted at or before the focused index shifts it. Example: focused index 2
      // and an insertion at 1 make it 3.
      if (index <= r.focusedIndex) ++r.focusedIndex;
      child->setFocused(false);
    }
  } else if (!r.focused.isNull() && index <= r.focusedIndex) {
    ++r.focusedIndex;
  }
  setLayoutNeeded(true);
  // A child that arrives with a pending size change makes this container auto-size and passes the
  // change up.
  if (child->isSizeChanged()) {
    setAutoSize(true);
    setSizeChanged(true, false);
  }
  return true;
}

bool TContainer::remove(TComponent* child) { return removeAt(getComponentIndex(child)); }

bool TContainer::removeAt(int index) {
  int n = getComponentCount();
  if (n == 0 || index < 0 || index >= n) return false;
  Record& r = *m_crecord;
  // The replacement focus: the next focusable child after the removed one, else the one before it; a horizontal
  // container searches to the right and then to the left.
  bool horizontal = getLayoutDirection() == 1;
  int found = -1;
  // Both searches run before the removal, from the focused index and over the children as they
  // still stand.
  TComponent* candidate = searchFocusable(horizontal ? JEP_KEY_RIGHT : JEP_KEY_DOWN, SEARCH_FROM_FOCUSED, found);
  if (!candidate) candidate = searchFocusable(horizontal ? JEP_KEY_LEFT : JEP_KEY_UP, SEARCH_FROM_FOCUSED, found);
  TObjectRef<TComponent> child(getComponent(index));
  if (!r.children->removeElementAt(index)) return false;
  // Clearing the window lets the old window's stack forget the child, and through a container its
  // children too.
  child->setWindow(nullptr);
  child->setParent(nullptr);
  bool wasFocused = r.focused.get() == child.get();
  int focusedIndex = r.focusedIndex;
  r.previousIndex = focusedIndex;
  if (wasFocused) {
    if (!candidate || candidate == child.get()) {
      r.focused = nullptr;
      r.focusedIndex = -1;
    } else {
      r.focused = candidate;
      // A candidate after the removed child moves down one place. Example: removing focused index
      // 1 with the candidate at 2 leaves focus at index 1.
      r.focusedIndex = found > index ? found - 1 : found;
      if (isFocused()) candidate->setFocused(true);
    }
  } else if (!r.focused.isNull() && index < focusedIndex) {
    // Removing a child before the focused one shifts the focused index down.
    r.focusedIndex = focusedIndex - 1;
  }
  return true;
}

bool TContainer::removeAll() {
  Record& r = *m_crecord;
  int n = getComponentCount();
  if (n == 0) return false;
  for (int i = 0; i < n; ++i) {
    TComponent* c = getComponent(i);
    c->setWindow(nullptr);
    c->setParent(nullptr);
  }
  r.children->removeAllElements();
  r.previousIndex = r.focusedIndex;
  r.focused = nullptr;
  r.focusedIndex = -1;
  return true;
}

void TContainer::setComponentAt(int index, TComponent* child) {
  Record& r = *m_crecord;
  TObjectRef<TComponent> old(getComponent(index));
  if (!child || old.isNull()) return;
  TObjectRef<TComponent> hold(child);
  r.children->setElementAt(index, child);
  child->setParent(this);
  if (getWindow()) child->setWindow(getWindow());
  // Putting a child back at its own place does not detach it.
  if (old.get() != child) {
    old->setWindow(nullptr);
    old->setParent(nullptr);
  }
  if (r.focused.get() == old.get()) {
    r.previousIndex = r.focusedIndex;
    // A usable replacement takes over the focused slot at the same index, with the container's
    // focus state.
    if (canTakeFocus(child)) {
      r.focused = child;
      child->setFocused(isFocused());
    } else {
      int found = -1;
      // An unusable replacement passes focus on, searching from the focused index downward for
      // orientation 2 and rightward otherwise.
      TComponent* next = searchFocusable(getLayoutDirection() == 2 ? JEP_KEY_DOWN : JEP_KEY_RIGHT, SEARCH_FROM_FOCUSED, found);
      if (next) {
        r.focused = next;
        r.focusedIndex = found;
        next->setFocused(isFocused());
      } else {
        r.focused = nullptr;
        r.focusedIndex = -1;
      }
    }
  }
  setLayoutNeeded(true);
}

// Selection and press notices.

void TContainer::fireSelection() { fireEvent(JEP_EV_SELECTION, m_crecord->focusedIndex); }

void TContainer::onChildPressed() {
  // Each level fires with its own focused index, skipping the event when it has none, and passes
  // the notice up.
  if (m_crecord->focusedIndex >= 0) fireEvent(JEP_EV_CHILD_PRESSED, m_crecord->focusedIndex);
  if (TContainer* parent = getParent()) parent->onChildPressed();
}

void TContainer::onChildReleased() {
  if (m_crecord->focusedIndex >= 0) fireEvent(JEP_EV_CHILD_RELEASED, m_crecord->focusedIndex);
  if (TContainer* parent = getParent()) parent->onChildReleased();
}

// Cached rendering.

void TContainer::cacheRendering(TColor fill) {
#ifdef ROTEL_STORE_BUILD
  // An existing picture is kept; only dropCachedRendering removes it.
  if (!m_crecord->cachedRendering.isNull()) return;
  // A plain-colour background is what the picture's unpainted pixels show.
  TBackground* background = getBackground(BG_CHOOSE);
  if (background && background->getType() == 1) fill = background->getColor();
  CJepGraphics* g = CJepGraphics::getGraphics(0, false);
  if (!g) return;
  m_crecord->cachedRendering = g->createComponentImage(this, fill);
#else
  (void)fill;
#endif
}

bool TContainer::hasCachedRendering() { return !m_crecord->cachedRendering.isNull(); }
void TContainer::dropCachedRendering() {
  // Does nothing once the destructor has deleted the record.
  if (m_crecord) m_crecord->cachedRendering = nullptr;
}

void TContainer::setLayoutNeeded(bool on) {
  TComponent::setLayoutNeeded(on);
  // Any request for layout drops the picture, so the next paint draws the children live.
  if (on) dropCachedRendering();
}

// Keys.

bool TContainer::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  // Media events go straight to their target, not to the focused child.
  if (event->getType() == TEvent::MEDIA_EVENT) {
    TComponent* target = event->getMediaTarget();
    return target ? target->handleKeyEvent(event) : false;
  }
  bool isKey = event->getType() == TEvent::KEY_EVENT;
  int key = isKey ? event->getKeyValue() : 0;
  int kind = isKey ? event->getKeyEventType() : -1;
  Record& r = *m_crecord;
  // When this container handles select itself, a select key skips the focused child.
  if (!(isKey && key == JEP_KEY_SELECT && isSelectHandled())) {
    TObjectRef<TComponent> f(r.focused);
    // With no focused child the container acts as a plain component.
    if (f.isNull()) return TComponent::handleKeyEvent(event);
    // The focused child gets the first try; a select press it takes also raises a selection with
    // the focused index.
    if (canTakeFocus(f.get()) && f->handleKeyEvent(event)) {
      if (isKey && key == JEP_KEY_SELECT && kind == TEvent::KEY_PRESSED) fireSelection();
      return true;
    }
  }
  if (!isKey || kind == TEvent::KEY_RELEASED) return false;
  if (key >= JEP_KEY_UP && key <= JEP_KEY_RIGHT) {
    int found = -1;
    TObjectRef<TComponent> candidate(searchFocusable(key, SEARCH_FROM_FOCUSED, found));
    TObjectRef<TComponent> old(r.focused);
    // With nowhere to go the key goes back unhandled, so an outer container can move focus
    // instead.
    if (candidate.isNull() || candidate == old.get()) return false;
    if (!old.isNull()) old->setFocused(false);
    r.previousIndex = r.focusedIndex;
    r.focusedIndex = found;
    r.focused = candidate;
    // The key event is the cause, so a container child picks its first or last child by direction.
    candidate->setFocused(true, event);
    fireEvent(JEP_EV_FOCUSED_CHILD_CHANGED, found);
    TRectangle both = candidate->getBounds();
    if (!old.isNull()) both.unionWith(old->getBounds());
    // A subclass whose height ends above the changed children repaints entirely; otherwise only
    // the union of the old and new child is repainted. Example: a subclass 100 high with the
    // changed children ending at 120 repaints itself whole.
    if (getClass() != TContainer::staticClass() && getBounds().getHeight() < both.getBottom())
      repaint();
    else
      repaint(both);
    return true;
  }
  if (key == JEP_KEY_SELECT) {
    if (kind == TEvent::KEY_REPEATED) return false;
    // Repeats are ignored; a select press becomes a component event only when select is handled
    // here.
    return isSelectHandled() ? TComponent::handleKeyEvent(event) : false;
  }
  return false;
}

// Touches.

bool TContainer::routeTouchTo(TComponent* child, TEvent* event, bool focusedFirst) {
  TObjectRef<TComponent> hold(child);
  CJepPoint p = event->getPoint();
  TRectangle b = child->getBounds();
  int kind = event->getTouchEventType();
  TEvent moved = *event;
  // The point moves into the child's coordinates. Example: point (30, 40) and a child at (10, 15)
  // give (20, 25).
  moved.setTouchEvent(kind, CJepPoint(p.x - b.getX(), p.y - b.getY()));
  bool used = child->handleTouchEvent(&moved);
  bool focusedNow = m_crecord->focused.get() == child;
  // On release a selection fires when the focused child used the touch, or when another child used
  // it and became the focused one.
  if (kind == TEvent::TOUCH_UP && (focusedFirst ? used : (used && focusedNow))) fireSelection();
  if (kind == TEvent::TOUCH_UP && isPressed()) setPressed(false, true);
  return used;
}

bool TContainer::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  CJepPoint p = event->getPoint();
  bool plain = isPlainChildOrder();
  TComponent* f = m_crecord->focused.get();
  // Outside plain order the focused child, painted last and so on top, has the first claim; the
  // rest are tried from the last index down.
  if (!plain && canTakeFocus(f) && f->getBounds().contains(p)) return routeTouchTo(f, event, true);
  for (int i = getComponentCount() - 1; i >= 0; --i) {
    TComponent* c = getComponent(i);
    if (!plain && c == f) continue;
    if (canTakeFocus(c) && c->getBounds().contains(p)) return routeTouchTo(c, event, false);
  }
  // A touch no child claims is handled by the container itself only while touch fallback is on.
  return isTouchFallback() ? TComponent::handleTouchEvent(event) : false;
}

// Painting.

#ifdef ROTEL_STORE_BUILD
namespace {
// The cached picture in place of the children: a scroll pane's picture holds its whole content, of which the part
// at its scroll offset shows, with its bar over it.
bool paintPicture(TContainer* c, TImage* picture, CJepGraphics* g) {
  TRectangle saved = g->getClip();
  TRectangle b = c->getBounds();
  TRectangle area;
  if (!area.intersection(saved, b)) return false;
  TObjectRef<TImage> image(picture);
  g->setClip(area);
  g->translate(CJepPoint(b.getX(), b.getY()));
  auto* pane = c->getClass() == TScrollPane::staticClass() || c->isKindOf(TScrollPane::staticClass())
                   ? static_cast<TScrollPane*>(c)
                   : nullptr;
  CJepPoint at;
  if (pane) {
    // The children's own offset: the pane's location less its child origin.
    CJepPoint origin = pane->getChildOrigin();
    // Example: a pane at (10, 10) whose child origin is (10, -30) draws the picture at (0, -40).
    at = CJepPoint(origin.x - b.getX(), origin.y - b.getY());
  }
  g->drawImage(at, image.get(), static_cast<IBackgroundAnimationTarget*>(nullptr), 0);
  if (pane && pane->isScrollable()) {
    TScrollBar* bar = pane->getScrollBar();
    // The bar goes over the picture only when the pane scrolls and the bar is visible.
    if (bar && bar->isVisible()) bar->paint(g);
  }
  g->translate(CJepPoint(-b.getX(), -b.getY()));
  g->setClip(saved);
  return true;
}
}  // namespace
#endif

bool TContainer::paint(CJepGraphics* g) {
  if (!g || !isVisible()) return false;
  TObject::DispatchScope hold(this);
#ifdef ROTEL_STORE_BUILD
  // A cached picture replaces both the delegate's and the children's painting.
  if (!m_crecord->cachedRendering.isNull()) return paintPicture(this, m_crecord->cachedRendering.get(), g);
#endif
  TRectangle saved = g->getClip();
  // The delegate paints first; a true answer means it painted everything and the children are
  // skipped.
  bool complete = TComponent::paint(g);
  g->setClip(saved);
  if (complete) return true;
  TRectangle b = getBounds();
  TRectangle area;
  if (!area.intersection(saved, b)) return false;
  // Children's bounds are in this container's coordinates, so the origin moves to its corner.
  g->translate(CJepPoint(b.getX(), b.getY()));
  TRectangle clip = g->getClip();
  bool clipChildren = isClipChildren();
  bool anything = true;
  if (clipChildren) {
    TRectangle inner;
    // With child clipping the clip is cut down to the container's own area, which now starts at
    // (0, 0).
    anything = inner.intersection(clip, TRectangle(0, 0, b.getWidth(), b.getHeight()));
    if (anything) g->setClip(inner);
  }
  if (anything) {
    TRectangle current = g->getClip();
    bool plain = isPlainChildOrder();
    TComponent* f = m_crecord->focused.get();
    auto paintChild = [&](TComponent* c) {
      TRectangle meet;
      if (c->isVisible() && meet.intersection(current, c->getBounds())) c->paint(g);
    };
    // Children paint in index order, with the focused one last so it lies on top unless plain
    // order is set.
    for (int i = 0, n = getComponentCount(); i < n; ++i) {
      TComponent* c = getComponent(i);
      if (!plain && c == f) continue;
      paintChild(c);
    }
    if (!plain && f && getComponentIndex(f) >= 0) paintChild(f);
  }
  if (clipChildren) g->setClip(clip);
  g->translate(CJepPoint(-b.getX(), -b.getY()));
  return true;
}

// Flowing placement and validation.

void TContainer::arrangeChildren() {
  int n = getComponentCount();
  if (n == 0 || !isFlowLayout()) return;
  bool haveReference = false;
  TRectangle reference;
  // Each visible child with a layout type goes after the previous visible child; the first visible
  // one, and those without a type, keep their place but become the next reference.
  for (int i = 0; i < n; ++i) {
    TComponent* c = getComponent(i);
    if (!c->isVisible()) continue;
    int type = 0;
    TDimension gap;
    c->getLayout(type, gap);
    if (haveReference && type != 0) placeAfter(c, reference);
    reference = c->getBounds();
    haveReference = true;
  }
  setLayoutNeeded(true);
}

bool TContainer::validate() {
  if (!isSizeChanged()) return false;
  TObject::DispatchScope hold(this);
  // Records this container's bounds and, through the forcing override, clears its size-changed
  // mark.
  TComponent::validate();
  if (isLayoutNeeded()) {
    if (!getComponentUi()) setComponentUi(nullptr, true);
    layout();
    setLayoutNeeded(false);
  }
  TRectangle old = getValidatedBounds();
  int n = getComponentCount();
  // Snapshots every child's bounds before any child validates, so the loops below can see what
  // changed.
  for (int i = 0; i < n; ++i) getComponent(i)->setValidatedBounds(getComponent(i)->getBounds());
  bool changed = false;
  for (int i = 0; i < n; ++i) {
    TComponent* c = getComponent(i);
    // A child container answers true when its own size changed.
    if (c->isSizeChanged() && c->validate()) changed = true;
  }
  if (!changed) {
    repaint();
    return false;
  }
  // Reflow: an auto-size child that grew or shrank moves the children below it.
  int maxBottom = 0, maxRight = 0;
  for (int i = 0; i < n; ++i) {
    TComponent* c = getComponent(i);
    TRectangle b = c->getBounds();
    maxBottom = std::max(maxBottom, b.getBottom());
    maxRight = std::max(maxRight, b.getRight());
    if (!c->isAutoSize()) continue;
    TRectangle v = c->getValidatedBounds();
    // A child without a usable snapshot just records its current bounds.
    if (v.getWidth() < 1 || v.getHeight() <= 0) {
      c->setValidatedBounds(b);
    } else if (v != b) {
      // Children whose snapshot starts at or below the resized child's old bottom move by the
      // height difference. Example: a child validated at (0, 0, 100, 40) and now 60 high moves a
      // sibling at y 40 to y 60 and leaves one at y 30.
      int delta = b.getHeight() - v.getHeight();
      for (int j = 0; j < n; ++j) {
        TComponent* o = getComponent(j);
        if (o == c || o->getValidatedBounds().getY() < v.getBottom()) continue;
        TRectangle ob = o->getBounds();
        ob.setY(ob.getY() + delta);
        moveKeepingMargin(o, ob);
        o->setLayoutNeeded(true);
        o->repaint();
      }
    }
  }
  setLayoutNeeded(true);
  TRectangle extent = isAutoSize() ? TRectangle(getBounds().getX(), getBounds().getY(), maxRight, maxBottom)
                                   : TRectangle(0, 0, 0, 0);
  if (extent.getHeight() != old.getHeight() && isAutoSize()) {
    // The height never drops below the minimum bounds' height; position and width stay as
    // validated.
    int height = std::max(extent.getHeight(), getMinimumBounds().getHeight());
    moveKeepingMargin(this, TRectangle(old.getX(), old.getY(), old.getWidth(), height));
    // Tells the handlers, repaints the whole window and reports the change to the parent.
    fireEvent(JEP_EV_SIZE_CHANGED, 0);
    if (TWindow* window = getWindow()) window->repaint();
    return true;
  }
  repaint();
  return false;
}
