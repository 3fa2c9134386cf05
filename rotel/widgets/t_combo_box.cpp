// The combo box: its three fixed children, the item operations over its list, opening and closing the list, and
// the keys, touches and listened parent touches that drive it.
#include "t_combo_box.h"

#include "component_ui.h"
#include "t_application.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_bar.h"
#include "t_scroll_pane.h"
#include "t_text_field.h"

namespace {
// Set by openList as its last step and cleared by closeList together with kCommit; isOpen reads
// only this bit.
constexpr uint32_t kOpen = 1u << 16;
// Set by SELECT on an open box just before closeList, so that the closing selects the list's
// focused item; CLEAR clears it so that its closing leaves the selection as it was.
constexpr uint32_t kCommit = 1u << 17;

// Raw touch types 4 and 3 are folded into TOUCH_DOWN and TOUCH_MOVED, and every other type is
// returned as it is, so the switches below handle those raw types as down and move.
int touchKind(const TEvent* e) {
  int kind = e->getTouchEventType();
  if (kind == 4) return TEvent::TOUCH_DOWN;
  if (kind == 3) return TEvent::TOUCH_MOVED;
  return kind;
}
}  // namespace

// Invariants: the children are the field, the list and the arrow, in that order, for the box's whole life. While
// open (kOpen) the box is `added` pixels taller than when closed, and the parent it listens to (`listened`, when it
// had one at the opening) keeps its own child order flag in `savedPlainOrder`.
struct TComboBox::Record {
  TObjectRef<TTextField> field;
  TObjectRef<TList> list;
  TObjectRef<TImageLabel> arrow;
  // Index of the selected item, or -1 for none; insertItem and removeItem shift it so that it
  // stays on the same item.
  int selected = -1;
  // Zero means none of its own: openList then takes SKIN_DROP_HEIGHT from the skin and keeps it
  // here for later openings.
  int dropHeight = 0;
  uint32_t flags = 0;
  // How far correctParentScroll scrolled the parent pane down; closeList scrolls back by this much
  // and then resets it to 0.
  int scrollCorrection = 0;
  // Starts at 2, which maps to the plain list style the constructor gives the list.
  int itemStyle = 2;
  bool savedPlainOrder = false;
  // The height openList added to the box; closeList subtracts exactly this, so a drop height
  // changed while open cannot shrink the box by a different amount.
  int added = 0;
  // Whether openList registered with a parent; closeList restores the parent's listener and child
  // order only when it is set.
  bool listened = false;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TComboBox, TContainer)

TComboBox::TComboBox() : m_cbrecord(new Record()) {
  Record& r = *m_cbrecord;
  setLayoutDirection(2);
  r.field = new TTextField();
  r.list = new TList();
  r.arrow = new TImageLabel();
  // If any child could not be made, the constructor stops before configuring or inserting any of
  // them.
  if (r.field.isNull() || r.list.isNull() || r.arrow.isNull()) return;
  r.field->setHintAlignment(17);
  r.field->setAlignment(17);
  r.field->setFocusable(true);
  r.field->setVisible(true);
  r.field->setReadOnly(true);
  r.field->setInPlaceEditingAlways(false);
  r.list->setFocusable(true);
  // The list stays hidden until openList shows it.
  r.list->setVisible(false);
  r.list->setItemStyle(TList::STYLE_PLAIN);
  r.list->setLeftRightPaging(false);
  r.list->setNumberKeySelection(false);
  // The list's touches reach the box through handleListenedTouchEvent with the list as the source.
  r.list->setTouchListener(this);
  r.arrow->setFocusable(true);
  r.arrow->setAlignment(18);
  // TContainer::insert is called directly because the box's own insert override refuses every
  // child; the indices give the fixed order field, list, arrow.
  TContainer::insert(0, r.field.get());
  TContainer::insert(1, r.list.get());
  TContainer::insert(2, r.arrow.get());
}

TComboBox::~TComboBox() {
  delete m_cbrecord;
  m_cbrecord = nullptr;
}

bool TComboBox::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  return TContainer::brokerFunction(name, arg1, arg2, result);
}

// ---- children and items ------------------------------------------------------------------------------------------

int TComboBox::add(TComponent*) { return -1; }
bool TComboBox::insert(int, TComponent*) { return false; }
bool TComboBox::remove(TComponent*) { return false; }
bool TComboBox::removeAt(int) { return false; }
bool TComboBox::removeAll() { return false; }
void TComboBox::setComponentAt(int, TComponent*) {}

TList* TComboBox::getList() { return m_cbrecord->list.get(); }
TTextField* TComboBox::getEditField() { return m_cbrecord->field.get(); }
TImageLabel* TComboBox::getArrow() { return m_cbrecord->arrow.get(); }

bool TComboBox::isTraversable() { return getList() && getList()->isTraversable(); }
void TComboBox::setTraversable(bool on) {
  if (TList* list = getList()) list->setTraversable(on);
}

int TComboBox::getItemCount() { return getList() ? getList()->getComponentCount() : 0; }
int TComboBox::getSelectedIndex() { return m_cbrecord->selected; }

// The text goes to the field before the index and the list focus change, and the event fires even
// when the index is already the selected one; with three items, index 3 or -1 returns before
// anything changes and fires nothing.
void TComboBox::setSelectedIndex(int index) {
  TList* list = getList();
  if (!list || index < 0 || index >= list->getComponentCount()) return;
  if (TTextField* field = getEditField()) field->setText(list->getItemText(index));
  m_cbrecord->selected = index;
  list->setFocusedIndex(index);
  fireEvent(EV_ITEM_SELECTED, 0);
}

int TComboBox::getFocusedItemIndex() { return getList() ? getList()->getFocusedIndex() : -1; }
void TComboBox::setFocusedItemIndex(int index) {
  if (TList* list = getList()) list->setFocusedIndex(index);
}

bool TComboBox::isOpen() { return (m_cbrecord->flags & kOpen) != 0; }
int TComboBox::getDropHeight() { return m_cbrecord->dropHeight; }
// A zero height is accepted and means the skin's height at the next opening; an open box keeps its
// size, since closing subtracts the recorded added height.
void TComboBox::setDropHeight(int height) {
  if (height < 0 || height == m_cbrecord->dropHeight) return;
  m_cbrecord->dropHeight = height;
  if (TList* list = getList()) list->setLayoutNeeded(true);
}

void TComboBox::setItemStyle(int style) {
  // Maps the box's styles 0, 1 and 2 to the list's number, arrow and plain styles; the range check
  // keeps the index inside this table.
  static const int kListStyles[] = {TList::STYLE_NUMBER, TList::STYLE_ARROW, TList::STYLE_PLAIN};
  if (style < 0 || style > 2) return;
  m_cbrecord->itemStyle = style;
  if (TList* list = getList()) list->setItemStyle(kListStyles[style]);
}
int TComboBox::getItemStyle() { return m_cbrecord->itemStyle; }

// Appending never moves the selected index, so no adjustment is needed here.
bool TComboBox::addItem(const TString& text) { return getList() && getList()->addItem(text, 0, -1, true); }
bool TComboBox::insertItem(int index, const TString& text) {
  TList* list = getList();
  if (!list || !list->insertItem(index, text, 0, -1, true)) return false;
  // An insertion at or before the selected item pushes it one place down: with item 2 selected,
  // inserting at 1 makes the selection 3.
  if (m_cbrecord->selected >= index) ++m_cbrecord->selected;
  return true;
}

bool TComboBox::setItemText(int index, const TString& text) {
  TList* list = getList();
  if (!list || index < 0 || index >= list->getComponentCount()) return false;
  // Only the selected item's text is mirrored in the field; the field is updated before the list
  // item.
  if (index == m_cbrecord->selected && getEditField()) getEditField()->setText(text);
  list->setItemText(index, text);
  return true;
}

bool TComboBox::removeItem(int index) {
  TList* list = getList();
  if (!list) return false;
  Record& r = *m_cbrecord;
  if (index == r.selected && getEditField()) getEditField()->setText(TString(""));
  if (!list->removeAt(index)) return false;
  // For item 4 selected: removing 4 leaves -1, removing 1 makes it 3, and removing 6 leaves it at
  // 4.
  if (index == r.selected)
    r.selected = -1;
  else if (index < r.selected)
    --r.selected;
  return true;
}

bool TComboBox::removeAllItems() {
  TList* list = getList();
  if (!list) return false;
  // The field and the selection are cleared before the list is emptied, whatever removeAll then
  // returns.
  if (getEditField()) getEditField()->setText(TString(""));
  m_cbrecord->selected = -1;
  return list->removeAll();
}

int TComboBox::getScrollCorrection() { return m_cbrecord->scrollCorrection; }

// ---- opening and closing -----------------------------------------------------------------------------------------

void TComboBox::openList() {
  Record& r = *m_cbrecord;
  TList* list = getList();
  if (!list || (r.flags & kOpen)) return;
  // Keeps the box alive while the calls below may re-enter it.
  TObject::DispatchScope hold(this);
  TObjectRef<TContainer> parent(getParent());
  r.listened = !parent.isNull();
  if (r.listened) {
    // The box becomes the parent's touch listener so that touches anywhere on the parent reach
    // handleListenedTouchEvent; the parent's child order flag is saved for closeList to restore.
    parent->setTouchListener(this);
    r.savedPlainOrder = parent->isPlainChildOrder();
    parent->setPlainChildOrder(false);
  }
  list->setVisible(true);
  // In touch mode the focus is left where it is.
  if (!TApplication::isTouchMode()) setFocusedComponent(list);
  if (r.dropHeight <= 0) {
    if (TComponentUi* ui = getComponentUi()) {
      // Read only when the box has no height of its own; the skin's value is stored, so later
      // openings reuse it without asking again.
      if (auto* skinHeight = static_cast<const int*>(ui->getProperty(SKIN_DROP_HEIGHT))) r.dropHeight = *skinHeight;
    }
  }
  // The drop height may change while open; the closing takes back what is added here.
  r.added = r.dropHeight > 0 ? r.dropHeight : 0;
  // The box grows downward by the added height: a 40-pixel row with a 120-pixel drop becomes 160
  // pixels high.
  TRectangle b = getBounds();
  b.setHeight(b.getHeight() + r.added);
  setBounds(b);
  if (TScrollBar* bar = list->getScrollBar()) {
    bar->setVisible(true);
    list->setScrollBarShown(true);
  }
  // The parent lays out again because the box's size changed.
  if (!parent.isNull()) {
    parent->setLayoutNeeded(true);
    parent->repaint();
  }
  // Set last, so isOpen stays false while the opening steps run.
  r.flags |= kOpen;
}

void TComboBox::closeList() {
  Record& r = *m_cbrecord;
  if (!(r.flags & kOpen)) return;
  TObject::DispatchScope hold(this);
  TObjectRef<TContainer> parent(getParent());
  if (r.listened && !parent.isNull()) {
    // The parent's listener is cleared only if it is still this box, so a listener set since the
    // opening is kept.
    if (parent->getTouchListener() == this) parent->setTouchListener(nullptr);
    parent->setPlainChildOrder(r.savedPlainOrder);
  }
  r.listened = false;
  if (TList* list = getList()) list->setVisible(false);
  // Shrinks by the recorded amount: 160 less the 120 added gives the 40-pixel row again, even if
  // the drop height was set to 200 meanwhile.
  TRectangle b = getBounds();
  b.setHeight(b.getHeight() - r.added);
  setBounds(b);
  r.added = 0;
  // The focus returns to the field, which openList may have moved to the list.
  if (getEditField()) setFocusedComponent(getEditField());
  if (!parent.isNull()) {
    parent->setLayoutNeeded(true);
    parent->repaint();
    // Only an exact TScrollPane is handled, since getClass is compared rather than a kind test;
    // the pane scrolls back by the correction, and flick(0) is called when the children's bottom
    // lies above the pane's height.
    if (parent->getClass() == TScrollPane::staticClass() && r.scrollCorrection > 0) {
      auto* pane = static_cast<TScrollPane*>(parent.get());
      CJepPoint at = pane->getScrollPosition();
      pane->setScrollPosition(CJepPoint(at.x, at.y - r.scrollCorrection));
      if (pane->getChildrenBounds().getBottom() < pane->getBounds().getHeight()) pane->flick(0);
    }
  }
  r.scrollCorrection = 0;
  // The commit bit is read before the flags are cleared, and the selection is applied only after
  // the box is fully closed, so EV_ITEM_SELECTED handlers see a closed box.
  bool commit = (r.flags & kCommit) != 0;
  // The commit belongs to the SELECT that asked for this closing only.
  r.flags &= ~(kOpen | kCommit);
  if (commit && getItemCount() >= 1) setSelectedIndex(getFocusedItemIndex());
}

// ---- focus and keys ----------------------------------------------------------------------------------------------

void TComboBox::setFocused(bool focused, const TEvent* cause) {
  TObject::DispatchScope hold(this);
  TContainer::setFocused(focused, cause);
  // Only a real loss of focus closes the box, with no commit, so the selection is unchanged.
  if (!isFocused() && isOpen()) {
    repaint();
    closeList();
  }
}

bool TComboBox::handleKeyEvent(TEvent* event) {
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  // Behavior handlers get the event first; only key presses reach the switch, and everything else
  // returns false.
  if (handleBehaviorEvent(event)) return true;
  if (!event || event->getType() != TEvent::KEY_EVENT || event->getKeyEventType() != TEvent::KEY_PRESSED) return false;
  Record& r = *m_cbrecord;
  switch (event->getKeyValue()) {
    // On an open box CLEAR clears the commit bit before closing, so the focused item is not
    // selected; on a closed box the key goes to TComponent.
    case JEP_KEY_CLEAR:
      if (!isOpen()) return TComponent::handleKeyEvent(event);
      repaint();
      r.flags &= ~kCommit;
      closeList();
      return true;
    // UP and DOWN move inside the list only while it is open; otherwise they go to TComponent.
    case JEP_KEY_UP:
    case JEP_KEY_DOWN:
      if (!isOpen() || !getList()) return TComponent::handleKeyEvent(event);
      return getList()->handleKeyEvent(event);
    // SELECT toggles the box and is always consumed: an open box closes with commit, and a closed
    // box opens.
    case JEP_KEY_SELECT:
      if (isOpen()) {
        repaint();
        r.flags |= kCommit;
        closeList();
      } else {
        openList();
        repaint();
      }
      return true;
    default:
      return TComponent::handleKeyEvent(event);
  }
}

// ---- touches -----------------------------------------------------------------------------------------------------

// The point is relative to the field-and-arrow row (the box's top-left corner).
void TComboBox::pressLooks(const CJepPoint& p) {
  // The field is tested before the arrow, so a point on both counts as the field; a point on
  // neither releases every pressed look.
  TObjectRef<TComponent> field(getEditField()), arrow(getArrow());
  if (field.isNull() || arrow.isNull()) return;
  TComponent* hit = field->getBounds().contains(p) ? field.get() : arrow->getBounds().contains(p) ? arrow.get() : nullptr;
  if (!hit) {
    clearPressedLooks();
    return;
  }
  TComponent* other = hit == field.get() ? arrow.get() : field.get();
  // When the other child is still pressed, this call only releases it; the hit child is pressed by
  // the next call, so a move from the field to the arrow takes two moves to press the arrow.
  if (other->isPressed()) {
    other->setPressed(false, true);
    return;
  }
  hit->requestFocus(0);
  hit->setPressed(true, true);
  // The box is pressed too, because handleTouchEvent and handleListenedTouchEvent follow moves
  // only while the box is pressed.
  setPressed(true, true);
}

void TComboBox::clearPressedLooks() {
  if (getArrow()) getArrow()->setPressed(false, true);
  if (getEditField()) getEditField()->setPressed(false, true);
  setPressed(false, true);
}

bool TComboBox::handleTouchEvent(TEvent* event) {
  // Hidden, unfocusable or disabled boxes refuse the touch without touching the capture or the
  // pressed looks.
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  CJepPoint p = event->getPoint();
  TRectangle b = getBounds();
  // The event point is relative to the box, so it is tested against a rectangle at 0,0 of the
  // box's size; a point outside releases the looks and the capture.
  if (!TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(p)) {
    clearPressedLooks();
    releaseTouch();
    return false;
  }
  switch (touchKind(event)) {
    case TEvent::TOUCH_DOWN:
      // The touch is captured and the looks pressed before the toggle, so the pressed look is
      // shown whether the list opens or closes.
      captureTouch();
      pressLooks(p);
      if (isOpen()) {
        repaint();
        closeList();
      } else {
        openList();
        repaint();
      }
      return true;
    case TEvent::TOUCH_MOVED:
      // Moves update the pressed look but are reported unhandled.
      if (isPressed()) pressLooks(p);
      return false;
    case TEvent::TOUCH_UP:
      releaseTouch();
      clearPressedLooks();
      return true;
    default:
      return false;
  }
}

// Takes the bottom of the open box, box y plus the row height plus the added height, less the
// bottom of the visible area: with box y 300, row 40 and 120 added the bottom is 460; with scroll
// y 100 and pane height 300 the visible bottom is 400, so the pane scrolls down 60 to y 160 and 60
// is recorded.
void TComboBox::correctParentScroll(TContainer* parent, const TRectangle& box, int rowHeight) {
  Record& r = *m_cbrecord;
  if (parent->getClass() != TScrollPane::staticClass()) return;
  auto* pane = static_cast<TScrollPane*>(parent);
  CJepPoint view = pane->getScrollPosition();
  int below = box.getY() + rowHeight + r.added - (view.y + pane->getBounds().getHeight());
  if (below > 0) {
    r.scrollCorrection = below;
    pane->setScrollPosition(CJepPoint(view.x, view.y + below));
    pane->setLayoutNeeded(true);
    pane->repaint();
  } else {
    r.scrollCorrection = 0;
  }
}

bool TComboBox::handleListenedTouchEvent(TEvent* event, TComponent* source) {
  // A closed box ignores every listened touch.
  if (!event || !isOpen()) return false;
  TObject::DispatchScope hold(this);
  TObjectRef<TList> list(getList());
  TObjectRef<TContainer> parent(getParent());
  int kind = touchKind(event);
  bool fromList = source && source == list.get();
  // From the list only releases go on; otherwise the source must be the box's current parent.
  if (fromList ? kind != TEvent::TOUCH_UP : (parent.isNull() || source != parent.get())) return false;
  CJepPoint p = event->getPoint();
  TRectangle box = getBounds();
  if (fromList) {
    // For a list touch the box's origin is replaced by the list's scroll position before the
    // containment test.
    CJepPoint view = list->getScrollPosition();
    box.setX(view.x);
    box.setY(view.y);
  }
  // A touch outside the box closes it without commit and returns false, so the parent still
  // handles that touch.
  if (!box.contains(p)) {
    clearPressedLooks();
    releaseTouch();
    repaint();
    closeList();
    return false;
  }
  Record& r = *m_cbrecord;
  // The field-and-arrow row: nothing of it for a touch from the list, else the box less the dropped list.
  int rowHeight = fromList ? 0 : box.getHeight() - r.added;
  TRectangle top(box.getX(), box.getY(), box.getWidth(), rowHeight);
  bool outside = false;
  if (!fromList) {
    TRectangle onList = list->getBounds();
    // The list's bounds are relative to the box, so they are moved by the box's origin into the
    // parent's coordinates; outside then marks a point inside the box that is on neither the row
    // nor the list.
    onList.move(CJepPoint(box.getX(), box.getY()));
    outside = !top.contains(p) && !onList.contains(p);
  }
  if (top.contains(p) || outside) {
    CJepPoint inRow(p.x - top.getX(), p.y - top.getY());
    switch (kind) {
      // The list is closed before the press looks are set; a down in the gap returns false, so the
      // parent also handles it.
      case TEvent::TOUCH_DOWN:
        captureTouch();
        repaint();
        closeList();
        pressLooks(inRow);
        return !outside;
      case TEvent::TOUCH_MOVED:
        if (isPressed()) pressLooks(inRow);
        return false;
      // A release on the row while the box is open scrolls the parent pane, using the added height
      // of the current opening.
      case TEvent::TOUCH_UP:
        clearPressedLooks();
        releaseTouch();
        if (!parent.isNull()) correctParentScroll(parent.get(), box, rowHeight);
        return true;
      default:
        return false;
    }
  }
  switch (kind) {
    case TEvent::TOUCH_DOWN: {
      // A copy of the event is re-pointed relative to the list's top: with the box at (10,300), a
      // 40-pixel row and a touch at (30,380), the list gets (20,40).
      TEvent onItem = *event;
      onItem.setTouchEvent(event->getTouchEventType(), CJepPoint(p.x - box.getX(), p.y - (box.getY() + rowHeight)));
      if (!list->isFocused()) list->requestFocus(0);
      return list->handleTouchEvent(&onItem);
    }
    case TEvent::TOUCH_UP:
      releaseTouch();
      list->setFocusBarShown(false);
      // When the list has no tap pending and auto-scroll is on, the release stays unhandled and
      // the list stays open; otherwise the box closes and the list's focused item is selected
      // directly.
      if (!list->isTapPending() && list->isAutoScroll()) return false;
      repaint();
      closeList();
      setSelectedIndex(list->getFocusedIndex());
      return true;
    default:
      return false;
  }
}
