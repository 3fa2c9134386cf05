// The list: rows, selection, paging, number keys and touches.
#include "t_list.h"

#include <algorithm>
#include <vector>

#include "t_label.h"
#include "t_scroll_bar.h"
#include "t_window.h"
#include "t_window_stack.h"

namespace {

// The low 3 bits hold the selection type and bits 3 and 4 the item style; each other bit is one
// option, except the number-pending bit, which marks a multi-digit number still being typed.
enum : uint32_t {
  kSelectionType = 7u,
  kStyleShift = 3,
  kItemStyle = 3u << kStyleShift,
  kMarkerRight = 1u << 5,
  kFixedRows = 1u << 6,
  kLeftRightPaging = 1u << 7,
  kNumberKeys = 1u << 8,
  kMultiDigit = 1u << 9,
  kFocusOnly = 1u << 10,
  kMarkerImages = 1u << 11,
  kItemTicker = 1u << 12,
  kPageMode = 1u << 13,
  kFocusBar = 1u << 16,
  kNumberPending = 1u << 17,
};

const char kEssence[] = "listItem.essence";
const char kShowsFocusBar[] = "list.showsFocusBar";

// A row counts as usable for the focus only when it is visible, focusable and enabled, all three.
bool usable(TComponent* c) { return c && c->isVisible() && c->isFocusable() && c->isEnabled(); }

// Labels and image labels exactly, not their subclasses (a button is no text row).
bool isPlainLabel(TComponent* c) {
  return c && (c->getClass() == TLabel::staticClass() || c->getClass() == TImageLabel::staticClass());
}

// Only rows the list built from a text carry this property with the value "string", so content
// that the caller gives is left out unless it sets the property itself.
bool isTextItem(TComponent* c) {
  TString essence;
  return c && c->getTextProperty(kEssence, essence) && essence == TString("string");
}

// On, the label gets scroll mode 2 with the ellipsis off; off, it gets mode 4 with the ellipsis
// back on.
void setTicker(TLabel* label, bool on) {
  label->setScrollMode(on ? 2 : 4);
  label->setEllipsisEnabled(!on);
}

// Counts decimal digits, e.g. 0 and 9 give 1, 10 gives 2 and 123 gives 3; any negative number
// gives 1.
int digitsOf(int n) {
  int d = 1;
  while (n >= 10) {
    n /= 10;
    ++d;
  }
  return d;
}

// At least one of the two must be non-null: a null first component gives the second's bounds
// alone.
TRectangle unionOf(TComponent* a, TComponent* b) {
  TRectangle r = a ? a->getBounds() : b->getBounds();
  if (a && b) r.unionWith(b->getBounds());
  return r;
}

}  // namespace

JEP_IMPLEMENT_CLASS(TListItemInfo, TRootClass)

struct TListData {
  // One info per row, kept at the same index as its row among the children; every insertion and
  // removal keeps the two in step.
  std::vector<TObjectRef<TListItemInfo>> infos;
  // Has a meaning only in single selection; it stays 0 while the list is empty.
  int selectedIndex = 0;
  TObjectRef<TTimer> numberTimer;
  int pendingNumber = 0;
  // Six rows to a page by default; the setter never lets it fall below 1, so the page arithmetic
  // never divides by zero.
  int itemsPerPage = 6;
  uint32_t flags = TList::SELECT_NONE | kNumberKeys | kPageMode;
  int firstDrawn = 0;
  int lastDrawn = 0;
  bool itemCache = false;
  // Follows the touch handler whether or not the item cache is on: off while a touch presses a row.
  bool drawingFromCache = true;
};

JEP_IMPLEMENT_INSTANCE_CLASS(TList, TScrollPane)

TList::TList() : m_ldata(new TListData()) {
  // The number timer calls back into the list, and onTimer tells its firing apart by the parameter
  // it was armed with.
  m_ldata->numberTimer = new TTimer(false);
  if (!m_ldata->numberTimer.isNull()) m_ldata->numberTimer->setRunnable(this);
  setTraversable(true);
  setLayoutDirection(2);
  setVolumeKeyScrolling(true);
  setTouchFallback(false);
}

TList::~TList() {
  // The timer may outlive the list while its own firing holds it.
  if (!m_ldata->numberTimer.isNull()) {
    // The timer is stopped and loses its runnable before the record goes, so a firing that still
    // holds the timer finds nothing to call.
    m_ldata->numberTimer->resetTimer();
    m_ldata->numberTimer->setRunnable(nullptr);
  }
  delete m_ldata;
  m_ldata = nullptr;
}

bool TList::brokerFunction(TString name, void* arg1, void* arg2, void* result) {
  return TScrollPane::brokerFunction(name, arg1, arg2, result);
}

// ---- options -----------------------------------------------------------------------------------------------------

bool TList::flag(uint32_t bit) const { return (m_ldata->flags & bit) != 0; }
void TList::setFlag(uint32_t bit, bool on) { m_ldata->flags = on ? (m_ldata->flags | bit) : (m_ldata->flags & ~bit); }

int TList::getSelectionType() { return static_cast<int>(m_ldata->flags & kSelectionType); }
// The type is masked to 3 bits and an unchanged type returns early. Switching to single or
// multiple selection forces the number item style.
void TList::setSelectionType(int type) {
  if (type == getSelectionType()) return;
  m_ldata->flags = (m_ldata->flags & ~kSelectionType) | (static_cast<uint32_t>(type) & kSelectionType);
  setLayoutNeeded(true);
  if (type == SELECT_MULTIPLE || type == SELECT_SINGLE) setItemStyle(STYLE_NUMBER);
}

int TList::getItemStyle() { return static_cast<int>((m_ldata->flags & kItemStyle) >> kStyleShift); }
// Only a change into or out of the thumbnail style touches the rows: plain label contents then
// wrap in thumbnail style and stay single-line in any other, and each is marked for layout.
void TList::setItemStyle(int style) {
  int old = getItemStyle();
  style &= 3;
  if (style == old) return;
  m_ldata->flags = (m_ldata->flags & ~kItemStyle) | (static_cast<uint32_t>(style) << kStyleShift);
  setLayoutNeeded(true);
  if (old != STYLE_THUMBNAIL && style != STYLE_THUMBNAIL) return;
  for (int i = 0, n = getComponentCount(); i < n; ++i) {
    TComponent* c = getItemContent(i);
    if (!isPlainLabel(c)) continue;
    static_cast<TLabel*>(c)->setMultiline(style == STYLE_THUMBNAIL);
    c->setLayoutNeeded(true);
  }
}

bool TList::isMarkerOnRight() { return flag(kMarkerRight); }
void TList::setMarkerOnRight(bool on) {
  setFlag(kMarkerRight, on);
  setLayoutNeeded(true);
}
bool TList::isFixedRows() { return flag(kFixedRows); }
void TList::setFixedRows(bool on) { setFlag(kFixedRows, on); }
bool TList::isLeftRightPaging() { return flag(kLeftRightPaging); }
void TList::setLeftRightPaging(bool on) { setFlag(kLeftRightPaging, on); }
bool TList::isNumberKeySelection() { return flag(kNumberKeys); }
void TList::setNumberKeySelection(bool on) { setFlag(kNumberKeys, on); }
bool TList::isMultiDigitNumber() { return flag(kMultiDigit); }
void TList::setMultiDigitNumber(bool on) { setFlag(kMultiDigit, on); }
bool TList::isNumberKeyFocusOnly() { return flag(kFocusOnly); }
void TList::setNumberKeyFocusOnly(bool on) { setFlag(kFocusOnly, on); }
bool TList::isMarkerImagesUsed() { return flag(kMarkerImages); }
void TList::setMarkerImagesUsed(bool on) { setFlag(kMarkerImages, on); }
bool TList::isPageMode() { return flag(kPageMode); }
void TList::setPageMode(bool on) { setFlag(kPageMode, on); }
bool TList::isFocusBarShown() { return flag(kFocusBar); }
void TList::setFocusBarShown(bool shown) { setFlag(kFocusBar, shown); }
int TList::getItemsPerPage() { return m_ldata->itemsPerPage; }
// Clamped to 1, e.g. 0 or -3 become 1.
void TList::setItemsPerPage(int count) { m_ldata->itemsPerPage = count < 1 ? 1 : count; }

bool TList::isItemTicker() { return flag(kItemTicker); }
// Only rows built from a text are switched. The flag is set afterwards, and rows built later read
// it in buildItem.
void TList::setItemTicker(bool on) {
  if (on == isItemTicker()) return;
  for (int i = 0, n = getComponentCount(); i < n; ++i) {
    TComponent* c = getItemContent(i);
    if (isTextItem(c) && dynamic_cast<TLabel*>(c)) setTicker(static_cast<TLabel*>(c), on);
  }
  setFlag(kItemTicker, on);
}

// ---- items -------------------------------------------------------------------------------------------------------

bool TList::inRange(int index) { return index >= 0 && index < getComponentCount(); }

TListItemInfo* TList::info(int index) {
  if (index < 0 || index >= static_cast<int>(m_ldata->infos.size())) return nullptr;
  return m_ldata->infos[index].get();
}

// Each row is a container whose child 0 is the marker image label and child 1 the content;
// anything else gives null.
TComponent* TList::getItemContent(int index) {
  TComponent* item = inRange(index) ? getComponent(index) : nullptr;
  auto* row = dynamic_cast<TContainer*>(item);
  return row && row->getComponentCount() > 1 ? row->getComponent(1) : nullptr;
}

// The viewport height is the list's height less the top and bottom content margins, e.g. 320 - 10
// - 10 = 300.
int TList::viewportHeight() {
  TMargin m = getContentMargin();
  return getBounds().getHeight() - m.top - m.bottom;
}

// Builds the info, the row, the marker and the content, making a label when no content is given.
// Any failed allocation returns false before the list changes; a negative tag leaves the tags
// unset.
bool TList::buildItem(int index, bool append, TComponent* content, const TString& text, int id, int tag,
                      bool enabled) {
  TObjectRef<TListItemInfo> itemInfo(new TListItemInfo(id));
  TObjectRef<TContainer> row(new TContainer());
  TObjectRef<TImageLabel> marker(new TImageLabel());
  TObjectRef<TComponent> shown(content);
  if (!content) {
    auto* label = new TLabel(text);
    shown = label;
    if (!shown.isNull()) {
      label->putText(kEssence, TString("string"));
      setTicker(label, isItemTicker());
    }
  }
  if (itemInfo.isNull() || row.isNull() || marker.isNull() || shown.isNull()) return false;
  row->setTouchFallback(true);
  row->setEnabled(enabled);
  row->setFocusable(enabled);
  if (tag >= 0) row->setTag(tag);
  marker->setFocusable(false);
  // 9 is left (1) plus top (8) in the label alignment bits.
  marker->setAlignment(9);
  row->add(marker.get());
  // The same rule as setItemStyle: plain labels wrap only in the thumbnail style.
  if (isPlainLabel(shown.get())) static_cast<TLabel*>(shown.get())->setMultiline(getItemStyle() == STYLE_THUMBNAIL);
  shown->setEnabled(enabled);
  shown->setFocusable(enabled);
  if (tag >= 0) shown->setTag(tag);
  row->add(shown.get());
  // The info goes in first, so that it sits beside its row when the container reports the new child.
  auto& infos = m_ldata->infos;
  int at = append ? static_cast<int>(infos.size()) : index;
  infos.insert(infos.begin() + at, itemInfo);
  // When the container refuses the row, the info is taken out again so the infos stay in step with
  // the rows.
  bool taken = append ? TContainer::add(row.get()) >= 0 : TContainer::insert(index, row.get());
  if (!taken) {
    infos.erase(infos.begin() + at);
    return false;
  }
  setVisibleRangeDirty(true);
  setLayoutNeeded(true);
  return true;
}

bool TList::addItem(const TString& text, int id, int tag, bool enabled) {
  return buildItem(0, true, nullptr, text, id, tag, enabled);
}
bool TList::addItem(TComponent* content, int id, int tag, bool enabled) {
  return content && buildItem(0, true, content, TString(), id, tag, enabled);
}

bool TList::insertItem(int index, const TString& text, int id, int tag, bool enabled) {
  int n = getComponentCount();
  // An empty list takes index 0 through the append path.
  if (n == 0 && index == 0) return addItem(text, id, tag, enabled);
  if (index < 0 || index > n || !buildItem(index, false, nullptr, text, id, tag, enabled)) return false;
  // The selection follows its row, e.g. selected 3 and an insert at 2 gives 4. An insert at the
  // selected index itself leaves the selection on the new row.
  if (getSelectionType() == SELECT_SINGLE && m_ldata->selectedIndex > index) ++m_ldata->selectedIndex;
  return true;
}

bool TList::insertItem(int index, TComponent* content, int id, int tag, bool enabled) {
  int n = getComponentCount();
  if (!content) return false;
  if (n == 0 && index == 0) return addItem(content, id, tag, enabled);
  if (index < 0 || index > n || !buildItem(index, false, content, TString(), id, tag, enabled)) return false;
  if (getSelectionType() == SELECT_SINGLE && m_ldata->selectedIndex > index) ++m_ldata->selectedIndex;
  return true;
}

// The old content is held by a reference while it is swapped out. A new label takes over the old
// content's tag, while content given by the caller keeps its own.
bool TList::replaceItem(int index, TComponent* content, const TString& text, int id, bool enabled) {
  if (getComponentCount() == 0 || !inRange(index)) return false;
  auto* row = dynamic_cast<TContainer*>(getComponent(index));
  TObjectRef<TComponent> old(getItemContent(index));
  if (!row || old.isNull()) return false;
  bool wasEnabled = old->isFocusable();
  TObjectRef<TComponent> next(content);
  if (!content) {
    next = new TLabel(text);
    if (next.isNull()) return false;
    next->setTag(old->getTag());
  }
  next->setEnabled(enabled);
  next->setFocusable(enabled);
  info(index)->itemId = id;
  // Before a focused row is disabled, the focus moves to the next focusable row downward, when
  // there is one other than this row.
  if (wasEnabled && !enabled && old->isFocused()) {
    int found = -1;
    if (findNextFocusable(JEP_KEY_DOWN, found) && found != index) setFocusedIndex(found);
  }
  row->removeAt(1);
  row->insert(1, next.get());
  // The row's own enabled and focusable state changes only when it differs, and a focused row that
  // gets disabled is told to lose the focus.
  if (wasEnabled != enabled) {
    row->setEnabled(enabled);
    row->setFocusable(enabled);
    if (row->isFocused()) row->setFocused(enabled, nullptr);
  }
  setLayoutNeeded(true);
  return true;
}

bool TList::setItem(int index, const TString& text, int id, bool enabled) {
  return replaceItem(index, nullptr, text, id, enabled);
}
bool TList::setItem(int index, TComponent* content, int id, bool enabled) {
  return content && replaceItem(index, content, TString(), id, enabled);
}

// The info goes first and is put back if the container refuses the removal. The row's bounds are
// read before it goes, for the scroll correction.
bool TList::removeAt(int index) {
  int n = getComponentCount();
  if (n == 0 || !inRange(index)) return false;
  auto& infos = m_ldata->infos;
  TObjectRef<TListItemInfo> removed;
  if (index < static_cast<int>(infos.size())) {
    removed = infos[index];
    infos.erase(infos.begin() + index);
  }
  TRectangle gone = getComponent(index)->getBounds();
  if (!TContainer::removeAt(index)) {
    if (!removed.isNull()) infos.insert(infos.begin() + index, removed);
    return false;
  }
  // The list's last row is gone: the selection is back at 0, the visible range is empty (0 to -1)
  // and the scroll is at the top.
  if (n == 1) {
    m_ldata->selectedIndex = 0;
    setVisibleRange(0, -1);
    setScrollPosition(CJepPoint(0, 0));
    setLayoutNeeded(true);
    return true;
  }
  int& sel = m_ldata->selectedIndex;
  // Removing the selected last row moves the selection to 0. A later selected row moves up, e.g.
  // selected 4 and removing 2 gives 3. Removing a selected row that is not the last leaves the
  // selection on the row that takes its place.
  if (getSelectionType() == SELECT_SINGLE) {
    if (sel == index && index == n - 1) sel = 0;
    else if (sel > index) --sel;
  }
  if (isScrollable()) {
    int first = 0, last = -1;
    getVisibleRange(first, last);
    CJepPoint pos = getScrollPosition();
    if (index < first) {
      // A removed row above the screen pulls the content up by its height, never below 0, e.g.
      // scroll 120 and a 40-pixel row give 80.
      setScrollPosition(CJepPoint(0, std::max(0, pos.y - gone.getHeight())));
    } else if (index <= last) {
      // What is left from the first visible row on (the removed row already gone): too little to fill the
      // viewport pulls the content down to end at the viewport's bottom.
      int64_t rest = 0;
      for (int i = first, count = getComponentCount(); i < count; ++i) rest += getComponent(i)->getBounds().getHeight();
      int view = viewportHeight();
      // E.g. children 500 high and a viewport of 300 scroll to 200; content shorter than the
      // viewport scrolls to 0.
      if (rest < view) setScrollPosition(CJepPoint(0, std::max(0, getChildrenBounds().getHeight() - view)));
    }
  }
  setVisibleRangeDirty(true);
  setLayoutNeeded(true);
  return true;
}

// An empty list returns false and changes nothing; otherwise the rows, infos, scrolling, scroll
// bar value and selection all go back to their start.
bool TList::removeAll() {
  if (getComponentCount() == 0) return false;
  m_ldata->infos.clear();
  TContainer::removeAll();
  setScrollable(false);
  setVisibleRange(0, -1);
  setScrollPosition(CJepPoint(0, 0));
  if (TScrollBar* bar = getScrollBar()) bar->setValue(0);
  m_ldata->selectedIndex = 0;
  setLayoutNeeded(true);
  return true;
}

// Reads the row's focused component, not child 1; only a plain label gives a text, anything else
// gives "".
TString TList::getItemText(int index) {
  auto* row = inRange(index) ? dynamic_cast<TContainer*>(getComponent(index)) : nullptr;
  TComponent* c = row ? row->getFocusedComponent() : nullptr;
  return isPlainLabel(c) ? static_cast<TLabel*>(c)->getText() : TString();
}

void TList::setItemText(int index, const TString& text) {
  auto* row = inRange(index) ? dynamic_cast<TContainer*>(getComponent(index)) : nullptr;
  TComponent* c = row ? row->getFocusedComponent() : nullptr;
  if (isPlainLabel(c)) static_cast<TLabel*>(c)->setText(text);
}

// The marker flag and value are stored even without an image; only a given image replaces the one
// the marker row shows.
void TList::setItemMarkerImage(int index, int value, TImage* image) {
  TListItemInfo* i = inRange(index) ? info(index) : nullptr;
  if (!i) return;
  i->flags |= TListItemInfo::MARKER_IMAGE;
  i->markerValue = value;
  if (!image) return;
  i->markerImage = image;
  setItemImage(index, image);
}

void TList::setItemImage(int index, TImage* image) {
  auto* row = inRange(index) ? dynamic_cast<TContainer*>(getComponent(index)) : nullptr;
  TComponent* marker = row && row->getComponentCount() > 0 ? row->getComponent(0) : nullptr;
  // Only a marker of exactly the image label class takes the image, as its focused look and
  // unstretched.
  if (marker && marker->getClass() == TImageLabel::staticClass())
    static_cast<TImageLabel*>(marker)->setImage(image, true, false);
}

bool TList::hasItemMarkerImage(int index) {
  TListItemInfo* i = inRange(index) ? info(index) : nullptr;
  return i && (i->flags & TListItemInfo::MARKER_IMAGE);
}
TImage* TList::getItemMarkerImage(int index) {
  TListItemInfo* i = inRange(index) ? info(index) : nullptr;
  return i ? i->markerImage.get() : nullptr;
}
int TList::getItemMarkerValue(int index) {
  TListItemInfo* i = inRange(index) ? info(index) : nullptr;
  return i ? i->markerValue : 0;
}
int TList::getItemId(int index) {
  TListItemInfo* i = inRange(index) ? info(index) : nullptr;
  return i ? i->itemId : 0;
}
bool TList::setItemId(int index, int id) {
  TListItemInfo* i = inRange(index) ? info(index) : nullptr;
  if (!i) return false;
  i->itemId = id;
  return true;
}

// ---- selection ---------------------------------------------------------------------------------------------------

bool TList::isItemSelected(int index) {
  if (!inRange(index)) return false;
  if (getSelectionType() == SELECT_SINGLE) return index == m_ldata->selectedIndex;
  if (getSelectionType() == SELECT_MULTIPLE) return (info(index)->flags & TListItemInfo::SELECTED) != 0;
  return false;
}

int TList::getSelectedIndex() {
  return getSelectionType() == SELECT_SINGLE && getComponentCount() > 0 ? m_ldata->selectedIndex : -1;
}

// Gives -1 unless the selection is multiple, or for a bad range; -1 and -1 mean the whole list. A
// negative from becomes 0, and a negative or too large to becomes the last row. E.g. with 10 rows,
// 2 and 20 search rows 2 to 9. With an output array the search stops once capacity indices are
// stored; without one, every selected row is counted.
int TList::getSelectedIndices(int* out, int capacity, int from, int to) {
  if (getSelectionType() != SELECT_MULTIPLE) return -1;
  int n = getComponentCount();
  if (n == 0) return 0;
  if (!(from == -1 && to == -1)) {
    if (from > to || from > n - 1 || to < 0) return -1;
  }
  from = std::max(from, 0);
  to = to < 0 || to > n - 1 ? n - 1 : to;
  int found = 0;
  for (int i = from; i <= to; ++i) {
    if (!(info(i)->flags & TListItemInfo::SELECTED)) continue;
    if (out) {
      if (found >= capacity) break;
      out[found] = i;
    }
    ++found;
  }
  return found;
}

int TList::getSelectedCount(int from, int to) { return getSelectedIndices(nullptr, 0, from, to); }

// In multiple selection the row's bit is set or cleared. Single selection only moves to a row:
// passing false there changes nothing.
void TList::setItemSelected(int index, bool selected) {
  if (!inRange(index)) return;
  if (getSelectionType() == SELECT_MULTIPLE) {
    TListItemInfo* i = info(index);
    i->flags = selected ? (i->flags | TListItemInfo::SELECTED) : (i->flags & ~TListItemInfo::SELECTED);
  } else if (getSelectionType() == SELECT_SINGLE && selected) {
    m_ldata->selectedIndex = index;
  }
}

void TList::selectItem(int index) { setItemSelected(index, true); }

// ---- range, paging and focus -------------------------------------------------------------------------------------

bool TList::computeVisibleRange(int anchor, int mode) {
  // Fixed rows always give the first page, and only while the range is dirty. Otherwise a
  // viewport-high window starts at the anchor's top (mode 0) or ends at its bottom, and rows are
  // taken away from the anchor until one misses it. A row with unset bounds leaves the range as it
  // was. E.g. rows 50 high, view 120, anchor 2 in mode 0: the window 100 to 220 takes rows 2, 3
  // and 4.
  if (!isAutoScroll()) return false;
  int n = getComponentCount();
  if (isFixedRows()) {
    if (!isVisibleRangeDirty()) return false;
    return setVisibleRange(0, std::min(n, getItemsPerPage()) - 1);
  }
  if (anchor < 0 || anchor >= n) return false;
  TComponent* a = getComponent(anchor);
  if (a->isBoundsUnset()) return false;
  TRectangle ab = a->getBounds();
  int view = viewportHeight();
  bool alignEnd = mode != 0;
  TRectangle window(ab.getX(), alignEnd ? ab.getY() + ab.getHeight() - view : ab.getY(), ab.getWidth(), view);
  int first = anchor, last = anchor;
  int step = alignEnd ? -1 : 1;
  for (int j = anchor; j >= 0 && j < n; j += step) {
    TComponent* c = getComponent(j);
    if (c->isBoundsUnset()) return false;
    TRectangle overlap;
    if (!overlap.intersection(c->getBounds(), window)) break;
    (alignEnd ? first : last) = j;
  }
  return setVisibleRange(first, last);
}

// The scroll moves to the index's page times the bar's extent. The last page's first and last rows
// put the thumb at the track's end instead. E.g. extent 100, view 300 and maximum 1000 give a
// thumb of 30 and a value of (300 - 30) * 1000 / 300 = 900. A maximum of 0 leaves the bar and the
// repaint out.
void TList::scrollToPageOf(int index) {
  int n = getComponentCount();
  TScrollBar* bar = getScrollBar();
  if (!isAutoScroll() || !isFixedRows() || index < 0 || index >= n || !bar) return;
  int ipp = getItemsPerPage();
  int page = index / ipp;
  int extent = bar->getExtent();
  setScrollPosition(CJepPoint(0, page * extent));
  int view = viewportHeight();
  int maximum = bar->getMaximum();
  if (maximum == 0) return;
  int lastRows = n % ipp == 0 ? ipp : n % ipp;
  int value = page * extent;
  if ((index == n - 1 || index == n - lastRows) && view > 0) {
    // The thumb at the end of the track.
    int64_t thumb = static_cast<int64_t>(extent) * view / maximum;
    value = static_cast<int>((view - thumb) * maximum / view);
  }
  bar->setValue(value);
  repaint();
}

void TList::showPage(int start, int end, int scrollIndex) {
  setVisibleRange(start, end);
  scrollToPageOf(scrollIndex);
}

// An index outside the rows is ignored. Rows already on screen only repaint the old and new focus.
// Fixed rows show the index's page, e.g. 6 to a page and index 13 give the page from 12. Free rows
// put the row's top at the viewport's top when moving up, and its bottom at the bar extent's end
// when moving down.
void TList::setFocusedIndex(int index) {
  int n = getComponentCount();
  if (index < 0 || index > n - 1) return;
  if (isVisibleRangeDirty() || !isScrollable()) {
    TContainer::setFocusedIndex(index);
    return;
  }
  int first = 0, last = -1;
  getVisibleRange(first, last);
  TComponent* item = getComponent(index);
  if (index >= first && index <= last) {
    repaint(unionOf(getFocusedComponent(), item));
    TContainer::setFocusedIndex(index);
    return;
  }
  if (isFixedRows()) {
    int ipp = getItemsPerPage();
    int start = index - index % ipp;
    showPage(start, std::min(start + ipp - 1, n - 1), start);
  } else {
    TMargin m = getContentMargin();
    TRectangle b = item->getBounds();
    int y;
    if (index < getFocusedIndex()) {
      computeVisibleRange(index, 0);
      y = b.getY() - m.top;
    } else {
      computeVisibleRange(index, 1);
      TScrollBar* bar = getScrollBar();
      y = b.getY() + b.getHeight() - (bar ? bar->getExtent() : 0) - m.top;
    }
    setScrollPosition(CJepPoint(0, y));
    if (TScrollBar* bar = getScrollBar()) bar->setValue(y);
    repaint();
  }
  TContainer::setFocusedIndex(index);
}

// Takes the child's own index, or else the row whose focused component it is; a child found in
// neither way is ignored while the list scrolls.
void TList::setFocusedComponent(TComponent* child) {
  if (!isScrollable()) {
    TContainer::setFocusedComponent(child);
    return;
  }
  int index = getComponentIndex(child);
  for (int i = 0, n = getComponentCount(); index < 0 && i < n; ++i) {
    auto* row = dynamic_cast<TContainer*>(getComponent(i));
    if (row && row->getFocusedComponent() == child) index = i;
  }
  if (index >= 0) setFocusedIndex(index);
}

// A row past the bottom edge is scrolled to the end with the range counted upward from it; a row
// above the top edge is scrolled to the start with the range counted downward.
void TList::bringIntoView(int index) {
  TComponent* c = inRange(index) ? getComponent(index) : nullptr;
  if (!c) return;
  TRectangle b = c->getBounds();
  TMargin m = getContentMargin();
  int y = getScrollPosition().y;
  if (b.getY() + b.getHeight() > y + getBounds().getHeight() - m.bottom) {
    scrollToComponent(index, false);
    computeVisibleRange(index, 1);
  } else if (b.getY() < y + m.top) {
    scrollToComponent(index, true);
    computeVisibleRange(index, 0);
  }
}

void TList::setFocused(bool focused, const TEvent* cause) {
  TContainer::setFocused(focused, cause);
  int cur = getFocusedIndex();
  // On gaining the focus, the focused row is brought fully into the viewport the same way
  // bringIntoView does.
  if (!focused || cur < 0 || !isScrollable()) return;
  TRectangle b = getComponent(cur)->getBounds();
  TMargin m = getContentMargin();
  int y = getScrollPosition().y;
  if (b.getY() < y + m.top) {
    scrollToComponent(cur, true);
    computeVisibleRange(cur, 0);
  } else if (b.getY() + b.getHeight() > y + getBounds().getHeight() - m.bottom) {
    scrollToComponent(cur, false);
    computeVisibleRange(cur, 1);
  }
}

// Only the part of the two rows inside the viewport, taken at the current vertical scroll, is
// repainted.
void TList::focusMoveRepaint(TComponent* old, TComponent* now) {
  if (!old && !now) return;
  TRectangle r = unionOf(old, now);
  TRectangle view(0, getScrollPosition().y, getBounds().getWidth(), getBounds().getHeight());
  TRectangle clipped;
  if (clipped.intersection(r, view)) repaint(clipped);
}

void TList::flushRepaint(bool first) {
  TWindow* w = getWindow();
  if (TWindowStack* stack = w ? w->getWindowStack() : nullptr) stack->repaintDirty(first);
}

// ---- keys --------------------------------------------------------------------------------------------------------

bool TList::handleKeyEvent(TEvent* event) {
  // Keys are ignored while a touch is active. Behaviour handlers go first. Without a selection the
  // focused row gets the key first, except a select key the list handles itself, and a select
  // press the row takes still fires the selection. Only presses and repeats reach the navigation
  // below.
  if (!event || isTouchActive()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  bool isKey = event->getType() == TEvent::KEY_EVENT;
  int key = isKey ? event->getKeyValue() : 0;
  int kind = isKey ? event->getKeyEventType() : -1;
  bool selectKey = isKey && key == JEP_KEY_SELECT;
  bool selectPress = selectKey && kind == TEvent::KEY_PRESSED;
  // A key press is key navigation: the focus bar shows again, whatever mode the last touch left.
  if (kind == TEvent::KEY_PRESSED) setFocusBarShown(true);
  TObjectRef<TComponent> focused(getFocusedComponent());
  if (getSelectionType() == SELECT_NONE && !(selectKey && isSelectHandled())) {
    if (focused.isNull()) return TComponent::handleKeyEvent(event);
    if (usable(focused.get()) && focused->handleKeyEvent(event)) {
      if (selectPress) fireSelection();
      return true;
    }
  }
  if (focused.isNull() || !isKey) return false;
  if (kind != TEvent::KEY_PRESSED && kind != TEvent::KEY_REPEATED) return TScrollPane::handleKeyEvent(event);
  switch (key) {
    case JEP_KEY_UP:
    case JEP_KEY_DOWN:
      return keyUpDown(event, key);
    case JEP_KEY_LEFT:
    case JEP_KEY_RIGHT:
      // Left and right are not taken unless left-right paging is on.
      return isLeftRightPaging() && keyLeftRight(key);
    case JEP_KEY_SELECT:
      // A repeated select key is not taken.
      return kind == TEvent::KEY_PRESSED && selectAction(event);
    case JEP_KEY_VOLUME_UP:
    case JEP_KEY_VOLUME_DOWN:
      return isVolumeKeyScrolling() && keyVolume(key == JEP_KEY_VOLUME_UP);
    default:
      if (key == JEP_KEY_POUND || key == JEP_KEY_STAR || (key >= JEP_KEY_NUM0 && key <= JEP_KEY_NUM9))
        return numberKey(event, key, kind);
      return TScrollPane::handleKeyEvent(event);
  }
}

// Free rows: a wrap to the other end is refused when the list is not traversable, and the row is
// scrolled into view before the container moves the focus. Fixed rows page on a wrap or on leaving
// the page. E.g. 14 rows, 6 to a page, down from 5 shows 6 to 11, and down from 11 shows 12 to 13.
bool TList::keyUpDown(TEvent* event, int key) {
  int n = getComponentCount();
  int cur = getFocusedIndex();
  int ipp = getItemsPerPage();
  bool up = key == JEP_KEY_UP;
  if (!isFixedRows()) {
    int next = -1;
    if (!findNextFocusable(key, next) || next == cur) return false;
    if (((up && next > cur) || (!up && next < cur)) && !isTraversable()) return false;
    bringIntoView(next);
    return TContainer::handleKeyEvent(event);
  }
  if (n <= 1 || cur == -1) return false;
  int first = 0, last = -1;
  getVisibleRange(first, last);
  int next = -1;
  if (!findNextFocusable(key, next)) return false;
  int lastPageStart = ((n - 1) / ipp) * ipp;
  bool paged = true;
  if (up && next > cur && last < n - 1) {
    showPage(lastPageStart, n - 1, lastPageStart);
  } else if (up && next < first) {
    showPage(first - ipp, next, first - ipp);
  } else if (!up && next < cur && first > 0) {
    showPage(0, ipp - 1, 0);
  } else if (!up && next > last) {
    showPage(first + ipp, next >= lastPageStart ? n - 1 : last + ipp, first + ipp);
  } else {
    paged = false;
  }
  TComponent* old = getFocusedComponent();
  setFocusedIndex(next);
  if (paged)
    fireEvent(EV_PAGE_CHANGED, 0);
  else
    focusMoveRepaint(old, getFocusedComponent());
  return true;
}

// Fixed rows keep the focus's place on the page: with 14 rows and 6 to a page, left from row 4
// wraps to 12 + min(4, 1) = 13, and right from 10 lands on 11 + min(4, 1) + 1 = 13. Free rows work
// out the screen before or after the current one, fill it from the list's end when it reaches an
// end, and keep the same offset within it.
bool TList::keyLeftRight(int key) {
  int n = getComponentCount();
  int cur = getFocusedIndex();
  int ipp = getItemsPerPage();
  int first = 0, last = -1;
  bool left = key == JEP_KEY_LEFT;
  auto focusable = [&](int i) { return i >= 0 && i < n && usable(getComponent(i)); };
  int found = -1;
  if (isFixedRows()) {
    // Fixed rows need more than one page to move sideways.
    if (n < 1 || n <= ipp) return false;
    getVisibleRange(first, last);
    int row = cur % ipp;
    int lastPageStart = ((n - 1) / ipp) * ipp;
    int lastRows = n - lastPageStart;
    int target;
    if (left) {
      if (!isTraversable() && first == 0) return false;
      if (first == 0) target = lastPageStart + std::min(row, lastRows - 1);
      else target = cur - ipp;
    } else {
      if (!isTraversable() && last == n - 1) return false;
      if (last == n - 1) target = row;
      else if (last + ipp > n - 1) target = last + std::min(row, lastRows - 1) + 1;
      else target = cur + ipp;
    }
    target = std::max(0, std::min(target, n - 1));
    // The search stays on the new page first, then goes on toward the list's end it faces.
    int pageStart = target - target % ipp;
    int pageEnd = std::min(pageStart + ipp - 1, n - 1);
    if (left) {
      for (int i = target; i <= pageEnd && found < 0; ++i)
        if (focusable(i)) found = i;
      for (int i = target - 1; i >= 0 && found < 0; --i)
        if (focusable(i)) found = i;
    } else {
      for (int i = target; i >= pageStart && found < 0; --i)
        if (focusable(i)) found = i;
      for (int i = target + 1; i < n && found < 0; ++i)
        if (focusable(i)) found = i;
    }
    if (found < 0) return false;
    int start = found - found % ipp;
    showPage(start, std::min(start + ipp - 1, n - 1), start);
    setFocusedIndex(found);
    fireEvent(EV_PAGE_CHANGED, 0);
    return true;
  }
  if (!getVisibleRange(first, last)) return false;
  int nf = 0, nl = -1;
  if (left) {
    bool top = first == 0;
    if (top && !isTraversable()) return false;
    // A wrap at the top shows the screen ending at the last row; a screen that reaches row 0 is
    // recounted from row 0 so that it is full.
    computeVisibleRange(top ? n - 1 : first - 1, 1);
    getVisibleRange(nf, nl);
    if (nf == 0) {
      computeVisibleRange(0, 0);
      getVisibleRange(nf, nl);
    }
    // E.g. focus 7 on a screen from 5 is offset 2, so a new screen from 0 aims at row 2, capped at
    // its last row.
    int target = std::min(nf + (cur - first), nl);
    for (int i = target; i <= nl && found < 0; ++i)
      if (focusable(i)) found = i;
    for (int i = target - 1; i >= 0 && found < 0; --i) {
      if (i < nf) {
        // When the search passes above the screen, the screen is recounted to end at the row being
        // tried.
        computeVisibleRange(i, 1);
        getVisibleRange(nf, nl);
      }
      if (focusable(i)) found = i;
    }
  } else {
    bool bottom = last == n - 1;
    if (bottom && !isTraversable()) return false;
    computeVisibleRange(bottom ? 0 : last + 1, 0);
    getVisibleRange(nf, nl);
    if (nl == n - 1) {
      computeVisibleRange(n - 1, 1);
      getVisibleRange(nf, nl);
    }
    int target = std::min(nf + (cur - first), nl);
    if (target < 0) return false;
    for (int i = target; i >= nf && found < 0; --i)
      if (focusable(i)) found = i;
    for (int i = target + 1; i < n && found < 0; ++i) {
      if (i > nl) {
        computeVisibleRange(i, 0);
        getVisibleRange(nf, nl);
      }
      if (focusable(i)) found = i;
    }
  }
  if (found < 0) return false;
  // The new screen's last row is aligned as bringIntoView aligns a row below the view.
  if (isScrollable()) scrollToComponent(nl, false);
  setFocusedIndex(found);
  fireEvent(EV_PAGE_CHANGED, 0);
  return true;
}

// VOL_UP (up) and VOL_DOWN: the focus first goes to the screen's (or page's) edge row, then the screen or page
// before or after is shown.
bool TList::keyVolume(bool up) {
  int n = getComponentCount();
  int cur = getFocusedIndex();
  int ipp = getItemsPerPage();
  if (n <= 1) return false;
  int first = 0, last = -1;
  getVisibleRange(first, last);
  auto focusable = [&](int i) { return i >= 0 && i < n && usable(getComponent(i)); };
  // Toward the key's direction, and back inward from the screen's edge.
  const int step = up ? -1 : 1;
  TComponent* old = getFocusedComponent();
  // Fixed rows follow the next focusable row, wrapping to the other end's page only when there are
  // more rows than a page. Without a page change and with more than a page of rows, the focus
  // jumps instead to the page's edge row, stepping inward past unusable rows, and a focus already
  // there is not moved.
  if (isFixedRows()) {
    int next = -1;
    if (!findNextFocusable(up ? JEP_KEY_UP : JEP_KEY_DOWN, next)) return false;
    bool paged = true;
    bool wrapped = up ? first == 0 && next > cur : last == n - 1 && next < cur;
    if (wrapped && n > ipp) {
      int lastPageStart = ((n - 1) / ipp) * ipp;
      if (up)
        showPage(lastPageStart, n - 1, lastPageStart);
      else
        showPage(0, std::min(n, ipp) - 1, 0);
    } else if (up && next < first) {
      showPage(first - ipp, first - 1, first - ipp);
    } else if (!up && next > last) {
      int lastRows = n % ipp == 0 ? ipp : n % ipp;
      showPage(first + ipp, last + ipp > n - 1 ? last + lastRows : last + ipp, first + ipp);
    } else {
      paged = false;
      if (n > ipp) {
        next = up ? first : last;
        while (next >= 0 && next < n && !focusable(next)) next -= step;
        if (next < 0 || next >= n || next == cur) return false;
      }
    }
    setFocusedIndex(next);
    if (paged)
      fireEvent(EV_PAGE_CHANGED, 0);
    else
      focusMoveRepaint(old, getFocusedComponent());
    return true;
  }
  int beyond = cur + step;
  while (beyond >= 0 && beyond < n && !focusable(beyond)) beyond += step;
  // The focus is at the screen's edge when it is the edge row or when the next usable row in the
  // key's direction lies off the screen.
  bool atEdge = up ? cur == first || (beyond >= 0 && beyond < first) : cur == last || (beyond < n && beyond > last);
  if (atEdge) {
    bool atEnd = up ? first == 0 : last == n - 1;
    if (atEnd && !isTraversable()) return false;
    int nf = 0, nl = -1;
    int anchor = up ? (atEnd ? n - 1 : first - 1) : (atEnd ? 0 : last + 1);
    computeVisibleRange(anchor, up ? 1 : 0);
    getVisibleRange(nf, nl);
    if (up ? nf == 0 : nl == n - 1) {
      computeVisibleRange(up ? 0 : n - 1, up ? 0 : 1);
      getVisibleRange(nf, nl);
    }
    int next = -1;
    // The search starts at the new screen's row nearest the old one, so volume up focuses the
    // previous screen's lowest usable row.
    for (int i = up ? nl : nf; i >= 0 && i < n && next < 0; i += step) {
      if (up ? i < nf : i > nl) {
        computeVisibleRange(i, up ? 1 : 0);
        getVisibleRange(nf, nl);
      }
      if (focusable(i)) next = i;
    }
    if (next < 0) return false;
    if (isScrollable())
      scrollToComponent(up ? nf : nl, up);
    else
      repaint();
    setFocusedIndex(next);
    fireEvent(EV_PAGE_CHANGED, 0);
    return true;
  }
  if (!old) return false;
  int next = up ? first : last;
  while (next >= 0 && next < n && !focusable(next)) next -= step;
  if (next < 0 || next >= n || next == cur) return false;
  setFocusedIndex(next);
  repaint(unionOf(old, getFocusedComponent()));
  return true;
}

// Single selection moves the selection to the focused row, repainting both rows and raising the
// change event with the index; the selection fires even when unchanged. Multiple selection toggles
// the focused row's bit. Without a selection the key goes to the scroll pane.
bool TList::selectAction(TEvent* event) {
  int cur = getFocusedIndex();
  int type = getSelectionType();
  TComponent* focused = getFocusedComponent();
  if (type == SELECT_SINGLE) {
    if (!focused) return false;
    int& sel = m_ldata->selectedIndex;
    if (cur != sel) {
      TComponent* selected = inRange(sel) ? getComponent(sel) : nullptr;
      focusMoveRepaint(selected, focused);
      sel = cur;
      fireEvent(EV_SELECTION_CHANGED, cur);
    }
    fireSelection();
    return true;
  }
  if (type == SELECT_MULTIPLE) {
    if (!focused || !info(cur)) return false;
    info(cur)->flags ^= TListItemInfo::SELECTED;
    repaint(focused->getBounds());
    fireSelection();
    fireEvent(EV_SELECTION_CHANGED, cur);
    return true;
  }
  return TScrollPane::handleKeyEvent(event);
}

// Repeats are not taken. Marker keys pick the highest-indexed row whose marker value is that key's
// code. A single digit 1 to 9 picks rows 0 to 8, and 0 picks nothing.
bool TList::numberKey(TEvent* event, int key, int kind) {
  TComponent* focused = getFocusedComponent();
  if (kind == TEvent::KEY_REPEATED) return false;
  bool marker = key == JEP_KEY_POUND || key == JEP_KEY_STAR;
  if (!isNumberKeySelection() || (marker && !isMarkerImagesUsed()))
    return focused ? focused->handleKeyEvent(event) : false;
  if (marker) {
    for (int i = static_cast<int>(m_ldata->infos.size()) - 1; i >= 0; --i) {
      TListItemInfo* in = info(i);
      if ((in->flags & TListItemInfo::MARKER_IMAGE) && in->markerValue == key) return chooseItem(event, i);
    }
    return false;
  }
  int digit = key - JEP_KEY_NUM0;
  if (isMultiDigitNumber()) {
    TTimer* timer = m_ldata->numberTimer.get();
    if (timer) timer->resetTimer();
    bool pending = flag(kNumberPending);
    // A leading 0 starts no number; the timer restart above still counts each key as typing.
    if (digit == 0 && !pending) return false;
    // A held key cannot grow the number past the digits the row count has.
    if (!pending || digitsOf(m_ldata->pendingNumber) < digitsOf(getComponentCount()))
      m_ldata->pendingNumber = m_ldata->pendingNumber * 10 + digit;
    setFlag(kNumberPending, true);
    if (timer) {
      timer->setRunnable(this);
      // The timer is its own parameter, which onTimer checks to tell its firing apart.
      timer->setTimer(NUMBER_WAIT_MS, timer);
    }
    return true;
  }
  if (digit == 0) return false;
  int index = digit - 1;
  // A row with a marker image cannot be chosen by its number.
  if (isMarkerImagesUsed() && hasItemMarkerImage(index)) return false;
  return chooseItem(event, index);
}

// Brings the chosen row into view; true when that scrolled the list.
bool TList::scrollForChoice(int index, int cur) {
  // Fixed rows always show the chosen row's page and count as scrolled, raising the focused-child
  // and page events only when the page changes. Free rows scroll only when the row lies off the
  // screen in the direction of the move.
  if (!isScrollable() || index == cur) return false;
  if (isFixedRows()) {
    int first = 0, last = -1;
    getVisibleRange(first, last);
    int ipp = getItemsPerPage();
    int start = index - index % ipp;
    showPage(start, std::min(start + ipp - 1, getComponentCount() - 1), start);
    if (first != start) {
      fireEvent(JEP_EV_FOCUSED_CHILD_CHANGED, start);
      fireEvent(EV_PAGE_CHANGED, 0);
    }
    return true;
  }
  TRectangle b = getComponent(index)->getBounds();
  TMargin m = getContentMargin();
  int y = getScrollPosition().y;
  if (cur > index && b.getY() < y + m.top) {
    scrollToComponent(index, true);
    computeVisibleRange(index, 0);
    return true;
  }
  if (cur <= index && b.getY() + b.getHeight() > y + getBounds().getHeight() - m.bottom) {
    scrollToComponent(index, false);
    computeVisibleRange(index, 1);
    return true;
  }
  return false;
}

// Focuses the row a number or marker chose, bringing it into view; false when the row cannot take the focus.
bool TList::focusChosen(int index, TObjectRef<TComponent>& old, bool& scrolled) {
  if (index < 0 || index > getComponentCount() - 1) return false;
  TComponent* item = getComponent(index);
  if (!item || !item->isEnabled() || !item->isFocusable()) return false;
  // Old keeps the earlier focus alive for the caller's repaint.
  old = getFocusedComponent();
  scrolled = scrollForChoice(index, getFocusedIndex());
  setFocusedIndex(index);
  return true;
}

bool TList::chooseItem(TEvent* event, int index) {
  TObjectRef<TComponent> old;
  bool scrolled = false;
  if (!focusChosen(index, old, scrolled)) return false;
  int type = getSelectionType();
  // Focus-only number keys stop at the focus. Without a selection the repaint is flushed and the
  // event is rewritten into a select press for the focused row.
  if (isNumberKeyFocusOnly() || type == SELECT_NONE) {
    if (!scrolled) focusMoveRepaint(old.get(), getFocusedComponent());
    if (isNumberKeyFocusOnly()) return true;
    flushRepaint(false);
    event->setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SELECT, 0);
    return TContainer::handleKeyEvent(event);
  }
  if (type == SELECT_MULTIPLE) {
    // The old row is repainted before selectAction toggles and repaints the new one.
    if (!scrolled && !old.isNull()) repaint(old->getBounds());
    return selectAction(event);
  }
  if (type == SELECT_SINGLE) return selectAction(event);
  return TScrollPane::handleKeyEvent(event);
}

// The typed number n chooses row n - 1, e.g. 1 then 2 choose row 11. The pending state is cleared
// first, so the next digit starts a new number.
void TList::completeNumber() {
  if (!m_ldata->numberTimer.isNull()) m_ldata->numberTimer->resetTimer();
  bool pending = flag(kNumberPending);
  int index = m_ldata->pendingNumber - 1;
  setFlag(kNumberPending, false);
  m_ldata->pendingNumber = 0;
  if (!pending || (isMarkerImagesUsed() && hasItemMarkerImage(index))) return;
  TObjectRef<TComponent> old;
  bool scrolled = false;
  if (!focusChosen(index, old, scrolled)) return;
  int type = getSelectionType();
  if (isNumberKeyFocusOnly() || type == SELECT_NONE) {
    if (!scrolled) focusMoveRepaint(old.get(), getFocusedComponent());
    flushRepaint(isNumberKeyFocusOnly());
    if (isNumberKeyFocusOnly()) return;
    TEvent select;
    select.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SELECT, 0);
    TContainer::handleKeyEvent(&select);
  } else if (type == SELECT_MULTIPLE && !scrolled && !old.isNull()) {
    repaint(old->getBounds());
  }
}

// Only the number timer's firing completes the number; any other parameter goes on to the scroll
// pane.
void TList::onTimer(void* parameter) {
  TTimer* numbers = m_ldata->numberTimer.get();
  if (numbers && parameter == numbers) {
    TObject::DispatchScope hold(this);
    completeNumber();
    return;
  }
  TScrollPane::onTimer(parameter);
}

// ---- visible range and item cache --------------------------------------------------------------------------------

void TList::getVisibleRange(int* first, int* last) {
  *first = m_ldata->firstDrawn;
  *last = m_ldata->lastDrawn;
}

// The event fires only when the first row changes and carries the new first row. The new range is
// stored after the event, so listeners still read the old range.
void TList::reportVisibleRange(int first, int last) {
  if (first != m_ldata->firstDrawn) {
    TObject::DispatchScope hold(this);
    TEvent moved;
    moved.setComponentEvent(this, EV_VISIBLE_RANGE, first);
    fireComponentEvent(&moved);
  }
  m_ldata->firstDrawn = first;
  m_ldata->lastDrawn = last;
}

bool TList::isItemCacheEnabled() { return m_ldata->itemCache; }
void TList::setItemCacheEnabled(bool on) { m_ldata->itemCache = on; }
bool TList::isDrawingFromCache() { return m_ldata->itemCache && m_ldata->drawingFromCache; }
// Ignored while the item cache is off.
void TList::setDrawingFromCache(bool on) {
  if (m_ldata->itemCache) m_ldata->drawingFromCache = on;
}

// ---- touches -----------------------------------------------------------------------------------------------------

bool TList::handleTouchEvent(TEvent* event) {
  // The point is shifted by the scroll position into content coordinates, and a touch listener
  // gets that shifted copy first.
  if (!event || !isVisible() || !isFocusable() || !isEnabled()) return false;
  TObject::DispatchScope hold(this);
  TEventNestingGuard guard(getEventNesting());
  if (handleBehaviorEvent(event)) return true;
  int kind = event->getTouchEventType();
  CJepPoint p = event->getPoint();
  CJepPoint offset = getScrollPosition();
  CJepPoint q(p.x + offset.x, p.y + offset.y);
  TEvent offered = *event;
  offered.setTouchEvent(kind, q);
  if (dispatchToTouchListener(&offered)) return true;
  setTouchActive(true);
  TRectangle b = getBounds();
  // Inside means within the list's own area in local coordinates and within the rows' bounds in
  // content coordinates.
  bool inside = TRectangle(0, 0, b.getWidth(), b.getHeight()).contains(p) && getChildrenBounds().contains(q);
  // The rows are drawn from their pictures except while a touch presses one of them.
  if (inside && (kind == TEvent::TOUCH_DOWN || (kind == 3 && isFocusBarShown()))) {
    setFocusBarShown(true);
    m_ldata->drawingFromCache = false;
  } else {
    // The focus bar's state before the touch is kept in this property, then the bar is hidden.
    putText(kShowsFocusBar, TString(isFocusBarShown() ? "true" : "false"));
    setFocusBarShown(false);
    m_ldata->drawingFromCache = true;
  }
  repaint();
  int type = getSelectionType();
  // A tap in a selecting list, or any touch up without auto scroll, ends the touch and drag. When
  // it falls on the focused row it is turned into a select press, and the scroll bar is hidden.
  if ((type == SELECT_SINGLE || type == SELECT_MULTIPLE) && kind == TEvent::TOUCH_UP &&
      (isTapPending() || !isAutoScroll())) {
    releaseTouch();
    releaseDrag();
    setTouchActive(false);
    TComponent* focused = getFocusedComponent();
    if (focused && focused->getBounds().contains(q)) {
      TEvent select;
      select.setKeyEvent(TEvent::KEY_PRESSED, JEP_KEY_SELECT, 0);
      handleKeyEvent(&select);
      setFocusBarShown(false);
      // A component event that the key handling left in place of the select key is passed on to
      // listeners.
      if (select.getType() == TEvent::COMPONENT_EVENT) fireComponentEvent(&select);
    }
    if (TScrollBar* bar = getScrollBar()) bar->setVisible(false);
    return true;
  }
  if (TScrollPane::handleTouchEvent(event)) {
    // Touches the scroll pane takes are captured from a touch down or kind 4 and released on touch
    // up.
    if (kind == TEvent::TOUCH_DOWN || kind == 4) captureTouch();
    if (kind == TEvent::TOUCH_UP) releaseTouch();
    return true;
  }
  TObjectRef<TComponent> focused(getFocusedComponent());
  if (focused.isNull()) return false;
  if (focused->getBounds().contains(q)) {
    if (kind == TEvent::TOUCH_MOVED && !isAutoScroll()) {
      setFocusBarShown(true);
      m_ldata->drawingFromCache = false;
      TComponent* inner = focused->findFocusable(true);
      if (inner && inner != focused.get()) {
        CJepPoint at = inner->getAbsoluteLocation(), itemAt = focused->getAbsoluteLocation();
        TRectangle fb = focused->getBounds(), ib = inner->getBounds();
        // The inner component's rectangle in content coordinates: the row's position plus the
        // inner one's absolute offset from the row.
        TRectangle placed(fb.getX() + at.x - itemAt.x, fb.getY() + at.y - itemAt.y, ib.getWidth(), ib.getHeight());
        if (!placed.contains(q)) inner->setPressed(false, true);
      }
    }
    return false;
  }
  // A touch outside the focused row unpresses each component from the row's inner focusable one up
  // to, but not including, the row itself.
  for (TComponent* c = focused->findFocusable(true); c && c != focused.get(); c = c->getParent())
    c->setPressed(false, true);
  setFocusBarShown(false);
  m_ldata->drawingFromCache = true;
  return false;
}
