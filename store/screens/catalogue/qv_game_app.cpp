// The catalogue ranking screen: the frame (top bar, menus, tabs, requests,
// replies, search and navigation) and the list half (rows through the shared
// row builder, the "more" bar, the thumbnails of the row window and of the
// rows in view). Every index taken from a reply is held to what the screen
// shows: at most kShownRows rows, whatever the reply announces or carries.
#include "qv_game_app.h"

#include <algorithm>
#include <cstring>

#include "jeppl_system.h"
#include "qv_event_table.h"
#include "qv_game_genre_main.h"
#include "qv_http_session.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_page_texts.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_search_response.h"
#include "qv_ui_parts.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_application.h"
#include "t_background.h"
#include "t_label.h"
#include "t_list.h"
#include "t_message_box.h"
#include "t_scroll_pane.h"
#include "t_text_field.h"
#include "t_window_stack.h"

// A named namespace: the unity build joins this file with other screens that keep names of their own.
namespace qv_ranking {

// kOwn is the number the constructor passes with this screen's resource file, and kPool is the
// shared pool that getResourcePool reads. poolId and ownId join one of them with a local number
// through QVPage::resourceId, so every id below names its set.
constexpr int kPool = 118;
constexpr int kOwn = 129;
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }

// Tags that findComponents looks up in the root window. kMoreLook and kListLook are instead read
// as looks from the pool.
constexpr int kTitle = ownId(0x06);
constexpr int kBody = ownId(0x08);
constexpr int kTabStrip = ownId(0x09);
constexpr int kList = ownId(0x0F);
constexpr int kSubCategoryButton = ownId(0x44);
constexpr int kMoreLook = ownId(0x12);
constexpr int kListLook = poolId(0x38);

// The top bar's pictures and looks.
constexpr int kSearchBarImage = poolId(0x01);
// These ids are read from the pool by buildTopBar.
constexpr int kLogoImage = poolId(0x83);
constexpr int kSearchFieldLook = poolId(0x84);
constexpr int kSearchButtonImage = poolId(0x8D);
constexpr int kSearchButtonFocused = poolId(0x8E);
constexpr int kMenuBarImage = poolId(0x74);

// A catalogue menu: its DP number, title, top-menu item and its images.
struct Menu {
  // Compared with m_menu by selectMenu and chooseMenu, and written back into m_menu when a menu is
  // chosen.
  int number;
  const char* title;
  // Tag of the top-menu button. menuOfItem matches on it, and selectMenu copies it into
  // m_topMenuId.
  int item;
  // Left edge of the 64-pixel button on the menu bar. The four entries sit 108 pixels apart.
  int x;
  // image is the normal picture and marked the picture of the chosen menu, both read in
  // findComponents.
  int image;
  int marked;
};
// "게임", "FUN", "생활/위치", "어학/교육"
constexpr Menu kMenus[QVGameApp::kMenuCount] = {
    {1, "\xB0\xD4\xC0\xD3", QVSearchBarPage::kMenuGame, 46, poolId(0x16), poolId(0x36)},
    {3, "FUN", QVSearchBarPage::kMenuFun, 154, poolId(0x68), poolId(0x69)},
    {4, "\xBB\xFD\xC8\xB0/\xC0\xA7\xC4\xA1", QVSearchBarPage::kMenuLife, 262, poolId(0x85), poolId(0x77)},
    {8, "\xBE\xEE\xC7\xD0/\xB1\xB3\xC0\xB0", QVSearchBarPage::kMenuStudy, 370, poolId(0x7A), poolId(0x7B)},
};

// A list order: its tab button, button image, strip background and heading suffix.
struct Tab {
  // Tag of the tab's button, which onEvent compares with the pressed component's tag.
  int button;
  int image;
  // Pool image that setTabBackground turns into the whole strip's background for this tab.
  int strip;
  // Appended to the title to form the heading openProduct hands to the detail page.
  const char* suffix;
};
// " > 유료BEST", " > 무료BEST", " > 평점순", " > NEW"
constexpr Tab kTabs[QVGameApp::kTabCount] = {
    {ownId(0x0A), poolId(0x2C), poolId(0x22), " > \xC0\xAF\xB7\xE1" "BEST"},
    {ownId(0x0C), poolId(0x2D), poolId(0x23), " > \xB9\xAB\xB7\xE1" "BEST"},
    {ownId(0x0D), poolId(0x2E), poolId(0x26), " > \xC6\xF2\xC1\xA1\xBC\xF8"},
    {ownId(0x0B), poolId(0x31), poolId(0x2B), " > NEW"},
};

// "판매 중인 상품이 없습니다."
constexpr char kNoProducts[] = "\xC6\xC7\xB8\xC5 \xC1\xDF\xC0\xCE \xBB\xF3\xC7\xB0\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

// Row height shared with the row builder. buildRows sizes the list in multiples of it.
constexpr int kRowHeight = QVProductRows::kRowHeight;
// kListTop is the list's y inside the body. kMoreGap is how far below the last built row the
// "more" bar is placed.
constexpr int kListTop = 54;
constexpr int kMoreGap = 53;
// Page indices given to the page manager's openPage and getPage.
constexpr int kSubCategoryPage = 3;
constexpr int kProductPage = 5;
constexpr int kMyPage = 15;
constexpr int kSearchPage = 9;
constexpr int kSsmSearchPage = 37;
constexpr int kSearchResultPage = 10;
// The page index that replaces the screen when the developer code is searched.
constexpr int kDeveloperIndex = 0;
// The last-result code that turns an unaccepted request into the held view rather than a plain
// stop.
constexpr int kNotShownResult = 1000;

// Shortcuts to the two singletons that every navigation and request step goes through.
QVPageManager* pages() { return QVPageManager::getInstance(); }
QVRequestManager* requests() { return QVRequestManager::getInstance(); }

// Linear search over the four menus. It returns null for any tag that is not a menu item, which
// onEvent uses to recognise menu buttons.
const Menu* menuOfItem(int item) {
  for (const Menu& m : kMenus)
    if (m.item == item) return &m;
  return nullptr;
}

// A missing pool yields a null image rather than a lookup.
TImage* poolImage(TResourceReader* pool, int id) { return pool ? pool->getImage(id, true, -1, -1) : nullptr; }

// The image a label shows in both looks.
void showImage(TImageLabel* label, TImage* image) {
  // A missing label is skipped. The image is set once with false and once with true as the second
  // argument.
  if (!label) return;
  label->setImage(image, false, false);
  label->setImage(image, true, false);
}

}  // namespace qv_ranking

// Rows use the ranking geometry, and the screen's own resources are loaded under kOwn.
QVGameApp::QVGameApp() : m_rows(QVRowGeometry::ranking()) { setResource("resources/QVGameApp.res", qv_ranking::kOwn); }

// m_products comes from the list reply, so it is only cleared once that reply is released.
QVGameApp::~QVGameApp() {
  releaseImageRequest();
  if (m_listRequest) QVRequestManager::releaseMessage(m_listRequest);
  m_listRequest = nullptr;
  m_products = nullptr;
}

const TEventMapEntry* QVGameApp::getEventMap() {
  // onEvent takes every action first and returns false, so the header entries further down still
  // get the event. Rows are matched by tag ranges for press and release, and popups by their own
  // range.
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVGameApp::onEvent, -1, -1, kQVAction),
      qvEntry(&QVGameApp::openProduct, qv_ranking::kList, kQVItemChosen),
      qvEntry(&QVGameApp::onSearchEntry, QVSearchBarPage::kSearchField, kQVEntryFinished),
      qvEntry(&QVGameApp::onPopupResult, 3260, 3276, kQVPopupClosed),
      qvEntry(&QVGameApp::onRowPressed, 3000, 4000, kQVPressed),
      qvEntry(&QVGameApp::onRowReleased, 3000, 4000, kQVReleased),
      QV_HEADER_ENTRIES,
      qvEntry(&QVGameApp::onVisibleRangeChanged, qv_ranking::kList, kQVRowsChanged),
      qvEntry(&QVGameApp::onScrollStopped, qv_ranking::kBody, kQVChanged),
      qvTableEnd()};
  return kTable;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVGameApp::onCreate() {
  // Components must be found before the top bar is built. The screen starts on tab 3, and
  // selectMenu marks whichever menu setMenu stored before creation.
  findComponents();
  m_viewCode = kViewCreated;
  m_tab = 3;
  buildTopBar();
  selectMenu();
  QVCommonPage::onCreate();
}

void QVGameApp::onResume() {
  // The count request is on its way: its reply shows the page again.
  if (!requestBadgeCount(false)) return;
  // Rows are only kept when both the list and the image request exist and are complete. After
  // onClose both are null, so a resume always reloads from row 0.
  bool settled = m_listRequest && !m_listRequest->isIncomplete() && m_imageRequest && !m_imageRequest->isIncomplete();
  if (!settled) {
    m_firstRow = 0;
    reloadList();
  }
  QVCommonPage::onResume();
}

void QVGameApp::onClose() {
  // Same release as the destructor, so nothing from the closed screen's replies survives until the
  // next resume.
  releaseImageRequest();
  if (m_listRequest) QVRequestManager::releaseMessage(m_listRequest);
  m_listRequest = nullptr;
  m_products = nullptr;
  QVCommonPage::onClose();
}

void QVGameApp::onPause() {
  // Leaving the screen empties the search bar's text.
  if (m_searchField.get()) m_searchField->setText(TString(""));
  QVPage::onPause();
}

void QVGameApp::onRetry() {
  // The failure message is hidden and both the window and the stack are repainted before the same
  // list is asked for again.
  hideMessage();
  if (TWindow* root = getRootWindow()) root->repaint();
  if (TWindowStack* stack = QVUi_windowStack()) stack->repaintDirty(true);
  requestList();
}

bool QVGameApp::onHomeButton(TEvent*) {
  // The home button and the logo both go back to the root with 1.
  qv_ranking::pages()->backToRoot(1);
  return true;
}

bool QVGameApp::onMyPageButton(TEvent*) {
  // Returns to the root with 0, then opens the my page on top of it.
  qv_ranking::pages()->backToRoot(0);
  qv_ranking::pages()->openPage(qv_ranking::kMyPage);
  return true;
}

bool QVGameApp::onSearchButton(TEvent*) {
  qv_ranking::pages()->backToRoot(0);
  // The search page index depends on isSsmModel.
  qv_ranking::pages()->openPage(QVUtil::isSsmModel() ? qv_ranking::kSsmSearchPage : qv_ranking::kSearchPage);
  return true;
}

bool QVGameApp::onBackButton(TEvent*) {
  qv_ranking::pages()->closePage(1);
  return true;
}

// ---- the frame ------------------------------------------------------------------------------------------------

void QVGameApp::findComponents() {
  // Without a root window nothing is found and the "more" bar is never made. Every later use
  // checks its references for null.
  TWindow* root = getRootWindow();
  if (!root) return;
  m_title = dynamic_cast<TLabel*>(root->findComponentByTag(qv_ranking::kTitle));
  m_body = dynamic_cast<TScrollPane*>(root->findComponentByTag(qv_ranking::kBody));
  m_tabStrip = dynamic_cast<TContainer*>(root->findComponentByTag(qv_ranking::kTabStrip));
  m_list = dynamic_cast<TList*>(root->findComponentByTag(qv_ranking::kList));
  m_subCategoryButton = dynamic_cast<TButton*>(root->findComponentByTag(qv_ranking::kSubCategoryButton));
  TResourceReader* pool = getResourcePool();
  // Tab images are read even when a button is missing, because setTabImages and setTabBackground
  // use them independently.
  for (int tab = 0; tab < kTabCount; ++tab) {
    m_tabButtons[tab] = dynamic_cast<TImageLabel*>(root->findComponentByTag(qv_ranking::kTabs[tab].button));
    m_tabImages[tab] = qv_ranking::poolImage(pool, qv_ranking::kTabs[tab].image);
    m_stripImages[tab] = qv_ranking::poolImage(pool, qv_ranking::kTabs[tab].strip);
    if (m_tabButtons[tab].isNull()) continue;
    // The chosen order's button takes no focus.
    m_tabButtons[tab]->setFocusable(tab != 3);
    // The strip's background shows the chosen order through its button: an image background without an image.
    TObjectRef<TBackground> clear(new TBackground());
    clear->setType(2);
    m_tabButtons[tab]->setBackground(clear.get(), TComponent::BG_NORMAL);
  }
  // Both pictures of each menu are read once here. selectMenu only swaps between them.
  for (int i = 0; i < kMenuCount; ++i) {
    m_menuImages[i] = qv_ranking::poolImage(pool, qv_ranking::kMenus[i].image);
    m_menuMarkedImages[i] = qv_ranking::poolImage(pool, qv_ranking::kMenus[i].marked);
  }
  // Row looks are loaded before the list is handed to the row builder.
  m_rows.loadLooks(pool);
  m_moreLook = pool ? pool->getComponentUi(qv_ranking::kMoreLook, true, nullptr) : nullptr;
  if (m_list.get()) {
    m_list->setItemStyle(TList::STYLE_PLAIN);
    // The list reports the rows it draws (event 98), which the thumbnails follow.
    m_list->setItemCacheEnabled(true);
    if (pool)
      if (TComponentUi* look = pool->getComponentUi(qv_ranking::kListLook, true, nullptr))
        m_list->setComponentUi(look, true);
    // The list stays hidden until a list reply is accepted in onRequestEvent.
    m_list->setVisible(false);
    m_rows.setList(m_list.get());
  }
  if (m_body.get()) m_body->setPlainChildOrder(true);

  // The "more" bar lives in the body next to the list, hidden until buildRows places it under the
  // last built row. onEvent recognises its button by kMoreButtonTag.
  m_moreBar = new TContainer();
  m_moreBar->setTag(kMoreBarTag);
  m_moreBar->setFocusable(true);
  m_moreBar->setVisible(false);
  m_moreButton = new TButton();
  m_moreButton->setTag(kMoreButtonTag);
  m_moreButton->setBounds(123, 26, 235, 53);
  m_moreButton->setFocusable(true);
  if (m_moreLook.get()) m_moreButton->setComponentUi(m_moreLook.get(), true);
  m_moreBar->add(m_moreButton.get());
  if (m_body.get()) m_body->add(m_moreBar.get());
}

void QVGameApp::buildTopBar() {
  // Everything is added to the first component of the content pane. Without it no bar is built,
  // and m_searchField and m_menuBar stay null.
  TWindow* root = getRootWindow();
  TContainer* pane = root ? root->getContentPane() : nullptr;
  auto* holder = pane ? dynamic_cast<TContainer*>(pane->getComponent(0)) : nullptr;
  if (!holder) return;
  TResourceReader* pool = getResourcePool();
  // Makes a 480-wide focusable box at y with height h. It gets an image background only if the
  // pool has the image, and is added to the holder.
  auto bar = [&](int y, int h, int image) {
    TObjectRef<TContainer> box(new TContainer());
    box->setBounds(0, y, 480, h);
    box->setFocusable(true);
    if (TImage* picture = qv_ranking::poolImage(pool, image)) {
      TObjectRef<TBackground> background(QVProductRows::imageBackground(picture));
      box->setBackground(background.get(), TComponent::BG_NORMAL);
    }
    holder->add(box.get());
    return box.get();
  };
  // The search bar takes y 0 to 84, and the menu bar below it takes 84 to 150.
  TContainer* searchBar = bar(0, 84, qv_ranking::kSearchBarImage);

  TObjectRef<TImageLabel> logo(new TImageLabel());
  logo->setTag(QVSearchBarPage::kLogo);
  logo->setFocusable(true);
  qv_ranking::showImage(logo.get(), qv_ranking::poolImage(pool, qv_ranking::kLogoImage));
  logo->setBounds(20, 10, 144, 60);
  searchBar->add(logo.get());

  m_searchField = new TTextField();
  m_searchField->setTag(QVSearchBarPage::kSearchField);
  m_searchField->setFocusable(true);
  if (pool)
    if (TComponentUi* look = pool->getComponentUi(qv_ranking::kSearchFieldLook, true, nullptr))
      m_searchField->setComponentUi(look, true);
  m_searchField->setMaxLength(QVSearchBarPage::kSearchFieldMax);
  m_searchField->setBounds(186, 14, 286, 51);
  searchBar->add(m_searchField.get());

  TObjectRef<TButton> button(new TButton());
  button->setTag(QVSearchBarPage::kSearchBarButton);
  button->setFocusable(true);
  if (TImage* image = qv_ranking::poolImage(pool, qv_ranking::kSearchButtonImage))
    button->setImage(image, false, false);
  if (TImage* image = qv_ranking::poolImage(pool, qv_ranking::kSearchButtonFocused))
    button->setImage(image, true, false);
  // Each of the two states gets its own background object of type 4.
  for (int state : {TComponent::BG_FOCUSED, TComponent::BG_FOCUSABLE}) {
    TObjectRef<TBackground> background(new TBackground());
    background->setType(4);
    button->setBackground(background.get(), state);
  }
  button->setBounds(424, 14, 58, 54);
  searchBar->add(button.get());

  m_menuBar = bar(84, 66, qv_ranking::kMenuBarImage);
  // Each button's tag is its menu's item, which is how onEvent routes presses to chooseMenu.
  for (int i = 0; i < kMenuCount; ++i) {
    m_menuItems[i] = new TButton();
    m_menuItems[i]->setTag(qv_ranking::kMenus[i].item);
    m_menuItems[i]->setFocusable(true);
    m_menuItems[i]->setBounds(qv_ranking::kMenus[i].x, 0, 64, 64);
    qv_ranking::showImage(m_menuItems[i].get(), m_menuImages[i].get());
    m_menuBar->add(m_menuItems[i].get());
  }
}

// Puts the normal picture back on every menu button before selectMenu marks one.
void QVGameApp::resetMenuImages() {
  for (int i = 0; i < kMenuCount; ++i) qv_ranking::showImage(m_menuItems[i].get(), m_menuImages[i].get());
}

void QVGameApp::setTabImages() {
  for (int tab = 0; tab < kTabCount; ++tab) qv_ranking::showImage(m_tabButtons[tab].get(), m_tabImages[tab].get());
}

// Only a menu whose number equals m_menu is marked. For any other number all buttons stay normal
// and the title and m_topMenuId keep their old values.
void QVGameApp::selectMenu() {
  resetMenuImages();
  for (int i = 0; i < kMenuCount; ++i) {
    if (qv_ranking::kMenus[i].number != m_menu) continue;
    if (m_title.get()) m_title->setText(TString(qv_ranking::kMenus[i].title));
    m_topMenuId = qv_ranking::kMenus[i].item;
    qv_ranking::showImage(m_menuItems[i].get(), m_menuMarkedImages[i].get());
    if (m_menuItems[i].get()) m_menuItems[i]->repaint();
    setTabImages();
    if (m_tabStrip.get()) m_tabStrip->repaint();
  }
  if (m_title.get()) m_title->repaint();
}

// An out-of-range tab, such as the initial -1, is ignored. The strip shows the chosen tab's strip
// image.
void QVGameApp::setTabBackground(int tab) {
  if (m_tabStrip.isNull() || tab < 0 || tab >= kTabCount) return;
  TObjectRef<TBackground> background(QVProductRows::imageBackground(m_stripImages[tab].get()));
  m_tabStrip->setBackground(background.get(), TComponent::BG_NORMAL);
  m_tabStrip->repaint();
}

void QVGameApp::selectView(int code) {
  // Only the four tab codes move m_tab, for example kViewRating 4 gives tab 2, and restart at row
  // 0. Every code resets the window to rows 0 to 9.
  if (code >= kViewPaidBest && code <= kViewNew) {
    m_tab = code - kViewPaidBest;
    m_firstRow = 0;
  }
  m_lastRow = 9;
}

void QVGameApp::reloadList() {
  // Scrolls back to the top before asking, so a new list never opens mid-way.
  if (m_body.get()) m_body->setScrollPosition(CJepPoint(0, 0));
  requestList();
}

void QVGameApp::releaseImageRequest() {
  // m_imageItems belongs to the image request, so it is dropped with it.
  if (m_imageRequest) QVRequestManager::releaseMessage(m_imageRequest);
  m_imageRequest = nullptr;
  m_imageItems = nullptr;
}

void QVGameApp::repaintScreen() {
  if (TApplication* application = JEPPL_getCurrentAppAddress()) application->repaintDirty();
}

void QVGameApp::requestList() {
  // The shown-thumbnail count restarts, so scrolling cancels nothing until the new list shows an
  // image.
  m_shownImageCount = 0;
  // An earlier request is dropped together with its rows, "more" bar and thumbnails, so nothing
  // from the old reply is drawn over the new one.
  if (m_listRequest) {
    QVRequestManager::releaseMessage(m_listRequest);
    m_listRequest = nullptr;
    m_products = nullptr;
    if (m_moreBar.get()) m_moreBar->setVisible(false);
    resetList();
    releaseImageRequest();
    repaintScreen();
  }
  // Asks for kPageSize products of the current menu and tab, starting at 0.
  m_listRequest = QVRequestManager::createMessage(qvproto::kGameBanners);
  if (m_listRequest) {
    m_listRequest->setParam1(m_menu);
    m_listRequest->setParam2(m_tab);
    m_listRequest->setParam3(0);
    m_listRequest->setParam4(kPageSize);
  }
  // Tells this screen's replies from the count request's.
  setRequestWord(1);
  // The listener is set before sending. A request that cannot be made or sent hides the "more" bar
  // and shows the failure message.
  qv_ranking::requests()->setListener(this, m_listRequest);
  if (!m_listRequest || !qv_ranking::requests()->send(m_listRequest)) {
    if (m_moreBar.get()) m_moreBar->setVisible(false);
    showRequestFailed();
  }
}

void QVGameApp::refresh() {
  // The view code says how the reply was asked for. Created and menu views force tab 3 and its
  // strip. Tab views rely on the strip chooseTab already set. Gave-up shows the empty row, and
  // held rebuilds rows and thumbnails from whatever is kept.
  switch (m_viewCode) {
    case kViewCreated:
    case kViewMenu:
      m_tab = 3;
      setTabBackground(3);
      buildRows();
      if (m_body.get()) m_body->setScrollPosition(CJepPoint(0, 0));
      break;
    case kViewPaidBest:
    case kViewFreeBest:
    case kViewRating:
    case kViewNew:
      buildRows();
      if (m_body.get()) m_body->setScrollPosition(CJepPoint(0, 0));
      break;
    case kViewGaveUp:
      setTabBackground(m_tab);
      showEmptyRow();
      break;
    case kViewHeld:
      setTabBackground(m_tab);
      buildRows();
      showImages();
      break;
    default:
      break;
  }
}

void QVGameApp::endExchange() {
  // Ends an exchange: no more request events reach this screen and the loading mark goes away.
  qv_ranking::requests()->clearListener();
  hideLoading();
}

void QVGameApp::onRequestEvent(int event, void* context) {
  auto* message = static_cast<QVMessage*>(context);
  // Count replies go only to QVCommonPage with the request word set back to 0, and skip the QVPage
  // handling below.
  if (message && message->kind == qvproto::kBadgeCount) {
    setRequestWord(0);
    QVCommonPage::onRequestEvent(event, context);
    return;
  }
  const bool image = message && message == m_imageRequest;
  switch (event) {
    case QVRequestManager::kPosted:
      showLoading(0);
      break;
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
      // Only a failed list request is reset. Image failures keep their message.
      if (message && !image && event == QVRequestManager::kFailed) message->reset();
      endExchange();
      if (event == QVRequestManager::kNotAccepted &&
          qv_ranking::requests()->lastResult() == qv_ranking::kNotShownResult) {
        m_viewCode = kViewHeld;
        refresh();
        repaintScreen();
      }
      break;
    case QVRequestManager::kAccepted: {
      // Replies to a request that has since been replaced are ignored.
      if (!message || message != m_listRequest) break;
      auto* reply = dynamic_cast<QVBannerListMessage*>(m_listRequest);
      m_products = reply ? reply->getProductList() : nullptr;
      // A list asked for again after a failure (a reload on showing, the shown tab chosen again) is shown as
      // the tab's list, not as the failure's empty row.
      if ((m_viewCode == kViewGaveUp || m_viewCode == kViewHeld) && m_tab >= 0 && m_tab < kTabCount)
        m_viewCode = kViewPaidBest + m_tab;
      // The list is shown now, and the thumbnails of the built window are asked for. If none can
      // start, the exchange ends here rather than waiting for image steps.
      if (m_list.get()) m_list->setVisible(true);
      refresh();
      repaintScreen();
      if (!loadRowImages()) endExchange();
      break;
    }
    case QVRequestManager::kImageStep:
      if (!image) break;
      // The page count is the index of the row whose image just arrived, so a step past the window
      // ends the exchange.
      if (message->getPageCount() > m_lastRow) {
        endExchange();
        break;
      }
      showImages();
      if (message->kind == qvproto::kImageRequest) {
        endExchange();
      } else {
        // For a per-row request, the exchange ends when the window's last row or the list's last
        // item arrives. Example: m_lastRow 9 and 50 items, step 9 sets the page count to 50 and
        // stops.
        const int k = message->getPageCount();
        QVRecordList* items = message->getItemList();
        const int count = items ? items->getCount() : 0;
        if (k == m_lastRow) {
          // This leaves a page count above m_lastRow whenever the list is longer than the window,
          // so any further step of this message ends at the check above.
          message->setPageCount(count);
          endExchange();
        } else if (k >= count - 1) {
          endExchange();
        }
      }
      break;
    case QVRequestManager::kCancelled:
      // A cancelled list request leaves the empty row. A cancelled image request, as when
      // scrolling, changes nothing on screen.
      if (!image) showEmptyRow();
      break;
    default:
      break;
  }
  // Every event except a count reply still reaches QVPage.
  QVPage::onRequestEvent(event, context);
}

// ---- actions --------------------------------------------------------------------------------------------------

void QVGameApp::chooseMenu(int item) {
  // An unknown item or the menu already shown does nothing. Otherwise the screen returns to tab 3,
  // row 0 and the top with the list hidden, and the new menu's list is asked for.
  const qv_ranking::Menu* menu = qv_ranking::menuOfItem(item);
  if (!menu || menu->number == m_menu) return;
  m_viewCode = kViewMenu;
  m_tab = 3;
  for (int tab = 0; tab < kTabCount; ++tab)
    if (m_tabButtons[tab].get()) m_tabButtons[tab]->setFocusable(tab != 3);
  if (m_list.get()) m_list->setVisible(false);
  m_menu = menu->number;
  m_firstRow = 0;
  selectView(m_viewCode);
  selectMenu();
  reloadList();
}

void QVGameApp::chooseTab(int tab) {
  // The newly chosen tab's button loses focus and the others regain it.
  for (int t = 0; t < kTabCount; ++t)
    if (m_tabButtons[t].get()) m_tabButtons[t]->setFocusable(t != tab);
  const int code = kViewPaidBest + tab;
  switch (tab) {
    case 0:
      // Tab 0 changes the view only when another tab was shown. Tabs 1 and 2 need both the view
      // and the tab to differ. When the view stays, as after a failure, the same list is asked for
      // again.
      if (m_tab != 0) m_viewCode = code;
      break;
    case 1:
    case 2:
      if (m_viewCode != code && m_tab != tab) m_viewCode = code;
      break;
    default:
      // NEW is asked for once: choosing it again while shown sends nothing.
      if (m_viewCode == code || m_tab == tab) return;
      m_viewCode = code;
      break;
  }
  // selectView moves m_tab only for tab codes. A kept gave-up or held code leaves m_tab alone, and
  // the accepted reply maps it back to the tab's view.
  if (m_list.get()) m_list->setVisible(false);
  selectView(m_viewCode);
  setTabBackground(m_tab);
  requestList();
}

bool QVGameApp::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  // An event without a component gets tag 0, which matches none of the branches below.
  const int tag = source ? source->getTag() : 0;
  if (tag == kMoreButtonTag) {
    onMore();
  } else if (tag == QVSearchBarPage::kSearchBarButton) {
    if (m_searchField.get()) search(m_searchField->getText());
  } else if (tag == QVSearchBarPage::kLogo) {
    qv_ranking::pages()->backToRoot(1);
  } else if (qv_ranking::menuOfItem(tag)) {
    chooseMenu(tag);
  } else if (tag == qv_ranking::kSubCategoryButton) {
    if (auto* genres = dynamic_cast<QVGameGenreMain*>(qv_ranking::pages()->getPage(qv_ranking::kSubCategoryPage)))
      genres->setMenu(m_menu);
    qv_ranking::pages()->openPage(qv_ranking::kSubCategoryPage);
  } else {
    // More than one tab entry could match only if two tabs shared a tag.
    for (int tab = 0; tab < kTabCount; ++tab)
      if (tag == qv_ranking::kTabs[tab].button) chooseTab(tab);
  }
  // Later entries of the table (the header buttons) still get the event.
  return false;
}

bool QVGameApp::onSearchEntry(TEvent*) {
  if (m_searchField.get()) search(m_searchField->getText());
  // The entry event is consumed, unlike the button path through onEvent.
  return true;
}

void QVGameApp::search(const TString& word) {
  // Surrounding spaces are trimmed first, so a word of only spaces counts as empty and clears the
  // field after the popup.
  TString text = word.trim();
  if (text.isEmpty()) {
    showMessage(kPopupNoSearchWord, 1, TString(qv_texts::kNoSearchWord), this, true,
                QVSearchBarPage::kNoWordCloseMs, false, QVSearchBarPage::kNoWordDelayMs);
    if (m_searchField.get()) m_searchField->setText(TString(""));
  } else if (std::strcmp(text.c_str(), QVSearchBarPage::kDeveloperCode) == 0) {
    // The exact developer code replaces the root page instead of searching.
    qv_ranking::pages()->backToRoot(0);
    qv_ranking::pages()->replacePage(qv_ranking::kDeveloperIndex);
  } else {
    qv_ranking::pages()->backToRoot(0);
    // The result page gets category 0 and the keyword before it is opened.
    if (auto* result = dynamic_cast<QVSearchResponse*>(qv_ranking::pages()->getPage(qv_ranking::kSearchResultPage))) {
      result->setCategoryIndex(0);
      result->setKeyword(text);
    }
    qv_ranking::pages()->openPage(qv_ranking::kSearchResultPage);
  }
}

bool QVGameApp::openProduct(TEvent* event) {
  // The chosen row index comes with the event. Indices outside the shown rows are consumed without
  // opening anything.
  const int index = event ? static_cast<int>(event->getComponentEventParam()) : -1;
  if (index < 0 || index >= productCount()) return true;
  // Example: a menu title followed by the NEW tab's suffix becomes the detail page's heading.
  TString heading(m_title.get() ? m_title->getText() : TString(""));
  if (m_tab >= 0 && m_tab < kTabCount) heading += qv_ranking::kTabs[m_tab].suffix;
  // The detail page receives the whole product list with the chosen index, not just the shown
  // rows.
  if (auto* detail = dynamic_cast<QVProductDetail*>(qv_ranking::pages()->getPage(qv_ranking::kProductPage)))
    detail->setItemList(m_products, index, heading, m_menu);
  qv_ranking::pages()->openPage(qv_ranking::kProductPage);
  return true;
}

bool QVGameApp::onPopupResult(TEvent* event) {
  // Only network and protocol popups with the listed results change the view. Every popup is then
  // handed to onMessageResult.
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  const int result = messageBox ? messageBox->getResult() : 0;
  // This is the same repaint and re-request as onRetry, without hiding a message.
  if (box->getTag() == kPopupNetwork && result == 3) {
    if (TWindow* root = getRootWindow()) root->repaint();
    if (TWindowStack* stack = QVUi_windowStack()) stack->repaintDirty(true);
    requestList();
  } else if (box->getTag() == kPopupNetwork && result == 4) {
    m_viewCode = kViewGaveUp;
    refresh();
  } else if (box->getTag() == kPopupProtocol && result == 1) {
    m_viewCode = kViewHeld;
    refresh();
  }
  return onMessageResult(event);
}

bool QVGameApp::onRowPressed(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  // The pressed component's tag finds the row container in the list, which gets the focused row
  // style. Returning false lets other entries see the press.
  if (source && m_list.get())
    if (auto* row = dynamic_cast<TContainer*>(m_list->findComponentByTag(source->getTag())))
      applyFocused(kProductRow, row, 0);
  return false;
}

bool QVGameApp::onRowReleased(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  // Release mirrors the press and puts the normal style back on the row.
  if (source && m_list.get())
    if (auto* row = dynamic_cast<TContainer*>(m_list->findComponentByTag(source->getTag())))
      applyNormal(kProductRow, row, 0);
  return false;
}

// ---- rows -----------------------------------------------------------------------------------------------------

int QVGameApp::productCount() const { return m_products ? std::min(m_products->getCount(), kShownRows) : 0; }

void QVGameApp::resetList() {
  // The list shrinks back to a single row's height at kListTop, and every built row is cleared.
  if (m_list.isNull()) return;
  m_list->setBounds(0, qv_ranking::kListTop, 480, qv_ranking::kRowHeight);
  m_rows.clear();
  if (m_body.get()) m_body->repaint();
}

void QVGameApp::buildRows() {
  // The first window, rows 0 to 9, starts from a cleared list. Later windows from onMore append to
  // the rows already built.
  if (m_lastRow < 10) resetList();
  const int n = productCount();
  if (n == 0) {
    showEmptyRow();
    return;
  }
  const int last = std::min(m_lastRow, n - 1);
  for (int i = std::max(m_firstRow, 0); i <= last; ++i) addRow(i, m_products->at<QVProductInfo>(i));
  // When the window reaches the end, the list spans all n rows and the bar hides. Otherwise it
  // spans rows 0 to m_lastRow, and the bar sits kMoreGap below. Example: n 50, m_lastRow 9 gives
  // 10 rows and a bar; n 7 gives 7 rows and no bar.
  int height = n * qv_ranking::kRowHeight;
  if (m_lastRow >= n - 1 || m_lastRow >= kShownRows - 1) {
    if (m_moreBar.get()) m_moreBar->setVisible(false);
  } else {
    height = (m_lastRow + 1) * qv_ranking::kRowHeight;
    if (m_moreBar.get()) {
      m_moreBar->setBounds(0, height + qv_ranking::kMoreGap, 480, qv_ranking::kRowHeight);
      m_moreBar->setVisible(true);
    }
  }
  // The list never shrinks below one row's height.
  if (m_list.get()) m_list->setBounds(0, qv_ranking::kListTop, 480, std::max(height, qv_ranking::kRowHeight));
  if (m_body.get()) {
    m_body->setLayoutNeeded(true);
    m_body->validate();
  }
}

void QVGameApp::addRow(int index, const QVProductInfo* product) {
  // A row the builder refuses causes no repaint.
  if (!m_rows.fill(index, product, badgeShown())) return;
  if (TWindow* root = getRootWindow()) root->repaint();
}

void QVGameApp::showEmptyRow() {
  if (m_list.isNull()) return;
  // The builder shows the no-products text, which is also used for failures.
  m_rows.showEmptyRow(qv_ranking::kNoProducts);
  m_list->repaint();
}

void QVGameApp::onMore() {
  // Advances to the next ten rows, capped at the last shown product. Example: 9 with 50 products
  // gives rows 10 to 19, and with 15 products gives 10 to 14. Thumbnails follow the new window as
  // the visible range.
  m_firstRow = m_lastRow + 1;
  m_lastRow = std::min(m_firstRow + 9, productCount() - 1);
  buildRows();
  m_visibleFirst = m_firstRow;
  m_visibleLast = m_lastRow;
  loadVisibleImages();
}

// ---- thumbnails -----------------------------------------------------------------------------------------------

bool QVGameApp::loadRowImages() {
  // A fresh image request is built over the whole product list, but only rows firstRow to
  // min(lastRow, 49) are loaded now. A result of 0 from the loader counts as not started.
  releaseImageRequest();
  m_imageRequest = QVRequestManager::createImageRequestForList(m_products);
  if (!m_imageRequest) return false;
  m_imageItems = m_imageRequest->getItemList();
  qv_ranking::requests()->setListener(this, m_imageRequest);
  return qv_ranking::requests()->loadImages(m_imageRequest, m_firstRow, std::min(m_lastRow, kShownRows - 1)) != 0;
}

void QVGameApp::showImages() {
  // No image request means no thumbnails, and the empty row is shown.
  if (!m_imageRequest) {
    showEmptyRow();
    return;
  }
  m_imageItems = m_imageRequest->getItemList();
  const int last = std::min(m_lastRow, kShownRows - 1);
  if (m_imageItems && m_imageItems->getCount() > 0) {
    // A whole-list request repaints every row of the window. A per-row request shows only the row
    // named by its page count.
    if (m_imageRequest->kind == qvproto::kImageRequest) {
      for (int i = 0; i <= last; ++i) showRowImage(i);
    } else {
      showRowImage(m_imageRequest->getPageCount());
    }
    return;
  }
  // With no items, the rows up to the window's end get the no-image look.
  m_rows.showNoImages(last);
}

void QVGameApp::showRowImage(int index) {
  // Rows outside 0 to 49 are ignored, and a missing item is shown as a null image.
  if (index < 0 || index >= kShownRows) return;
  auto* item = m_imageItems ? m_imageItems->at<QVImageItem>(index) : nullptr;
  TImage* image = item ? item->getImage() : nullptr;
  if (!m_rows.setImage(index, image)) return;
  if (image) {
    // The count of shown images decides whether scrolling must cancel loading. Row 0 gets the
    // badge only once its image arrives.
    ++m_shownImageCount;
    if (index == 0) m_rows.showBadge(badgeShown());
  }
  if (TContainer* row = m_rows.row(index)) row->repaint();
}

void QVGameApp::loadVisibleImages() {
  if (!m_imageRequest) return;
  int a = m_visibleFirst;
  int b = m_visibleLast;
  // A narrow view is widened, two rows back when it does not start near the top and one row ahead
  // inside the list. Example: 10 to 12 becomes 8 to 13.
  if (b - a < 4) {
    if (a > 2) a -= 2;
    if (b < m_rows.listCount() - 1) b += 1;
  }
  QVRecordList* items = m_imageRequest->getItemList();
  // The range is clamped to the items, capped at 50. With no items, b is -1 and nothing is loaded.
  const int count = items ? std::min(items->getCount(), kShownRows) : 0;
  a = std::max(a, 0);
  b = std::min(b, count - 1);
  for (int i = a; i <= b; ++i) {
    auto* item = items->at<QVImageItem>(i);
    // The first item with neither value nor data starts one load from that item to b. Items
    // already loaded are skipped, and a fully loaded range sends nothing.
    if (item && item->getValue() == 0 && !item->getData()) {
      showLoading(0);
      qv_ranking::requests()->setListener(this, m_imageRequest);
      qv_ranking::requests()->loadImages(m_imageRequest, i, b);
      return;
    }
  }
}

// ---- scrolling ------------------------------------------------------------------------------------------------

bool QVGameApp::onVisibleRangeChanged(TEvent* event) {
  // The list announces the new first row with the event and still holds the previous range while it is
  // delivered: the new last row keeps the span.
  const int first = event ? static_cast<int>(event->getComponentEventParam()) : 0;
  // Example: a previous range of 0 to 4 and a new first row of 3 give 3 to 7.
  int oldFirst = m_visibleFirst, oldLast = m_visibleLast;
  if (m_list.get()) m_list->getVisibleRange(&oldFirst, &oldLast);
  m_visibleFirst = first;
  m_visibleLast = first + std::max(oldLast - oldFirst, 0);
  // Once thumbnails are showing, loading stops while the list moves: the listener is dropped, the
  // HTTP session is cancelled, and a reload is marked for when scrolling stops.
  if (m_shownImageCount > 0) {
    m_reloadPending = 1;
    qv_ranking::requests()->clearListener();
    QVHttpSession::getInstance()->cancel();
  }
  return true;
}

bool QVGameApp::onScrollStopped(TEvent*) {
  // The marked reload runs once, and only when the list has rows, for the range last recorded by
  // onVisibleRangeChanged.
  if (m_reloadPending) {
    m_reloadPending = 0;
    if (m_rows.listCount() > 0) loadVisibleImages();
  }
  return true;
}
