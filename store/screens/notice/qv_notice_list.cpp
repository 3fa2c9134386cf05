// The notice list: rows built on first use and reused at every showing, one
// for each of the first ten notices of the home screen's reply. The list keeps
// its full height of ten rows whatever it shows, so that the panel below it
// stays where the resource file puts it.
#include "qv_notice_list.h"

#include "component_ui.h"
#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_list_screen.h"
#include "qv_message.h"
#include "qv_notice_detail.h"
#include "qv_notice_texts.h"
#include "qv_page_manager.h"
#include "qv_product_rows.h"
#include "qv_records.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_image.h"
#include "t_label.h"
#include "t_list.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace notice_list {

// kOwn is the resource set the constructor registers and kPool the shared set read through the
// resource pool; ownId and poolId pass a set and a local number to QVPage::resourceId to form the
// tags and image ids used below.
constexpr int kOwn = 134;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kTitleArea = ownId(0x02);
constexpr int kList = ownId(0x03);
constexpr int kEndStore = ownId(0x0A);
constexpr int kPanel = ownId(0x0E);
constexpr int kRowBackground = ownId(0x01);
// Row i's number image is read from kFirstNumber + i, so the ten rows take ownId(0x15) through
// ownId(0x1E) in order.
constexpr int kFirstNumber = ownId(0x15);
// The title look and the date look are both read from this one pool entry.
constexpr int kRowLook = poolId(0x0E);

constexpr int kAlignMiddleLeft = 17;
constexpr int kTickerScroll = 2;

// Builds a middle-left, non-focusable label in row coordinates and adds it to the row before the
// local reference ends. A null look leaves the label's default look. Callers use the returned
// pointer right away for more settings.
TLabel* addLabel(TContainer* row, int x, int y, int w, int h, TComponentUi* look) {
  TObjectRef<TLabel> label(new TLabel());
  label->setBounds(x, y, w, h);
  label->setAlignment(kAlignMiddleLeft);
  if (look) label->setComponentUi(look, true);
  label->setFocusable(false);
  row->add(label.get());
  return label.get();
}

}  // namespace notice_list

QVNoticeList::QVNoticeList() { setResource("resources/QVNoticeList.res", notice_list::kOwn); }

QVNoticeList::~QVNoticeList() = default;

// Any component action goes to onComponentAction. A chosen list item goes to onRowChosen. Presses
// and releases on tags kRowTag to kRowTag + 9 (3000 to 3009, one per row made by makeRow) drive
// the row styling. Popups tagged 3260 to 3274 go to the base result handler.
const TEventMapEntry* QVNoticeList::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVNoticeList::onComponentAction, -1, -1, kQVAction),
      qvEntry(&QVNoticeList::onRowChosen, notice_list::kList, kQVItemChosen),
      qvEntry(&QVNoticeList::onRowPressed, kRowTag, kRowTag + kRowCount - 1, kQVPressed),
      qvEntry(&QVNoticeList::onRowReleased, kRowTag, kRowTag + kRowCount - 1, kQVReleased),
      qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// Out-of-range places such as -1 or 10 give null rather than indexing the array.
TContainer* QVNoticeList::getRow(int index) const {
  return index >= 0 && index < kRowCount ? m_rows[index].get() : nullptr;
}

TImage* QVNoticeList::getNumberImage(int index) const {
  return index >= 0 && index < kRowCount ? m_numbers[index].get() : nullptr;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVNoticeList::onCreate() {
  // A tag that finds a component of another type leaves m_panel or m_list null through the
  // dynamic_cast, and the row code then does nothing.
  if (TWindow* root = getRootWindow()) {
    m_panel = dynamic_cast<TContainer*>(root->findComponentByTag(notice_list::kPanel));
    m_list = dynamic_cast<TList*>(root->findComponentByTag(notice_list::kList));
    m_titleArea = root->findComponentByTag(notice_list::kTitleArea);
  }
  if (TResourceReader* reader = getResourcePool()) {
    m_titleLook = reader->getComponentUi(notice_list::kRowLook, true, nullptr);
    m_dateLook = reader->getComponentUi(notice_list::kRowLook, true, nullptr);
    for (int i = 0; i < kRowCount; ++i) m_numbers[i] = reader->getImage(notice_list::kFirstNumber + i, true, -1, -1);
    m_rowBackground = reader->getImage(notice_list::kRowBackground, true, -1, -1);
  }
  // With the title area unfocusable, the rows are the page's only focus targets besides the
  // header.
  if (!m_titleArea.isNull()) m_titleArea->setFocusable(false);
  if (!m_list.isNull()) m_list->setItemStyle(TList::STYLE_PLAIN);
  // The base runs after the components and looks are in place.
  QVCommonPage::onCreate();
}

void QVNoticeList::onResume() {
  // The notices are re-read from the handed-over reply at every showing. Without a reply, the list
  // from an earlier showing stays. An empty list goes to showNotices and shows no rows, not the
  // "no data" row.
  if (m_firstPage) m_notices = m_firstPage->getSecondList();
  if (m_notices) showNotices();
  else showNoData();
  QVCommonPage::onResume();
}

void QVNoticeList::onClose() { QVCommonPage::onClose(); }

void QVNoticeList::onPause() { QVPage::onPause(); }

bool QVNoticeList::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVNoticeList::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVNoticeList::onSearchButton(TEvent*) { return qv_header::goSearch(); }

bool QVNoticeList::onBackButton(TEvent*) {
  // Only this page is closed, so the screen below it comes back.
  QVPageManager::getInstance()->closePage(1);
  return true;
}

// Only the end-of-store button is acted on. The result is false in every case.
bool QVNoticeList::onComponentAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (source && source->getTag() == notice_list::kEndStore) qv_header::endStore();
  return false;
}

bool QVNoticeList::onRowChosen(TEvent* event) {
  // The chosen item's parameter is taken as the notice's index in the reply. It is not checked
  // against the list here.
  const int index = event ? static_cast<int>(event->getComponentEventParam()) : -1;
  if (index < 0) return false;
  QVPageManager* pages = QVPageManager::getInstance();
  // The reply and index are set before openPage, so the detail page is opened already holding its
  // notice. A page of another type is opened without them.
  if (auto* detail = dynamic_cast<QVNoticeDetail*>(pages->getPage(kDetailPage))) detail->setNotice(m_firstPage, index);
  pages->openPage(kDetailPage);
  return false;
}

bool QVNoticeList::onRowPressed(TEvent* event) {
  TContainer* row = qv_list_screen::eventRow(m_list.get(), event);
  // The row's place is its tag minus kRowTag, e.g. tag 3004 gives 4. With no row, a null row and
  // place 0 are passed.
  applyFocused(kNoticeRow, row, row ? row->getTag() - kRowTag : 0);
  return false;
}

bool QVNoticeList::onRowReleased(TEvent* event) {
  TContainer* row = qv_list_screen::eventRow(m_list.get(), event);
  applyNormal(kNoticeRow, row, row ? row->getTag() - kRowTag : 0);
  return false;
}

// ---- the rows ------------------------------------------------------------------------------------------------

void QVNoticeList::showNoData() {
  // The count is reset before the null check, so getRowsShown reads 0 even when the list was never
  // found.
  m_rowsShown = 0;
  if (m_list.isNull()) return;
  m_list->removeAll();
  if (TWindow* root = getRootWindow()) root->repaint();
  TObjectRef<TLabel> label(new TLabel(TString(qv_notice_texts::kNoData)));
  if (!m_titleLook.isNull()) label->setComponentUi(m_titleLook.get(), true);
  label->setFocusable(false);
  // One row-high line across the list's full 480-pixel width.
  label->setBounds(0, 0, 480, kRowHeight);
  label->setAlignment(notice_list::kAlignMiddleLeft);
  m_list->addItem(label.get(), 0, -1, true);
  m_list->repaint();
}

TContainer* QVNoticeList::makeRow(int index) {
  TObjectRef<TContainer> row(new TContainer());
  // Each row sits 84 pixels in, stacked by its place: row 3 starts at y = 86 * 3 = 258. Its tag
  // 3000 + place is what the press and release entries match.
  row->setTouchFallback(true);
  row->setBounds(84, kRowHeight * index, 420, kRowHeight);
  row->setTag(kRowTag + index);
  row->setFocusable(true);
  TObjectRef<TImageLabel> number(new TImageLabel());
  number->setBounds(20, 26, 30, 30);
  number->setFocusable(false);
  // The children must stay in this order (number, title, date): showNotices finds them as
  // components 0, 1 and 2.
  row->add(number.get());
  TLabel* title = notice_list::addLabel(row.get(), 66, 0, 260, kRowHeight, m_titleLook.get());
  // Long titles scroll as a ticker and end in an ellipsis when they do not fit.
  title->setScrollMode(notice_list::kTickerScroll);
  title->setEllipsisEnabled(true);
  notice_list::addLabel(row.get(), 338, 0, 122, kRowHeight, m_dateLook.get());
  // The row is kept, so later showings reuse it instead of building it again.
  m_rows[index] = row;
  return row.get();
}

void QVNoticeList::showNotices() {
  m_rowsShown = 0;
  if (m_list.isNull()) return;
  m_list->removeAll();
  if (TWindow* root = getRootWindow()) root->repaint();
  // At most ten notices are shown, however many the reply carries. A null record is skipped and
  // not counted in m_rowsShown.
  for (int i = 0; i < kRowCount && i < m_notices->getCount(); ++i) {
    auto* notice = m_notices->at<QVNoticeInfo>(i);
    if (!notice) continue;
    TContainer* row = m_rows[i].isNull() ? makeRow(i) : m_rows[i].get();
    if (auto* number = dynamic_cast<TImageLabel*>(row->getComponent(0)))
      number->setImage(m_numbers[i].get(), true, false);
    if (auto* title = dynamic_cast<TLabel*>(row->getComponent(1))) title->setText(TString(notice->getTitle()));
    if (auto* date = dynamic_cast<TLabel*>(row->getComponent(2)))
      date->setText(TString(QVUtil::formatDate(notice->getDate(), '.')));
    // A row from an earlier showing still sits in the item the list dropped.
    if (TContainer* item = row->getParent()) item->remove(row);
    m_list->addItem(row, 0, -1, true);
    // The background goes on the item the list just appended, its last component, not on the row
    // itself.
    if (TComponent* added = m_list->getComponent(m_list->getComponentCount() - 1)) {
      TObjectRef<TBackground> background(QVProductRows::imageBackground(m_rowBackground.get()));
      added->setBackground(background.get(), 1);
    }
    // The row's cached rendering is dropped so the new texts are drawn.
    row->dropCachedRendering();
    ++m_rowsShown;
  }
  // The list always keeps ten rows' height, 10 * 86 = 860, even with fewer rows, and the panel is
  // then laid out again.
  m_list->setBounds(0, 0, 480, kListHeight);
  if (!m_panel.isNull()) m_panel->setLayoutNeeded(true);
}
