// The sub-category screen: the category request of the menu each time the
// screen shows, fifty reusable rows at most (a reply announcing more shows the
// first fifty), the empty-list row, and the hand-over to the product list.
#include "qv_game_genre_main.h"

#include <algorithm>

#include "qv_event_table.h"
#include "qv_game_genre_list.h"
#include "qv_header_actions.h"
#include "qv_list_screen.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_paged_list.h"
#include "qv_product_rows.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_label.h"
#include "t_list.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace genre_main {

// The same pool package as the product list; the screen's own package differs.
constexpr int kOwn = 103;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

// kTitle and kListLook share a local index: the first is looked up as a tag in the root window,
// the second as a look in the own package reader.
constexpr int kTitle = ownId(0x08);
constexpr int kList = ownId(0x09);
constexpr int kLayoutBox = ownId(0x05);
constexpr int kListLook = ownId(0x08);
constexpr int kRowLook = ownId(0x0C);
constexpr int kBullet = ownId(0x01);
constexpr int kTitleLook = poolId(0x0E);
constexpr int kRowBackground = poolId(0x43);

constexpr int kAlignLeft = 0x11;
constexpr int kAlignCentre = 0x12;
constexpr int kRowTextBytes = 255;

// "%s (%d)"
constexpr char kRowFormat[] = "%s (%d)";

// The title and the heading of each menu:
// "게임 > 세부카테고리" "게임", "FUN > 세부카테고리" "FUN", "생활/위치 > 세부카테고리" "생활/위치",
// "어학/교육 > 세부카테고리" "어학/교육".
struct MenuTexts {
  // menu is matched against m_menu; title goes to the title label and heading becomes
  // m_menuHeading, which the product list puts before the category name.
  int menu;
  const char* title;
  const char* heading;
};
// Menus 1, 3, 4 and 8 only; for any other menu setTitles leaves both the title and the heading as
// they were.
constexpr MenuTexts kMenus[] = {
    {1, "\xB0\xD4\xC0\xD3 > \xBC\xBC\xBA\xCE\xC4\xAB\xC5\xD7\xB0\xED\xB8\xAE", "\xB0\xD4\xC0\xD3"},
    {3, "FUN > \xBC\xBC\xBA\xCE\xC4\xAB\xC5\xD7\xB0\xED\xB8\xAE", "FUN"},
    {4, "\xBB\xFD\xC8\xB0/\xC0\xA7\xC4\xA1 > \xBC\xBC\xBA\xCE\xC4\xAB\xC5\xD7\xB0\xED\xB8\xAE",
     "\xBB\xFD\xC8\xB0/\xC0\xA7\xC4\xA1"},
    {8, "\xBE\xEE\xC7\xD0/\xB1\xB3\xC0\xB0 > \xBC\xBC\xBA\xCE\xC4\xAB\xC5\xD7\xB0\xED\xB8\xAE",
     "\xBE\xEE\xC7\xD0/\xB1\xB3\xC0\xB0"},
};

QVRequestManager* requests() { return QVRequestManager::getInstance(); }

}  // namespace genre_main

QVGameGenreMain::QVGameGenreMain() { setResource("resources/QVGameGenreMain.res", genre_main::kOwn); }

// A closed screen has left the request manager already: the message alone goes.
QVGameGenreMain::~QVGameGenreMain() { QVRequestManager::releaseMessage(m_request); }

// Presses and releases are mapped for tags kRowTag through kRowTag + 9 only; every other action
// goes to onEvent and on to the top menu.
const TEventMapEntry* QVGameGenreMain::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVGameGenreMain::onEvent, -1, -1, kQVAction),
      qvEntry(&QVGameGenreMain::openCategory, genre_main::kList, kQVItemChosen),
      qvEntry(&QVSearchBarPage::onSearchSubmit, kSearchField, kQVEntryFinished),
      qvEntry(&QVGameGenreMain::onPopupResult, 3260, 3275, kQVPopupClosed),
      qvEntry(&QVGameGenreMain::onRowPressed, kRowTag, kRowTag + 9, kQVPressed),
      qvEntry(&QVGameGenreMain::onRowReleased, kRowTag, kRowTag + 9, kQVReleased),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// Indices outside 0 to kMaxRows - 1 give null, as does an index whose row buildRows has not yet
// created.
TContainer* QVGameGenreMain::getRow(int index) const {
  return index >= 0 && index < kMaxRows ? m_rows[index].get() : nullptr;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVGameGenreMain::findComponents() {
  // The own package reader is found from the kList id; the pool gives the title look and the row
  // background.
  TResourceReader* pool = getResourcePool();
  TResourceReader* own = TResourceReader::findReaderForPackage(genre_main::kList);
  if (TWindow* root = getRootWindow()) {
    m_title = dynamic_cast<TLabel*>(root->findComponentByTag(genre_main::kTitle));
    m_list = dynamic_cast<TList*>(root->findComponentByTag(genre_main::kList));
    m_layoutBox = root->findComponentByTag(genre_main::kLayoutBox);
  }
  if (pool) {
    m_titleLook = pool->getComponentUi(genre_main::kTitleLook, true, nullptr);
    m_rowBackground = pool->getImage(genre_main::kRowBackground, true, -1, -1);
  }
  if (own) {
    m_listLook = own->getComponentUi(genre_main::kListLook, true, nullptr);
    m_rowLook = own->getComponentUi(genre_main::kRowLook, true, nullptr);
    m_bullet = own->getImage(genre_main::kBullet, true, -1, -1);
  }
  if (m_title.get() && m_titleLook.get()) m_title->setComponentUi(m_titleLook.get(), true);
  if (m_list.get()) {
    m_list->setItemStyle(TList::STYLE_PLAIN);
    if (m_listLook.get()) m_list->setComponentUi(m_listLook.get(), true);
    // The list starts one row high; buildRows grows it to the rows shown and resetList brings it
    // back to this height.
    m_list->setBounds(0, 0, 480, kRowHeight);
  }
}

void QVGameGenreMain::onCreate() {
  findComponents();
  QVSearchBarPage::onCreate();
}

// The request is sent on every resume, so coming back from the product list asks again and
// rebuilds the rows.
void QVGameGenreMain::onResume() {
  requestTree();
  QVCommonPage::onResume();
}

void QVGameGenreMain::onClose() {
  releaseRequest();
  QVCommonPage::onClose();
}

// Hides the failure message and repaints the stack before asking again.
void QVGameGenreMain::onRetry() {
  hideMessage();
  qv_list_screen::repaintWithStack(this);
  requestTree();
}

bool QVGameGenreMain::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVGameGenreMain::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVGameGenreMain::onSearchButton(TEvent*) { return qv_header::goSearch(); }

bool QVGameGenreMain::onBackButton(TEvent*) {
  QVPageManager::getInstance()->closePage(1);
  return true;
}

bool QVGameGenreMain::onEvent(TEvent* event) { return onTopMenuEvent(event); }

// ---- the request ---------------------------------------------------------------------------------------------

void QVGameGenreMain::releaseRequest() {
  // m_categories comes from the request's reply, so it is cleared together with it; when
  // releaseMessage returns false both stay.
  if (!qv_paged_list::releaseMessage(m_request)) return;
  m_categories = nullptr;
}

// An earlier request is released and the rows removed first, so the list is empty while the new
// reply loads; m_menu is the only parameter sent.
void QVGameGenreMain::requestTree() {
  if (m_request) {
    releaseRequest();
    resetList();
    qv_list_screen::repaintWithStack(this);
  }
  m_request = QVRequestManager::createMessage(qvproto::kCategories);
  if (!m_request) {
    showRequestFailed();
    return;
  }
  m_request->setParam1(m_menu);
  setRequestWord(1);
  // The listener is set before send so every event of this request reaches onRequestEvent.
  genre_main::requests()->setListener(this, m_request);
  if (!genre_main::requests()->send(m_request)) showRequestFailed();
}

// kPosted shows the loading indicator; refusal or failure drops the listener and hides the
// indicator, leaving the list as it is; acceptance reads the reply from m_request before the
// indicator goes. Every event also reaches QVPage::onRequestEvent.
void QVGameGenreMain::onRequestEvent(int event, void* context) {
  switch (event) {
    case QVRequestManager::kPosted:
      showLoading(0);
      break;
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
      genre_main::requests()->clearListener();
      hideLoading();
      break;
    case QVRequestManager::kAccepted:
      genre_main::requests()->clearListener();
      acceptReply(m_request);
      hideLoading();
      break;
    default:
      break;
  }
  QVPage::onRequestEvent(event, context);
}

// Result 3 of the network popup sends the request again; result 4 of the network popup or result 1
// of the protocol popup shows the empty row. Every result also reaches onMessageResult.
bool QVGameGenreMain::onPopupResult(TEvent* event) {
  const auto [id, result] = qv_list_screen::popupResult(event);
  if (id == kPopupNetwork && result == 3) {
    qv_list_screen::repaintWithStack(this);
    requestTree();
  } else if ((id == kPopupNetwork && result == 4) || (id == kPopupProtocol && result == 1)) {
    showEmptyRow();
  }
  return onMessageResult(event);
}

// ---- the list ------------------------------------------------------------------------------------------------

void QVGameGenreMain::acceptReply(QVMessage* reply) {
  // A null reply gives no categories, so buildRows shows the empty row.
  m_categories = reply ? reply->getDisplayList() : nullptr;
  setTitles();
  buildRows();
}

void QVGameGenreMain::setTitles() {
  for (const genre_main::MenuTexts& m : genre_main::kMenus) {
    if (m.menu != m_menu) continue;
    m_menuHeading = TString(m.heading);
    if (m_title.get()) {
      m_title->setText(TString(m.title));
      m_title->repaint();
    }
  }
}

// A reply announcing 73 categories gives 50; no category list gives 0.
int QVGameGenreMain::categoryCount() const {
  return m_categories ? std::min(m_categories->getCount(), static_cast<int>(kMaxRows)) : 0;
}

void QVGameGenreMain::resetList() {
  if (m_list.get()) {
    m_list->setBounds(0, 0, 480, kRowHeight);
    m_list->removeAll();
  }
  if (TWindow* root = getRootWindow()) root->repaint();
}

// Rows are created once per index and kept in m_rows, so later replies only rewrite the label
// text; row i sits kRowHeight * i down, so row 3 starts at 258. shown counts the rows actually
// added.
void QVGameGenreMain::buildRows() {
  if (m_list.isNull()) return;
  m_list->removeAll();
  int n = categoryCount();
  int shown = 0;
  for (int i = 0; i < n; ++i) {
    auto* category = m_categories->at<QVCategoryInfo>(i);
    // A missing record ends the list there; the records after it are not shown.
    if (!category) break;
    if (m_rows[i].isNull()) {
      TObjectRef<TContainer> row(new TContainer());
      row->setBounds(0, kRowHeight * i, 480, kRowHeight);
      row->setFocusable(true);
      row->setTag(kRowTag + i);
      TObjectRef<TImageLabel> bullet(new TImageLabel());
      bullet->setBounds(24, 28, 20, 28);
      if (m_bullet.get()) bullet->setImage(m_bullet.get(), true, false);
      row->add(bullet.get());
      TObjectRef<TLabel> label(new TLabel());
      label->setBounds(64, 0, 400, kRowHeight);
      if (m_rowLook.get()) label->setComponentUi(m_rowLook.get(), true);
      label->setAlignment(genre_main::kAlignLeft);
      row->add(label.get());
      m_rows[i] = row;
    }
    TContainer* row = m_rows[i].get();
    char text[genre_main::kRowTextBytes + 1];
    QVLStd_snprintf(text, sizeof text, genre_main::kRowFormat, category->getName(), category->count);
    // Component 1 is the label, since the bullet was added first; a category "Puzzle" with count
    // 12 reads "Puzzle (12)".
    if (auto* label = dynamic_cast<TLabel*>(row->getComponent(1))) label->setText(TString(text).slice(0, genre_main::kRowTextBytes));
    // A row from an earlier list still sits in the item the list dropped.
    if (TContainer* item = row->getParent()) item->remove(row);
    m_list->addItem(row, 0, -1, true);
    // The item the list just added is its last component; the background goes on that item, not on
    // the row.
    if (TComponent* added = m_list->getComponent(m_list->getComponentCount() - 1)) {
      TObjectRef<TBackground> background(QVProductRows::imageBackground(m_rowBackground.get()));
      added->setBackground(background.get(), 1);
    }
    row->dropCachedRendering();
    ++shown;
  }
  // When no row was added, from an empty or missing list or a null first record, the empty row
  // replaces the list and the height is left unchanged.
  if (shown == 0) {
    showEmptyRow();
    return;
  }
  // The list grows to the rows shown, so 12 rows give a height of 1032, and the layout box is
  // marked for a new layout.
  m_list->setBounds(0, 0, 480, kRowHeight * shown);
  if (m_layoutBox.get()) m_layoutBox->setLayoutNeeded(true);
  if (TWindow* root = getRootWindow()) root->repaint();
}

// The empty row is a plain label that cannot take focus and is not kept in m_rows, so the rows
// built earlier stay for the next reply; the list's bounds are left as they are.
void QVGameGenreMain::showEmptyRow() {
  if (m_list.isNull()) return;
  m_list->removeAll();
  TObjectRef<TLabel> label(new TLabel());
  label->setFocusable(false);
  if (m_rowLook.get()) label->setComponentUi(m_rowLook.get(), true);
  label->setText(TString(QVProductRows::kNoProducts));
  label->setBounds(0, 0, 480, kRowHeight);
  label->setAlignment(genre_main::kAlignCentre);
  m_list->addItem(label.get(), 0, -1, false);
  m_list->repaint();
}

// ---- actions -------------------------------------------------------------------------------------------------

bool QVGameGenreMain::openCategory(TEvent* event) {
  // Without an event the index is -1, so the product list gets empty texts.
  openCategoryAt(event ? static_cast<int>(event->getComponentEventParam()) : -1);
  return true;
}

// Does nothing when page 4 is not a QVGameGenreList. An index outside 0 to categoryCount() - 1
// hands an empty name and code; the menu and its heading go through setCategory and are read when
// the list next resumes.
void QVGameGenreMain::openCategoryAt(int index) {
  QVPageManager* pages = QVPageManager::getInstance();
  auto* list = dynamic_cast<QVGameGenreList*>(pages->getPage(4));
  if (!list) return;
  auto* category = index >= 0 && index < categoryCount() ? m_categories->at<QVCategoryInfo>(index) : nullptr;
  list->setCategoryName(TString(category ? category->getName() : ""));
  list->setCategoryCode(TString(category ? category->code : ""));
  list->setCategory(m_menu, m_menuHeading);
  pages->openPage(4);
}

// Returns false so the press is not reported as handled by this screen.
bool QVGameGenreMain::onRowPressed(TEvent* event) {
  applyFocused(kSubCategoryRow, qv_list_screen::eventRow(m_list.get(), event), 0);
  return false;
}

bool QVGameGenreMain::onRowReleased(TEvent* event) {
  applyNormal(kSubCategoryRow, qv_list_screen::eventRow(m_list.get(), event), 0);
  return false;
}
