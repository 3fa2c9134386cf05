// Pop-up menus and their sub-menu trees.
#include "t_menu.h"

#include "boxed_values.h"
#include "t_list.h"
#include "t_window_stack.h"
#include "ui_set.h"

namespace {
// Skin properties: the nested list delegates of a root menu and of a sub-menu, and a delegate's inner margin.
const int kRootListUi = 22000;
const int kSubListUi = 22001;
const int kMarginProperty = 12000;

// An empty margin stands in when the delegate is null or has no margin property.
TMargin marginOf(TComponentUi* ui) {
  TMargin margin;
  if (!ui || !ui->getPropertyValue(kMarginProperty, &margin)) margin = TMargin();
  return margin;
}

// The text starts empty; any failure of the lookup is not reported to the caller.
TString textOr(TComponent* owner, const char* key) {
  TString text;
  owner->getTextProperty(key, text);
  return text;
}
}  // namespace

// The vector is made on first use, so a menu that never had an item holds none.
TObjectVector* TMenuData::getSubMenuVector() {
  if (subMenus.isNull()) subMenus = new TObjectVector();
  return subMenus.get();
}

JEP_IMPLEMENT_INSTANCE_CLASS(TMenu, TDialog)

TMenu::TMenu() : m_mdata(new TMenuData()) {
  // When the list cannot be made, m_mdata->list stays null, and most menu methods then answer a
  // default such as 0, -1, false or null. Otherwise the list becomes the content pane's only
  // child, with number keys choosing rows and without left/right paging, fixed rows or volume-key
  // scrolling.
  TObjectRef<TList> list(new TList());
  if (list.isNull()) return;
  list->setFocusable(true);
  list->setLeftRightPaging(false);
  list->setNumberKeyFocusOnly(false);
  list->setNumberKeySelection(true);
  list->setFixedRows(false);
  list->setVolumeKeyScrolling(false);
  // The menu hears the list's touches through handleListenedTouchEvent; the destructor clears this
  // again.
  list->setTouchListener(this);
  if (TContainer* pane = getContentPane()) {
    pane->removeAll();
    pane->setFocusedComponent(nullptr);
    pane->add(list.get());
  }
  m_mdata->list = list;
  setCloseOnOutsideTouch(true);
  setTouchFallback(false);
  setClipChildren(true);
}

TMenu::~TMenu() {
  // The list may still be referenced elsewhere, so it is told to forget this menu before the
  // record goes.
  if (m_mdata && !m_mdata->list.isNull()) m_mdata->list->setTouchListener(nullptr);
  delete m_mdata;
  m_mdata = nullptr;
}

bool TMenu::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  if (answerGetThis(name, this, result)) return true;
  return TDialog::brokerFunction(name, arg1, arg2, result);
}

bool TMenu::mflag(uint32_t bit) const { return (m_mdata->flags & bit) != 0; }
void TMenu::setMflag(uint32_t bit, bool on) {
  if (on)
    m_mdata->flags |= bit;
  else
    m_mdata->flags &= ~bit;
}

bool TMenu::isOpenMenu() const { return mflag(TMenuData::OPEN); }
int TMenu::getSubMenuCount() const { return m_mdata->subMenuCount; }
// subMenuCount counts the sub-menus made by getOrCreateSubMenu, not the placeholder elements in
// the vector.
bool TMenu::hasSubMenus() const { return m_mdata->subMenuCount > 0 && !m_mdata->subMenus.isNull(); }

// Elements are either plain placeholder components or menus; the dynamic_cast answers null for a
// placeholder, so rows without a made sub-menu read as leaves.
TMenu* TMenu::subMenuAt(int index) {
  if (!hasSubMenus() || index < 0 || index >= m_mdata->subMenus->size()) return nullptr;
  return dynamic_cast<TMenu*>(m_mdata->subMenus->elementAt(index));
}

bool TMenu::inRange(int index) { return index >= 0 && index < getItemCount(); }

// ---- looks and settings ------------------------------------------------------------------------------------------

TBackground* TMenu::getBackground(int state) {
  return m_mdata->list.isNull() ? nullptr : m_mdata->list->getBackground(state);
}

void TMenu::setBackground(TBackground* background, int state) {
  if (!m_mdata->list.isNull()) m_mdata->list->setBackground(background, state);
}

// With no delegate given, the one registered for this class is looked up. When replacing, every
// made sub-menu gets the same delegate, recursively down the tree.
bool TMenu::setComponentUi(TComponentUi* ui, bool replace) {
  if (!ui) ui = TPlugUiManager::getUi(staticClass(), TString("mrxs"));
  if (!ui) return false;
  if (replace && getItemCount() > 0 && hasSubMenus()) {
    for (int i = 0; i < m_mdata->subMenus->size(); ++i)
      if (TMenu* sub = subMenuAt(i)) sub->setComponentUi(ui, replace);
  }
  return TComponent::setComponentUi(ui, replace);
}

void TMenu::setEnabled(bool on) {
  TDialog::setEnabled(on);
  if (!m_mdata->list.isNull()) m_mdata->list->setEnabled(on);
}

// 1 means right-aligned and 0 left-aligned.
int TMenu::getAlignment() { return m_mdata->list.isNull() ? 0 : (mflag(TMenuData::ALIGNMENT) ? 1 : 0); }

// Any value other than 1 counts as left. At level 1 the choice is also kept as the root alignment,
// which new sub-menus copy and which decides the default soft key labels and which soft key
// closes.
void TMenu::setAlignment(int alignment) {
  if (m_mdata->list.isNull()) return;
  bool right = alignment == 1;
  setMflag(TMenuData::ALIGNMENT, right);
  if (getLevel() == 1) setMflag(TMenuData::ROOT_ALIGNMENT, right);
}

bool TMenu::isSizeLimited() { return !m_mdata->list.isNull() && mflag(TMenuData::SIZE_LIMITED); }

// Applied recursively to every sub-menu already made.
void TMenu::setSizeLimited(bool on) {
  if (m_mdata->list.isNull()) return;
  setMflag(TMenuData::SIZE_LIMITED, on);
  if (!hasSubMenus()) return;
  for (int i = 0; i < m_mdata->subMenus->size(); ++i)
    if (TMenu* sub = subMenuAt(i)) sub->setSizeLimited(on);
}

bool TMenu::isFixedRows() { return !m_mdata->list.isNull() && m_mdata->list->isFixedRows(); }
void TMenu::setFixedRows(bool on) {
  if (!m_mdata->list.isNull()) m_mdata->list->setFixedRows(on);
}
int TMenu::getItemsPerPage() { return m_mdata->list.isNull() ? -1 : m_mdata->list->getItemsPerPage(); }
void TMenu::setItemsPerPage(int count) {
  if (!m_mdata->list.isNull()) m_mdata->list->setItemsPerPage(count);
}
bool TMenu::isVolumeKeyScrolling() { return !m_mdata->list.isNull() && m_mdata->list->isVolumeKeyScrolling(); }
void TMenu::setVolumeKeyScrolling(bool on) {
  if (!m_mdata->list.isNull()) m_mdata->list->setVolumeKeyScrolling(on);
}
bool TMenu::isLeftKeyClosing() { return !m_mdata->list.isNull() && mflag(TMenuData::LEFT_CLOSES_ROOT); }
void TMenu::setLeftKeyClosing(bool on) {
  if (!m_mdata->list.isNull()) setMflag(TMenuData::LEFT_CLOSES_ROOT, on);
}
int TMenu::getFocusedItemIndex() { return m_mdata->list.isNull() ? -1 : m_mdata->list->getFocusedIndex(); }
void TMenu::setFocusedItemIndex(int index) {
  if (!m_mdata->list.isNull()) m_mdata->list->setFocusedIndex(index);
}
TComponent* TMenu::getFocusedItem() {
  return m_mdata->list.isNull() ? nullptr : m_mdata->list->getFocusedComponent();
}
int TMenu::getLevel() {
  return m_mdata->list.isNull() ? 0 : static_cast<int>((m_mdata->flags & TMenuData::LEVEL_MASK) >> TMenuData::LEVEL_SHIFT);
}
// Only the low 8 bits of the level are stored, so 257 reads back as 1.
void TMenu::setLevel(int level) {
  if (m_mdata->list.isNull()) return;
  m_mdata->flags = (m_mdata->flags & ~TMenuData::LEVEL_MASK) |
                   ((static_cast<uint32_t>(level) & 0xFFu) << TMenuData::LEVEL_SHIFT);
}
bool TMenu::isMoved() { return !m_mdata->list.isNull() && mflag(TMenuData::MOVED); }
void TMenu::setMoved(bool on) {
  if (!m_mdata->list.isNull()) setMflag(TMenuData::MOVED, on);
}
// Unlike getOrCreateSubMenu, this never makes a sub-menu.
TMenu* TMenu::getSubMenu(int index) { return inRange(index) ? subMenuAt(index) : nullptr; }
TMenu* TMenu::getParentMenu() { return m_mdata->parent; }
TList* TMenu::getList() { return m_mdata->list.get(); }
int TMenu::getItemCount() { return m_mdata->list.isNull() ? 0 : m_mdata->list->getComponentCount(); }

// The menu's id travels as the list's tag argument (see addOrInsert), so it is read back as the
// content's tag; -1 when out of range or without content.
int TMenu::getItemId(int index) {
  TComponent* content = inRange(index) ? m_mdata->list->getItemContent(index) : nullptr;
  return content ? content->getTag() : -1;
}

TString TMenu::getItemText(int index) {
  return inRange(index) ? m_mdata->list->getItemText(index) : TString();
}

// The index is not checked here; the answer is true whenever the list exists.
bool TMenu::setItemText(int index, const TString& text) {
  if (m_mdata->list.isNull()) return false;
  m_mdata->list->setItemText(index, text);
  return true;
}

// A row counts as enabled only when it and its content (if any) are both enabled and focusable.
bool TMenu::isItemEnabled(int index) {
  if (!inRange(index)) return false;
  TComponent* row = m_mdata->list->getComponent(index);
  TComponent* content = m_mdata->list->getItemContent(index);
  return row && row->isEnabled() && row->isFocusable() && (!content || (content->isEnabled() && content->isFocusable()));
}

// Disabling the focused row first moves focus to the nearest focusable row below it, else above
// it, else to none (-1). Enabling a row while nothing valid is focused focuses that row; for
// example, focus -1 and enabling row 2 gives focus 2.
void TMenu::setItemEnabled(int index, bool enabled) {
  if (!inRange(index)) return;
  TList* list = m_mdata->list.get();
  TComponent* row = list->getComponent(index);
  if (!enabled && list->getFocusedIndex() == index) {
    int found = -1;
    if (!list->searchFocusable(JEP_KEY_DOWN, index, found) && !list->searchFocusable(JEP_KEY_UP, index, found))
      found = -1;
    if (found >= 0 && found != index)
      list->setFocusedIndex(found);
    else
      list->setFocusedIndex(-1);
  }
  row->setEnabled(enabled);
  row->setFocusable(enabled);
  if (TComponent* content = list->getItemContent(index)) {
    content->setEnabled(enabled);
    content->setFocusable(enabled);
  }
  if (enabled) {
    int focused = list->getFocusedIndex();
    if (focused < 0 || focused >= list->getComponentCount()) list->setFocusedIndex(index);
  }
}

// Setting any item image turns marker images on for the whole list.
void TMenu::setItemImage(int index, int value, TImage* image) {
  if (m_mdata->list.isNull()) return;
  m_mdata->list->setMarkerImagesUsed(true);
  m_mdata->list->setItemMarkerImage(index, value, image);
}

TImage* TMenu::getItemImage(int index) {
  return m_mdata->list.isNull() ? nullptr : m_mdata->list->getItemMarkerImage(index);
}

// ---- items -------------------------------------------------------------------------------------------------------

bool TMenu::addOrInsert(int index, bool append, TComponent* content, const TString& text, int id, bool enabled) {
  // The placeholder is made before the list is touched, so a failed allocation leaves no row
  // without its element.
  TList* list = m_mdata->list.get();
  TObjectVector* subs = list ? m_mdata->getSubMenuVector() : nullptr;
  if (!subs) return false;
  TObjectRef<TComponent> placeholder(new TComponent());
  if (placeholder.isNull()) return false;
  bool done = false;
  if (append) {
    // The list's item id is always 0 and the menu's id becomes the row's tag, which getItemId
    // reads back.
    done = content ? list->addItem(content, 0, id, enabled) : list->addItem(text, 0, id, enabled);
  } else {
    done = content ? list->insertItem(index, content, 0, id, enabled) : list->insertItem(index, text, 0, id, enabled);
  }
  // The vector follows the list only for a row that was made, so the two never drift apart.
  if (!done) return false;
  // The placeholder keeps vector index equal to row index; getOrCreateSubMenu later swaps it for a
  // real menu.
  if (append)
    subs->addElement(placeholder.get());
  else
    subs->insertElementAt(index, placeholder.get());
  setLayoutNeeded(true);
  return true;
}

bool TMenu::addItem(TComponent* content, int id, bool enabled) {
  return content && addOrInsert(0, true, content, TString(), id, enabled);
}
bool TMenu::addItem(const TString& text, int id, bool enabled) {
  return addOrInsert(0, true, nullptr, text, id, enabled);
}

// On an empty menu, index 0 fails inRange, so it is routed to addItem. Otherwise the index must
// name an existing row: inserting at getItemCount() is refused.
bool TMenu::insertItem(int index, TComponent* content, int id, bool enabled) {
  if (!content || m_mdata->list.isNull()) return false;
  if (index == 0 && getItemCount() == 0) return addItem(content, id, enabled);
  return inRange(index) && addOrInsert(index, false, content, TString(), id, enabled);
}
bool TMenu::insertItem(int index, const TString& text, int id, bool enabled) {
  if (m_mdata->list.isNull()) return false;
  if (index == 0 && getItemCount() == 0) return addItem(text, id, enabled);
  return inRange(index) && addOrInsert(index, false, nullptr, text, id, enabled);
}

// Only the row is replaced: the sub-menu element at the index stays, and the list's id is 0.
bool TMenu::setItem(int index, TComponent* content, bool enabled) {
  if (!content || !inRange(index)) return false;
  setLayoutNeeded(true);
  return m_mdata->list->setItem(index, content, 0, enabled);
}
bool TMenu::setItem(int index, const TString& text, bool enabled) {
  if (!inRange(index)) return false;
  setLayoutNeeded(true);
  return m_mdata->list->setItem(index, text, 0, enabled);
}

// Emptying a sub-menu that has rows also lowers this menu's sub-menu count through the sub's
// parent link. The element leaves the vector before the row leaves the list, and a layout is
// requested even if the list removal fails.
bool TMenu::removeItem(int index) {
  if (!inRange(index)) return false;
  if (TMenu* sub = subMenuAt(index)) sub->removeAllItems();
  TObjectVector* subs = m_mdata->subMenus.get();
  if (subs && index < subs->size()) subs->removeElementAt(index);
  setLayoutNeeded(true);
  return m_mdata->list->removeAt(index);
}

// Sub-menus are emptied depth first, then the vector and the count are reset. Only after the list
// has been emptied is the parent's count lowered; for example, a parent with 2 made sub-menus
// drops to 1 when one of them is emptied.
bool TMenu::removeAllItems() {
  // An empty menu answers true without touching the parent's count.
  if (getItemCount() == 0) return true;
  if (hasSubMenus()) {
    for (int i = 0; i < m_mdata->subMenus->size(); ++i)
      if (TMenu* sub = subMenuAt(i)) sub->removeAllItems();
  }
  if (!m_mdata->subMenus.isNull()) m_mdata->subMenus->removeAllElements();
  m_mdata->subMenuCount = 0;
  if (!m_mdata->list->removeAll()) return false;
  if (TMenu* parent = m_mdata->parent) --parent->m_mdata->subMenuCount;
  setLayoutNeeded(true);
  return true;
}

// A new sub-menu copies dimming, soft key display, the size limit and the root alignment. Its own
// alignment is the opposite of this menu's, and its level is one deeper: a left-aligned level-1
// menu yields a right-aligned level-2 sub-menu.
TMenu* TMenu::getOrCreateSubMenu(int index) {
  if (!inRange(index)) return nullptr;
  TObjectVector* subs = m_mdata->subMenus.get();
  // Rows added to the list directly have no element: they take no sub-menu.
  if (!subs || index >= subs->size()) return nullptr;
  if (auto* existing = dynamic_cast<TMenu*>(subs->elementAt(index))) return existing;
  TObjectRef<TMenu> sub(new TMenu());
  // A sub-menu whose list could not be made is not inserted.
  if (sub.isNull() || sub->m_mdata->list.isNull()) return nullptr;
  sub->setDimming(isDimming());
  sub->setSoftkeyShown(isSoftkeyShown());
  sub->m_mdata->parent = this;
  sub->setMflag(TMenuData::SIZE_LIMITED, mflag(TMenuData::SIZE_LIMITED));
  sub->setMflag(TMenuData::ALIGNMENT, !mflag(TMenuData::ALIGNMENT));
  sub->setMflag(TMenuData::ROOT_ALIGNMENT, mflag(TMenuData::ROOT_ALIGNMENT));
  sub->setLevel(getLevel() + 1);
  subs->removeElementAt(index);
  subs->insertElementAt(index, sub.get());
  ++m_mdata->subMenuCount;
  return sub.get();
}

// A menu's content changes only through its item operations.
int TMenu::add(TComponent*) { return -1; }
// These container operations always refuse, so the list and the sub-menu vector stay in step.
bool TMenu::insert(int, TComponent*) { return false; }
bool TMenu::remove(TComponent*) { return false; }
bool TMenu::removeAt(int) { return false; }
bool TMenu::removeAll() { return false; }

// ---- the stack and the caller ------------------------------------------------------------------------------------

TNotificationHandler* TMenu::getCaller() {
  if (TNotificationHandler* own = getNotificationHandler()) return own;
  return m_mdata->parent ? m_mdata->parent->getCaller() : nullptr;
}

// Events this menu neither uses nor has a handler for go to the nearest ancestor's handler; a menu
// with its own handler never forwards.
bool TMenu::handleComponentEvent(TEvent* event) {
  bool used = TDialog::handleComponentEvent(event);
  if (used || getNotificationHandler() || !event) return used;
  TNotificationHandler* caller = getCaller();
  return caller ? caller->handleEvent(event) : false;
}

bool TMenu::send(int code, TComponent* source, intptr_t parameter) {
  TEvent event;
  event.setComponentEvent(source, code, parameter);
  return handleComponentEvent(&event);
}

// A sub-menu below level 1 takes its soft keys from its parent. When that owner has neither a left
// soft key component nor left text, default labels are set with Close on the side the root
// alignment gives. A root that has its own soft keys keeps them; a sub-menu copies the parent's
// components when the left one is a component, and its texts otherwise.
void TMenu::giveSoftkeys() {
  TComponent* owner = getLevel() <= 1 || !m_mdata->parent ? static_cast<TComponent*>(this) : m_mdata->parent;
  IObject* comp = owner->get(TString("softkeyComp.left"));
  TString left;
  bool hasText = owner->getTextProperty("softkey.left", left);
  if (!comp && !hasText) {
    if (mflag(TMenuData::ROOT_ALIGNMENT))
      setSoftkeys(TString(""), TString("OK"), TString("Close"));
    else
      setSoftkeys(TString("Close"), TString("OK"), TString(""));
    return;
  }
  if (owner == this) return;
  if (auto* leftComp = dynamic_cast<TComponent*>(comp)) {
    auto* center = dynamic_cast<TComponent*>(owner->get(TString("softkeyComp.center")));
    auto* right = dynamic_cast<TComponent*>(owner->get(TString("softkeyComp.right")));
    setSoftkeyComponents(TObjectRef<TComponent>(leftComp), TObjectRef<TComponent>(center),
                         TObjectRef<TComponent>(right), true);
  } else {
    setSoftkeys(textOr(owner, "softkey.left"), textOr(owner, "softkey.center"), textOr(owner, "softkey.right"));
  }
}

bool TMenu::onPushed(TWindowStack* stack) {
  if (m_mdata->list.isNull()) return false;
  // An empty menu is refused, and its dimming is turned off.
  if (getItemCount() == 0) {
    setDimming(false);
    return false;
  }
  giveSoftkeys();
  // The window's own: a menu never starts the dialog's auto-close timer.
  if (!TWindow::onPushed(stack)) return false;
  // Only after this does handleKeyEvent accept keys, since it checks the OPEN flag.
  m_mdata->list->setFocused(true, nullptr);
  setMflag(TMenuData::OPEN, true);
  return true;
}

// ---- keys --------------------------------------------------------------------------------------------------------

bool TMenu::openSubMenu(TMenu* sub) {
  TWindowStack* stack = getWindowStack();
  if (!stack) return false;
  // The refresh marker is stored before the push. After a number choice, dirty areas are repainted
  // first.
  put(TString("menu.refresh"), TObjectRef<IObject>(new TObjTString(TString("inside"))));
  if (mflag(TMenuData::NUMBER_CHOICE)) stack->repaintDirty(!sub->isDimming());
  stack->push(sub, nullptr);
  // For an undimmed sub-menu, the stack's dirty area is narrowed to the sub-menu's bounds after
  // any pending layout.
  if (!sub->isDimming()) {
    if (sub->isLayoutNeeded()) {
      sub->layout();
      sub->setLayoutNeeded(false);
    }
    stack->clearDirtyRect();
    stack->addDirtyRect(sub->getBounds());
  }
  return true;
}

// Takes the chain of open menus off the stack, this one first; the root is let go of only when asked.
void TMenu::popChain(TWindowStack* stack, bool releaseRoot) {
  // One window is popped per level, so a level-3 menu pops three times. OPEN is cleared on each
  // menu up the chain. The second pop argument is false only for the last pop, and only when
  // releaseRoot is set.
  TMenu* current = this;
  for (int n = getLevel(); n >= 1; --n) {
    if (current) {
      current->setMflag(TMenuData::OPEN, false);
      current = current->m_mdata->parent;
    }
    stack->pop(nullptr, n > 1 || !releaseRoot);
  }
}

// The reference keeps this menu alive while the stack lets go of the chain. The focused index is
// read before popping, then the event is reused as EV_CHOSEN carrying that index and sent through
// handleComponentEvent so that it reaches the caller.
bool TMenu::chooseLeaf(TEvent* event) {
  TWindowStack* stack = getWindowStack();
  if (!stack) return false;
  TObjectRef<TMenu> hold(this);
  int chosen = getFocusedItemIndex();
  popChain(stack, true);
  event->setComponentEvent(this, EV_CHOSEN, chosen);
  handleComponentEvent(event);
  setMflag(TMenuData::NUMBER_CHOICE, false);
  return true;
}

// The list may rewrite the event; a page change it reports is re-sent as the menu's own
// EV_PAGE_CHANGED. EV_FOCUS_MOVED is sent when the focused index changed, and MOVED is set when
// the vertical scroll changed.
bool TMenu::keyUpDown(TEvent* event) {
  TList* list = m_mdata->list.get();
  CJepPoint before = list->getScrollPosition();
  if (!list->handleKeyEvent(event)) return false;
  if (list->getFocusedIndex() != list->getPreviousFocusedIndex()) send(EV_FOCUS_MOVED, this, 0);
  if (event->getType() == TEvent::COMPONENT_EVENT && event->getComponentEventType() == TList::EV_PAGE_CHANGED) {
    event->setComponentEvent(this, EV_PAGE_CHANGED, 0);
    handleComponentEvent(event);
  }
  if (list->getScrollPosition().y != before.y) setMflag(TMenuData::MOVED, true);
  return true;
}

// The list picks the row for the number, and the area inside the list delegate's margin is
// repainted. A synthesized SELECT then opens the row's sub-menu or chooses it. NUMBER_CHOICE makes
// openSubMenu flush dirty areas first and is cleared by chooseLeaf.
bool TMenu::numberChoice(TEvent* event) {
  if (!m_mdata->list->handleKeyEvent(event)) return false;
  setMflag(TMenuData::NUMBER_CHOICE, true);
  TComponentUi* ui = getComponentUi();
  auto* listUi = ui ? dynamic_cast<TComponentUi*>(static_cast<IObject*>(
                          ui->getProperty(getLevel() <= 1 ? kRootListUi : kSubListUi)))
                    : nullptr;
  TRectangle inner = getBounds();
  inner.shrink(marginOf(listUi));
  repaint(inner);
  TEvent select;
  select.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SELECT, 0);
  return handleKeyEvent(&select);
}

// Behavior events come first. After that, only key presses are taken, and only while the menu is
// open; keys the switch does not use go to the list.
bool TMenu::handleKeyEvent(TEvent* event) {
  if (!event) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  if (!mflag(TMenuData::OPEN) || m_mdata->list.isNull()) return false;
  if (event->getType() != TEvent::KEY_EVENT || event->getKeyEventType() != TEvent::KEY_PRESSED) return false;
  TList* list = m_mdata->list.get();
  int key = event->getKeyValue();
  bool rootRight = mflag(TMenuData::ROOT_ALIGNMENT);
  switch (key) {
    // Clear pops only this window, not the chain.
    case JEP_KEY_CLEAR:
      setMflag(TMenuData::OPEN, false);
      if (TWindowStack* stack = getWindowStack()) stack->pop(nullptr, true);
      return true;
    case JEP_KEY_UP:
    case JEP_KEY_DOWN:
      if (list->isScrollable()) return keyUpDown(event);
      break;
    case JEP_KEY_LEFT:
      // Left closes any sub-menu, but closes the root only when left-key closing is on.
      if (getLevel() <= 1 && !mflag(TMenuData::LEFT_CLOSES_ROOT)) return false;
      setMflag(TMenuData::OPEN, false);
      if (TWindowStack* stack = getWindowStack()) stack->pop(nullptr, true);
      return true;
    case JEP_KEY_RIGHT: {
      TMenu* sub = subMenuAt(getFocusedItemIndex());
      TWindowStack* stack = getWindowStack();
      if (!sub || !stack) return false;
      // Unlike Select, Right pushes the sub-menu without the refresh marker or the dirty-area
      // handling.
      stack->push(sub, nullptr);
      return true;
    }
    case JEP_KEY_SELECT: {
      int focused = getFocusedItemIndex();
      if (!inRange(focused)) return false;
      if (TMenu* sub = subMenuAt(focused)) return openSubMenu(sub);
      return chooseLeaf(event);
    }
    case JEP_KEY_SOFT1:
    case JEP_KEY_SOFT2:
      // The closing soft key matches where giveSoftkeys puts Close: SOFT1 for a left-aligned root,
      // SOFT2 for a right-aligned one.
      if ((key == JEP_KEY_SOFT1) == !rootRight) {
        if (TWindowStack* stack = getWindowStack()) popChain(stack, false);
        return true;
      }
      break;
    default:
      if (key == JEP_KEY_POUND || key == JEP_KEY_STAR || (key >= JEP_KEY_NUM0 && key <= JEP_KEY_NUM9))
        return numberChoice(event);
      break;
  }
  return list->handleKeyEvent(event);
}

// ---- touches -----------------------------------------------------------------------------------------------------

bool TMenu::handleListenedTouchEvent(TEvent* event, TComponent* source) {
  TList* list = m_mdata->list.get();
  if (!event || !list) return false;
  int kind = event->getTouchEventType();
  // A move only marks the menu as moved; the list still handles the touch itself.
  if (kind == TEvent::TOUCH_MOVED) {
    setMflag(TMenuData::MOVED, true);
    return false;
  }
  if (kind != TEvent::TOUCH_UP || source != list || list->isTapSuppressed() || !list->isTapPending()) return false;
  list->releaseTouch();
  TMargin margin = marginOf(list->getComponentUi());
  TRectangle b = list->getBounds();
  // The row area lies between the delegate's top and bottom margins; for example, a list 200 high
  // with margins 10 and 10 gives rows from y 10, 180 high.
  TRectangle rows(0, margin.top, b.getWidth(), b.getHeight() - margin.top - margin.bottom);
  CJepPoint p = event->getPoint();
  CJepPoint scroll = list->getScrollPosition();
  // The point is shifted by the scroll offset before the test. The focused row's bounds are then
  // tested with the unshifted point.
  if (!rows.contains(CJepPoint(p.x - scroll.x, p.y - scroll.y))) return false;
  int focused = list->getFocusedIndex();
  TObjectVector* subs = m_mdata->subMenus.get();
  TComponent* row = list->getFocusedComponent();
  if (!subs || focused < 0 || focused >= subs->size() || !row || !row->getBounds().contains(p)) return false;
  if (TMenu* sub = subMenuAt(focused)) {
    if (TWindowStack* stack = getWindowStack()) stack->push(sub, nullptr);
    return true;
  }
  TWindowStack* stack = getWindowStack();
  if (!stack) return false;
  TObjectRef<TMenu> hold(this);
  // The content is referenced before popping. The chosen leaf is announced as JEP_EV_ACTION with
  // the content as source, not as EV_CHOSEN like the key path.
  TObjectRef<TComponent> content(list->getItemContent(focused));
  popChain(stack, true);
  send(JEP_EV_ACTION, content.get(), 0);
  return true;
}
