// The tab: its two presentations, the switch between them, and the keys, touches and focus it hands on.
#include "t_tab.h"

#include "t_label.h"

namespace {
// Bit 0 of the tab's flags is set from the start, matching the spin's own default. Bit 1 records
// which part is shown.
constexpr uint32_t kTraversable = 1u << 0;
constexpr uint32_t kSpinMode = 1u << 1;

// A tab label: focusable, centred both ways, cut with dots and never scrolling.
TObjectRef<TImageLabel> makeTabLabel(const TString& text) {
  TObjectRef<TImageLabel> label(new TImageLabel(text));
  if (label.isNull()) return label;
  label->setFocusable(true);
  label->setEllipsisEnabled(true);
  label->setAlignment(18);
  label->setScrollMode(4);
  return label;
}
}  // namespace

// Invariant: in strip mode the tabs are the strip's children and the spin is empty; in spin mode the tabs are
// the spin's items and the strip is empty. After each insertion or removal spin mode holds exactly when the tab
// count is at least the maximum.
struct TTab::Record {
  TObjectRef<TContainer> strip;
  TObjectRef<TSpin> spin;
  // The tab count at which a strip insertion switches to spin mode; setMaxTabCount changes it.
  int maxTabs = DEFAULT_MAX_TABS;
  uint32_t flags = kTraversable;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TTab, TRootClass)

TTab::TTab() : m_trecord(new Record()) {
  // Both parts are made once and kept for the tab's lifetime. A switch moves only their contents
  // between them.
  Record& r = *m_trecord;
  r.strip = new TContainer();
  if (!r.strip.isNull()) {
    r.strip->setFocusable(true);
    r.strip->setClipChildren(true);
    r.strip->setTraversable(true);
    r.strip->setTouchFallback(false);
  }
  r.spin = new TSpin();
  if (!r.spin.isNull()) {
    r.spin->setFocusable(true);
#ifndef ROTEL_STORE_BUILD  // the store's tab keeps the label's ticker (scrolls while focused) and no ellipsis
    r.spin->setScrollMode(4);
    r.spin->setEllipsisEnabled(true);
#endif
    r.spin->putText("tab.spin", TString("true"));
  }
}

TTab::~TTab() {
  delete m_trecord;
  m_trecord = nullptr;
}

TContainer* TTab::getLabelStrip() { return m_trecord->strip.get(); }
TSpin* TTab::getSpin() { return m_trecord->spin.get(); }
bool TTab::isSpinMode() { return m_trecord->flags & kSpinMode; }
void TTab::setSpinMode(bool on) {
  if (on)
    m_trecord->flags |= kSpinMode;
  else
    m_trecord->flags &= ~kSpinMode;
}
bool TTab::isTraversable() { return m_trecord->flags & kTraversable; }

void TTab::setTraversable(bool on) {
  if (on)
    m_trecord->flags |= kTraversable;
  else
    m_trecord->flags &= ~kTraversable;
  // Only the part shown gets the new setting; the hidden part keeps its own.
  if (isSpinMode()) {
    if (TSpin* spin = getSpin()) spin->setTraversable(on);
  } else if (TContainer* strip = getLabelStrip()) {
    strip->setTraversable(on);
  }
}

int TTab::getMaxTabCount() { return m_trecord->maxTabs; }

int TTab::getTabCount() {
  if (isSpinMode()) return getSpin() ? getSpin()->getItemCount() : 0;
  return getLabelStrip() ? getLabelStrip()->getComponentCount() : 0;
}

int TTab::getSelectedIndex() {
  if (isSpinMode()) return getSpin() ? getSpin()->getSelectedIndex() : -1;
  // In strip mode the selection is whichever label the strip has focused.
  return getLabelStrip() ? getLabelStrip()->getFocusedIndex() : -1;
}

namespace {
TLabel* labelAt(TContainer* strip, int index) {
  if (!strip || index < 0 || index >= strip->getComponentCount()) return nullptr;
  return dynamic_cast<TLabel*>(strip->getComponent(index));
}
}  // namespace

TString TTab::getTabText(int index) {
  if (isSpinMode()) return getSpin() ? getSpin()->getItem(index) : TString();
  TLabel* label = labelAt(getLabelStrip(), index);
  return label ? label->getText() : TString();
}

bool TTab::setTabText(int index, const TString& text) {
  // In spin mode this does not refresh the spin's shown text, while a strip label shows the new
  // text at once.
  if (isSpinMode()) return getSpin() && getSpin()->setItem(index, text);
  TLabel* label = labelAt(getLabelStrip(), index);
  if (!label) return false;
  label->setText(text);
  return true;
}

bool TTab::setItemText(int index, const TString& text) { return setTabText(index, text); }

// An index out of range returns false with no events. Otherwise EV_TAB_CHANGED fires and then
// EV_TAB_SELECTED, both with the index.
bool TTab::setSelectedIndex(int index) {
  if (index < 0 || index >= getTabCount()) return false;
  TObject::DispatchScope hold(this);
  if (isSpinMode())
    getSpin()->setSelectedIndex(index);
  else
    getLabelStrip()->setFocusedIndex(index);
  fireEvent(EV_TAB_CHANGED, index);
  fireEvent(EV_TAB_SELECTED, index);
  repaint();
  return true;
}

bool TTab::fireTabSelected() { return fireEvent(EV_TAB_SELECTED, getSelectedIndex()); }

// The part shown takes the tab's focus at once, so that a focused tab looks focused whichever part it shows.
bool TTab::showSpin() {
  // Being in spin mode already counts as success, so setMaxTabCount still repaints.
  if (isSpinMode()) return true;
  TSpin* spin = getSpin();
  TContainer* strip = getLabelStrip();
  if (!spin || !strip) return false;
  spin->removeAll();
  for (int i = 0, n = strip->getComponentCount(); i < n; ++i) {
    auto* label = dynamic_cast<TLabel*>(strip->getComponent(i));
    // A strip child that is not a label stops the switch with false. The strip keeps its children,
    // and the tab stays in strip mode.
    if (!label) return false;
    // The first addItem selects item 0, so after the switch the spin shows the first tab.
    spin->addItem(label->getText());
  }
  // The strip is emptied only after every text has been copied.
  strip->removeAll();
  setSpinMode(true);
  spin->setFocused(isFocused());
  setLayoutNeeded(true);
  return true;
}

bool TTab::showLabels() {
  if (!isSpinMode()) return true;
  TSpin* spin = getSpin();
  TContainer* strip = getLabelStrip();
  if (!spin || !strip) return false;
  strip->removeAll();
  for (int i = 0, n = spin->getItemCount(); i < n; ++i) {
    TObjectRef<TImageLabel> label(makeTabLabel(spin->getItem(i)));
    // A label that cannot be made stops the switch with false, while the spin still holds all its
    // items.
    if (label.isNull()) return false;
    strip->add(label.get());
  }
  spin->removeAll();
  setSpinMode(false);
  strip->setFocused(isFocused());
  setLayoutNeeded(true);
  return true;
}

void TTab::setMaxTabCount(int n) {
  m_trecord->maxTabs = n;
  // Example with 4 tabs: a maximum of 5 shows labels, and a maximum of 4 or fewer shows the spin.
  bool switched = getTabCount() < n ? showLabels() : showSpin();
  if (switched) repaint();
}

bool TTab::addTab(const TString& text) { return insertTab(getTabCount(), text); }

bool TTab::insertTab(int index, const TString& text) {
  int n = getTabCount();
  if (index < 0 || index > n) return false;
  // In spin mode an insertion never switches back, since the count only grows.
  if (isSpinMode()) return getSpin() && getSpin()->insertItem(index, text);
  TContainer* strip = getLabelStrip();
  TObjectRef<TImageLabel> label(makeTabLabel(text));
  if (!strip || label.isNull() || !strip->insert(index, label.get())) return false;
  // Example with a maximum of 5: inserting into 4 labels gives 5, which reaches the maximum and
  // switches to the spin.
  if (n + 1 >= getMaxTabCount()) showSpin();
  setLayoutNeeded(true);
  repaint();
  return true;
}

bool TTab::removeTabAt(int index) {
  if (isSpinMode()) {
    TSpin* spin = getSpin();
    if (!spin || !spin->removeItem(index)) return false;
    // A removal that brings the count below the maximum returns to labels. Strip mode needs no
    // such check, since a removal there only lowers the count.
    if (spin->getItemCount() < getMaxTabCount()) showLabels();
    repaint();
    return true;
  }
  TContainer* strip = getLabelStrip();
  if (!strip || !strip->removeAt(index)) return false;
  setLayoutNeeded(true);
  return true;
}

bool TTab::removeTab(const TString& text) {
  // Only the first tab with that text is removed.
  for (int i = 0, n = getTabCount(); i < n; ++i)
    if (getTabText(i) == text) return removeTabAt(i);
  return false;
}

bool TTab::removeAllTabs() {
  if (isSpinMode()) {
    if (getSpin()) getSpin()->removeAll();
    // Spin mode ends along with the list, so the next insertions go into the strip.
    setSpinMode(false);
    setLayoutNeeded(true);
    return true;
  }
  return getLabelStrip() && getLabelStrip()->removeAll();
}

bool TTab::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  if (event->getType() != TEvent::KEY_EVENT) return false;
  int key = event->getKeyValue();
  int kind = event->getKeyEventType();
  bool arrow = key == JEP_KEY_LEFT || key == JEP_KEY_RIGHT;
  // The reference keeps the part alive while it handles the key.
  TObjectRef<TComponent> part(isSpinMode() ? static_cast<TComponent*>(getSpin()) : getLabelStrip());
  bool handled = false;
  // Arrow keys go to the shown part. In spin mode every other key goes only to the spin, and the
  // spin's answer is final.
  if (arrow)
    handled = !part.isNull() && part->handleKeyEvent(event);
  else if (isSpinMode())
    return !part.isNull() && part->handleKeyEvent(event);
  if (handled) {
    // A handled press or repeat reports EV_TAB_CHANGED; a handled release only repaints.
    if (kind != TEvent::KEY_RELEASED) fireEvent(EV_TAB_CHANGED, getSelectedIndex());
    repaint();
    return true;
  }
  // An arrow release that the part did not take raises EV_TAB_SELECTED for the current selection.
  if (arrow && kind == TEvent::KEY_RELEASED) {
    fireTabSelected();
    repaint();
    return true;
  }
  return TComponent::handleKeyEvent(event);
}

bool TTab::handleTouchEvent(TEvent* event) {
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event) || dispatchToTouchListener(event)) return true;
  // The base handler runs first and its answer is ignored; the result comes only from the parts.
  TComponent::handleTouchEvent(event);
  bool result = false;
  int kind = event->getTouchEventType();
  if (isSpinMode()) {
    TObjectRef<TSpin> spin(getSpin());
    int before = spin.isNull() ? -1 : spin->getSelectedIndex();
    if (!spin.isNull() && spin->handleTouchEvent(event)) {
      int now = spin->getSelectedIndex();
      // A down, kind 3 or kind 4 that moved the spin's selection raises EV_TAB_CHANGED. Otherwise
      // an up or a move that the spin handled raises EV_TAB_SELECTED.
      if (now != before && (kind == TEvent::TOUCH_DOWN || kind == 3 || kind == 4))
        fireEvent(EV_TAB_CHANGED, now);
      else if (kind == TEvent::TOUCH_UP || kind == TEvent::TOUCH_MOVED)
        fireEvent(EV_TAB_SELECTED, now);
      result = true;
    }
  } else if (TObjectRef<TContainer> strip = getLabelStrip(); !strip.isNull()) {
    CJepPoint p = event->getPoint();
    TRectangle b = getBounds();
    // A move inside the tab focuses the label under the point and reports EV_TAB_CHANGED, but only
    // when that label was not focused already.
    if (kind == TEvent::TOUCH_MOVED && p.x >= 0 && p.x < b.getWidth() && p.y >= 0 && p.y < b.getHeight()) {
      for (int i = 0, n = strip->getComponentCount(); i < n; ++i) {
        TComponent* label = strip->getComponent(i);
        if (!label || !label->getBounds().contains(p)) continue;
        if (i != strip->getFocusedIndex()) {
          strip->setFocusedIndex(i);
          fireEvent(EV_TAB_CHANGED, i);
          result = true;
        }
        break;
      }
    }
    // The index is read after the move handling above. The strip's answer then reports a change
    // only for a down or kind 4, and a selection only for an up.
    int before = strip->getFocusedIndex();
    if (strip->handleTouchEvent(event)) {
      int now = strip->getFocusedIndex();
      if (now != before && (kind == TEvent::TOUCH_DOWN || kind == 4))
        fireEvent(EV_TAB_CHANGED, now);
      else if (kind == TEvent::TOUCH_UP)
        fireEvent(EV_TAB_SELECTED, now);
      result = true;
    }
  }
  repaint();
  return result;
}

void TTab::setFocused(bool focused, const TEvent* cause) {
  TComponent::setFocused(focused, cause);
  if (isSpinMode()) {
    if (TSpin* spin = getSpin()) spin->setFocused(focused, cause);
  } else if (TContainer* strip = getLabelStrip()) {
    // The strip is given no cause.
    strip->setFocused(focused, nullptr);
  }
}

void TTab::setBounds(int x, int y, int width, int height) { setBounds(TRectangle(x, y, width, height)); }

void TTab::setBounds(const TRectangle& r) {
  // Both parts get the tab's own rectangle, so the part shown after a switch already has the right
  // bounds.
  TComponent::setBounds(r);
  if (TSpin* spin = getSpin()) spin->setBounds(r);
  if (TContainer* strip = getLabelStrip()) strip->setBounds(r);
}
