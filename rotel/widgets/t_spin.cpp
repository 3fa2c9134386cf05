// The spin: its item list, selection, steps and arrow marks.
#include "t_spin.h"

#include "boxed_values.h"
#include "object_vector.h"

namespace {
// Bit 0 of the record's flags. The record sets it by default, so a new spin wraps at both ends
// until setTraversable(false) is called.
constexpr uint32_t kTraversable = 1u << 0;
// Bits 16 and 17 record which arrow a key press or a touch is holding. markArrows writes both bits
// together, and isLeftArrowPressed and isRightArrowPressed read them.
constexpr uint32_t kLeftHeld = 1u << 16;
constexpr uint32_t kRightHeld = 1u << 17;
}  // namespace

// Invariant: the selected index is -1 exactly when the list is empty, else it lies in 0..count-1; at most one of
// the two arrow bits is set.
struct TSpin::Record {
  uint32_t flags = kTraversable;
  int selected = -1;
  TObjectRef<TObjectVector> items;  // TObjTString elements, made on first use
};

JEP_IMPLEMENT_INSTANCE_CLASS(TSpin, TImageLabel)

TSpin::TSpin() : m_srecord(new Record()) { setAlignment(18); }

// The vector is emptied before the record is deleted, and the vector's reference goes with the
// record.
TSpin::~TSpin() {
  if (!m_srecord->items.isNull()) m_srecord->items->removeAllElements();
  delete m_srecord;
  m_srecord = nullptr;
}

// A spin that never had an item has no vector, so it counts 0.
int TSpin::getItemCount() { return m_srecord->items.isNull() ? 0 : m_srecord->items->size(); }

TString TSpin::getItem(int index) {
  if (index < 0 || index >= getItemCount()) return TString();
  auto* item = static_cast<TObjTString*>(m_srecord->items->elementAt(index));
  return item ? TString(*item) : TString();
}

// A new string object replaces the slot. The index check also returns false for a spin that never
// had an item and so has no vector.
bool TSpin::setItem(int index, const TString& text) {
  if (index < 0 || index >= getItemCount()) return false;
  TObjectRef<TObjTString> item(new TObjTString(text));
  return !item.isNull() && m_srecord->items->setElementAt(index, item.get());
}

int TSpin::getSelectedIndex() { return m_srecord->selected; }

bool TSpin::setSelectedIndex(int index) {
  if (index < 0 || index >= getItemCount()) return false;
  m_srecord->selected = index;
  setText(getItem(index));
  return true;
}

bool TSpin::addItem(const TString& text) { return insertItem(getItemCount(), text); }

bool TSpin::insertItem(int index, const TString& text) {
  int n = getItemCount();
  if (index < 0 || index > n) return false;
  Record& r = *m_srecord;
  if (r.items.isNull()) {
    r.items = new TObjectVector();
    if (r.items.isNull()) return false;
  }
  TObjectRef<TObjTString> item(new TObjTString(text));
  if (item.isNull() || r.items->insertElementAt(index, item.get()) < 0) return false;
  // The first item added to an empty list is selected and shown at once. Otherwise an insertion at
  // or before the selection shifts it. With 3 items and index 1 selected, inserting at 1 moves the
  // selected item to index 2, so selected becomes 2 and the shown text stays the same.
  if (n == 0) {
    r.selected = 0;
    setText(text);
  } else if (r.selected >= index) {
    ++r.selected;
  }
  return true;
}

bool TSpin::removeItem(int index) {
  int n = getItemCount();
  if (index < 0 || index >= n) return false;
  Record& r = *m_srecord;
  int s = r.selected;
  // The new selection is worked out from the old n and s before the removal. Example with n=3 and
  // s=1: removing 0 gives 0, the same item one place down. Removing 1 gives 1, the item that
  // slides into its place. Removing 2 gives 1. With s=2, removing index 2 takes the last item, so
  // the selection becomes 1.
  int next = (index < s || (index == s && index == n - 1)) ? s - 1 : s;
  if (!r.items->removeElementAt(index)) return false;
  // A list that this removal empties goes back to -1 and an empty shown text.
  r.selected = n == 1 ? -1 : next;
  setText(r.selected >= 0 ? getItem(r.selected) : TString());
  return true;
}

// This also runs when no vector exists. An existing vector is kept for later insertions.
void TSpin::removeAll() {
  if (!m_srecord->items.isNull()) m_srecord->items->removeAllElements();
  m_srecord->selected = -1;
  setText(TString());
}

bool TSpin::isLeftArrowPressed() { return m_srecord->flags & kLeftHeld; }
bool TSpin::isRightArrowPressed() { return m_srecord->flags & kRightHeld; }
bool TSpin::isTraversable() const { return m_srecord->flags & kTraversable; }
void TSpin::setTraversable(bool on) {
  if (on)
    m_srecord->flags |= kTraversable;
  else
    m_srecord->flags &= ~kTraversable;
}

// Both arrow bits are cleared before the new ones are set. Every call in this file passes at most
// one true, which keeps the one-arrow rule.
void TSpin::markArrows(bool left, bool right) {
  uint32_t& f = m_srecord->flags;
  f = (f & ~(kLeftHeld | kRightHeld)) | (left ? kLeftHeld : 0) | (right ? kRightHeld : 0);
}

bool TSpin::fireItemSelected() { return fireEvent(EV_ARROW_RELEASED, m_srecord->selected); }

// The request event fires even on an empty list. In that case nothing is selected, event 96 is
// skipped, and the result is still true after a repaint. A next below 0 means an end was reached
// on a spin that does not wrap.
bool TSpin::stepTo(int requestEvent, int next) {
  fireEvent(requestEvent, 0);
  if (getItemCount() > 0) {
    if (next < 0) return false;
    setSelectedIndex(next);
    setScrollOffset(0);
    fireEvent(EV_STEPPED, next);
  }
  repaint();
  return true;
}

bool TSpin::stepPrevious() {
  int n = getItemCount(), s = m_srecord->selected;
  // Example: with n=4 and s=0, the result is 3 when the spin is traversable. Otherwise it is -1,
  // and stepTo returns false.
  int next = s >= 1 ? s - 1 : (isTraversable() ? n - 1 : -1);
  return stepTo(EV_STEP_PREVIOUS, next);
}

bool TSpin::stepNext() {
  int n = getItemCount(), s = m_srecord->selected;
  // Example: with n=4 and s=3, the result is 0 when the spin is traversable, else -1.
  int next = s < n - 1 ? s + 1 : (isTraversable() ? 0 : -1);
  return stepTo(EV_STEP_NEXT, next);
}

bool TSpin::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  if (!isFocusable() || !isEnabled()) return false;
  if (event->getType() == TEvent::KEY_EVENT) {
    int key = event->getKeyValue();
    bool release = event->getKeyEventType() == TEvent::KEY_RELEASED;
    // An arrow is marked only when its step happened. A press at an end that does not wrap falls
    // through to the image label's handler.
    if (!release && key == JEP_KEY_LEFT) {
      if (stepPrevious()) {
        markArrows(true, false);
        return true;
      }
    } else if (!release && key == JEP_KEY_RIGHT) {
      if (stepNext()) {
        markArrows(false, true);
        return true;
      }
    } else if (release && (key == JEP_KEY_LEFT || key == JEP_KEY_RIGHT)) {
      // A release raises event 97 only for the arrow that the matching press marked. A release
      // without its press is still consumed, but raises no event.
      if (isLeftArrowPressed() && key == JEP_KEY_LEFT) fireItemSelected();
      if (isRightArrowPressed() && key == JEP_KEY_RIGHT) fireItemSelected();
      markArrows(false, false);
      repaint();
      return true;
    } else {
      // Any other key clears the arrow marks before the base handler sees it.
      markArrows(false, false);
      repaint();
    }
  }
  return TImageLabel::handleKeyEvent(event);
}

bool TSpin::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  int kind = event->getTouchEventType();
  int zone = hitTest(event);
  if (kind > 4) return false;
  bool held = isLeftArrowPressed() || isRightArrowPressed();
  // A down or kind 4 captures the touch. An up releases the capture only when an arrow was held.
  if (kind == TEvent::TOUCH_DOWN || kind == 4) captureTouch();
  // An up ends an arrow hold in this order: event 97 with the selected index, then the base
  // handler, then the marks are cleared and the spin repaints.
  if (kind == TEvent::TOUCH_UP) {
    if (held) {
      releaseTouch();
      fireItemSelected();
    }
    bool answer = TImageLabel::handleTouchEvent(event);
    markArrows(false, false);
    repaint();
    return answer;
  }
  if (!isFocused()) requestFocus(0);
  switch (zone) {
    case ZONE_LEFT_ARROW:
    case ZONE_RIGHT_ARROW: {
      // A drag onto an arrow neither marks it nor steps. Only a down or kind 4 on an arrow does.
      if (kind == TEvent::TOUCH_MOVED) return false;
      bool left = zone == ZONE_LEFT_ARROW;
      markArrows(left, !left);
      if (left)
        stepPrevious();
      else
        stepNext();
      TImageLabel::handleTouchEvent(event);
      return true;
    }
    case ZONE_BODY:
    case ZONE_OUTSIDE: {
      // Touching the body or outside while an arrow is held counts as letting go: it raises event
      // 97, clears the marks and reports the event as handled.
      if (held) fireItemSelected();
      markArrows(false, false);
      repaint();
      return TImageLabel::handleTouchEvent(event) || held;
    }
    default:
      return false;
  }
}

void TSpin::setFocused(bool focused, const TEvent* cause) {
  TImageLabel::setFocused(focused, cause);
  if (!focused) markArrows(false, false);
}
