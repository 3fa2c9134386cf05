// The maker's section main screen: the menu request, then the main request with the first menu entry; category
// rows (at most kMaxCategoryRows, kept for the screen's life) with the DP icons; banner slots (at most
// kMaxBannerSlots) filled by one image request, the default banner where none can be shown; arrows that step the
// banner pane and wrap around at both ends.
#include "qv_samsung_mall_main.h"

#include <algorithm>

#include "jeppl_system.h"
#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_list_screen.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_product_detail.h"
#include "qv_product_rows.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_samsung_mall_list.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_application.h"
#include "t_background.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace mall_main {

// kOwn is the package that the constructor passes to setResource, so ids built by ownId come from
// this screen's own resource file. Ids built by poolId come from package kPool, and findComponents
// reads their images from getResourcePool().
constexpr int kOwn = 147;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

// These tags belong to components in the screen's resource. findComponents looks the panes and
// list up by them, and onEvent compares an event source's tag with the two arrow tags.
constexpr int kPreviousBanner = ownId(0x03);
constexpr int kList = ownId(0x09);
constexpr int kContentPane = ownId(0x0B);
constexpr int kBannerPane = ownId(0x0D);
constexpr int kNextBanner = ownId(0x0E);
constexpr int kListLook = ownId(0x08);
constexpr int kLabelLook = ownId(0x0C);
constexpr int kDefaultBannerImage = ownId(0x1F);
constexpr int kRowBackgroundImage = poolId(0x43);
constexpr int kPlaceholderImage = poolId(0x6A);
// The icon of each DP number from 0 to 8 (0: none).
constexpr int kIconImages[QVSamsungMallMain::kDpIcons] = {
    0, ownId(0x09), 0, ownId(0x0F), ownId(0x11), ownId(0x13), ownId(0x17), ownId(0x15), ownId(0x19)};
// Banner slots that open their product when touched.
constexpr int kOpeningSlots = 3;
// This is the size of the buffer that categoryText formats a row's text into; that size is also
// the bound it passes to QVLStd_snprintf.
constexpr int kRowTextBytes = 256;

// Alignments: left and vertically centred, centred both ways.
constexpr int kAlignLeft = 0x11;
// Used for banner slots, the default banner slot and the empty-list label.
constexpr int kAlignCentre = 0x12;

// "%s (%d)", "MALL > 배너"
constexpr char kRowFormat[] = "%s (%d)";
// Passed as the heading text when a touched banner hands the banner list to the product detail
// page.
constexpr char kBannerHeading[] = "MALL > \xB9\xE8\xB3\xCA";

// Every setListener, clearListener and send on this screen goes through this one manager instance.
QVRequestManager* requests() { return QVRequestManager::getInstance(); }
// Paints the dirty areas at once rather than waiting; it does nothing when there is no current
// application.
void repaintNow() {
  if (TApplication* application = JEPPL_getCurrentAppAddress()) application->repaintDirty();
}

}  // namespace mall_main

// Ids built by ownId refer to the package kOwn registered here.
QVSamsungMallMain::QVSamsungMallMain() { setResource("resources/QVSamsungMallMain.res", mall_main::kOwn); }

// A closed screen has left the request manager already: the messages alone go.
QVSamsungMallMain::~QVSamsungMallMain() {
  // releaseAll nulls all three pointers on close, so only a screen that is destroyed without being
  // closed still holds messages here.
  QVRequestManager::releaseMessage(m_menuRequest);
  QVRequestManager::releaseMessage(m_mainRequest);
  QVRequestManager::releaseMessage(m_images);
}

// Rows get tags from kRowTag upward in categoryRow, and the press and release entries cover that
// tag range. Popup closes with ids 3260 to 3275 go to onMessageResult, and action events go to
// onEvent.
const TEventMapEntry* QVSamsungMallMain::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVSamsungMallMain::onEvent, -1, -1, kQVAction),
      qvEntry(&QVSamsungMallMain::openCategory, mall_main::kList, kQVItemChosen),
      qvEntry(&QVSearchBarPage::onSearchSubmit, kSearchField, kQVEntryFinished),
      qvEntry(&QVSamsungMallMain::onMessageResult, 3260, 3275, kQVPopupClosed),
      qvEntry(&QVSamsungMallMain::onRowPressed, kRowTag, kRowTag + kMaxCategoryRows, kQVPressed),
      qvEntry(&QVSamsungMallMain::onRowReleased, kRowTag, kRowTag + kMaxCategoryRows, kQVReleased),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// A null name is formatted as an empty string. For example, name "TV" with count 12 gives "TV
// (12)".
TString QVSamsungMallMain::categoryText(const char* name, int count) {
  char text[mall_main::kRowTextBytes];
  QVLStd_snprintf(text, sizeof text, mall_main::kRowFormat, name ? name : "", count);
  return TString(text);
}

// kIconImages has 0 for DP numbers 0 and 2, so findComponents loads no image for them. A number
// outside 0..8, such as -1 or 9, returns null without touching the array.
TImage* QVSamsungMallMain::dpIcon(int dpNumber) const {
  return dpNumber >= 0 && dpNumber < kDpIcons ? m_icons[dpNumber].get() : nullptr;
}

// Both counts are 0 before a main reply arrives and after releaseAll.
int QVSamsungMallMain::bannerCount() const { return m_banners ? m_banners->getCount() : 0; }

int QVSamsungMallMain::categoryCount() const { return m_categories ? m_categories->getCount() : 0; }

// ---- the page contract ----------------------------------------------------------------------------------------

void QVSamsungMallMain::findComponents() {
  // The own reader is found by the package of kListLook's id. Each lookup below may fail, and
  // later code checks every reference before using it.
  TResourceReader* pool = getResourcePool();
  TResourceReader* own = TResourceReader::findReaderForPackage(mall_main::kListLook);
  if (TWindow* root = getRootWindow()) {
    m_contentPane = dynamic_cast<TScrollPane*>(root->findComponentByTag(mall_main::kContentPane));
    m_bannerPane = dynamic_cast<TScrollPane*>(root->findComponentByTag(mall_main::kBannerPane));
    m_list = dynamic_cast<TList*>(root->findComponentByTag(mall_main::kList));
  }
  if (own) {
    m_listLook = own->getComponentUi(mall_main::kListLook, true, nullptr);
    m_labelLook = own->getComponentUi(mall_main::kLabelLook, true, nullptr);
    m_defaultBanner = own->getImage(mall_main::kDefaultBannerImage, true, -1, -1);
    for (int i = 0; i < kDpIcons; ++i)
      if (mall_main::kIconImages[i]) m_icons[i] = own->getImage(mall_main::kIconImages[i], true, -1, -1);
  }
  if (pool) {
    m_rowBackground = pool->getImage(mall_main::kRowBackgroundImage, true, -1, -1);
    m_placeholder = pool->getImage(mall_main::kPlaceholderImage, true, -1, -1);
  }
  // The banner scroll bar is hidden; scrollBannerNext and scrollBannerPrevious move the pane by
  // whole banner widths.
  if (m_bannerPane.get()) {
    m_bannerPane->setScrollDirection(1);
    m_bannerPane->setScrollBarShown(false);
  }
  if (m_list.get()) {
    m_list->setItemStyle(TList::STYLE_PLAIN);
    if (m_listLook.get()) m_list->setComponentUi(m_listLook.get(), true);
  }
  // The banner arrows stand over the banner pane: the content pane paints and hit-tests its children in their own
  // order, whichever has the focus.
  if (m_contentPane.get()) m_contentPane->setPlainChildOrder(true);
  // A value of 0 marks a slot that has no loaded picture. createBannerSlots gives such slots the
  // placeholder, and showBanner loads their pictures.
  std::fill(std::begin(m_bannerValues), std::end(m_bannerValues), 0);
}

void QVSamsungMallMain::onCreate() {
  findComponents();
  g_buildTopMenu = 0;
  QVSearchBarPage::onCreate();
}

// The page is kept only when the main reply and the image request are both complete and no image
// is pending. For example, a screen left while banners were still loading starts again from the
// menu request.
void QVSamsungMallMain::onResume() {
  // The count request is on its way: its reply shows the page again.
  if (!requestBadgeCount(false)) return;
  bool kept = m_mainRequest && !m_mainRequest->isIncomplete() && m_images && !m_images->isIncomplete() &&
              !QVUtil::hasPendingImages(m_imageItems);
  if (!kept) requestMenu();
  QVCommonPage::onResume();
}

// The record lists were read from these messages, so they are nulled together with them. The
// listener is cleared only when some request exists.
void QVSamsungMallMain::releaseAll() {
  QVRequestManager* manager = mall_main::requests();
  if (m_menuRequest || m_mainRequest || m_images) manager->clearListener();
  QVRequestManager::releaseMessage(m_menuRequest);
  QVRequestManager::releaseMessage(m_mainRequest);
  QVRequestManager::releaseMessage(m_images);
  m_menuRequest = m_mainRequest = m_images = nullptr;
  m_menus = m_banners = m_categories = m_imageItems = nullptr;
}

void QVSamsungMallMain::onClose() {
  releaseAll();
  QVCommonPage::onClose();
}

bool QVSamsungMallMain::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVSamsungMallMain::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
// The section is open already.
bool QVSamsungMallMain::onSearchButton(TEvent*) { return true; }

bool QVSamsungMallMain::onBackButton(TEvent*) {
  // The page manager closes this page.
  QVPageManager::getInstance()->closePage(1);
  return true;
}

// ---- the requests --------------------------------------------------------------------------------------------

void QVSamsungMallMain::requestMenu() {
  // Stage 0 tells onReply that the reply is a menu. Repeating the request first stops listening,
  // then drops the old menu, the banners and the category rows and repaints before sending again.
  m_stage = 0;
  if (m_menuRequest) {
    mall_main::requests()->clearListener();
    QVRequestManager::releaseMessage(m_menuRequest);
    m_menuRequest = nullptr;
    m_menus = nullptr;
    clearBanners();
    resetCategoryList();
    mall_main::repaintNow();
  }
  m_menuRequest = QVRequestManager::createMessage(qvproto::kMallMenu);
  // If creation fails, the screen stays at stage 0 with nothing sent. If sending fails, the
  // failure popup is shown.
  if (!m_menuRequest) return;
  setRequestWord(1);
  mall_main::requests()->setListener(this, m_menuRequest);
  if (!mall_main::requests()->send(m_menuRequest)) showRequestFailed();
}

void QVSamsungMallMain::requestMain() {
  // Stage 1 makes the next reply go to takeMainReply.
  m_stage = 1;
  if (m_mainRequest) {
    QVRequestManager::releaseMessage(m_mainRequest);
    m_mainRequest = nullptr;
    m_banners = m_categories = nullptr;
    resetCategoryList();
    mall_main::repaintNow();
  }
  m_mainRequest = QVRequestManager::createMessage(qvproto::kMallMain);
  if (!m_mainRequest) return;
  // The main request is asked with the first menu entry. onReply calls this only when the menu
  // list has at least one entry.
  if (auto* main = dynamic_cast<QVMallMainMessage*>(m_mainRequest))
    main->setMenu(m_menus ? m_menus->at<QVMenuInfo>(0) : nullptr);
  setRequestWord(1);
  mall_main::requests()->setListener(this, m_mainRequest);
  if (!mall_main::requests()->send(m_mainRequest)) showRequestFailed();
}

void QVSamsungMallMain::onRequestEvent(int event, void* context) {
  // Badge-count events go only to the common page and return early, so they skip the stage
  // handling and QVPage's handler.
  auto* message = static_cast<QVMessage*>(context);
  if (message && message->kind == qvproto::kBadgeCount) {
    setRequestWord(0);
    QVCommonPage::onRequestEvent(event, context);
    return;
  }
  switch (event) {
    case QVRequestManager::kPosted:
      // Loading is shown for the menu or main request; banner image requests leave the stage at 1.
      if (m_stage == 0 || m_stage == 1) showLoading(0);
      break;
    case QVRequestManager::kNotAccepted:
      mall_main::requests()->clearListener();
      // Only the main request is reset, and only in stage 1; a rejected menu request just stops
      // listening.
      if (m_stage == 1 && message && message == m_mainRequest) message->reset();
      hideLoading();
      break;
    case QVRequestManager::kAccepted:
      showLoading(0);
      onReply();
      break;
    case QVRequestManager::kImageStep:
      // An image step counts only for the current image request, which also means m_images is not
      // null when onImage runs.
      if (message && message == m_images) onImage();
      break;
    case QVRequestManager::kCancelled:
      mall_main::requests()->clearListener();
      break;
    default:
      break;
  }
  QVPage::onRequestEvent(event, context);
}

void QVSamsungMallMain::onReply() {
  // An empty or missing menu list ends the chain with the loading indicator hidden, and no main
  // request is made.
  if (m_stage == 0) {
    m_menus = m_menuRequest ? m_menuRequest->getCategoryList() : nullptr;
    if (m_menus && m_menus->getCount() > 0) {
      requestMain();
    } else {
      hideLoading();
    }
    return;
  }
  takeMainReply(m_mainRequest);
  // Loading stays shown while images come in; onImage hides it at the last step.
  if (!requestBannerImages()) hideLoading();
}

// A reply that is not a mall main message yields null lists. buildCategoryRows then shows the
// empty row, and createBannerSlots leaves the banners as they are.
void QVSamsungMallMain::takeMainReply(QVMessage* reply) {
  auto* main = dynamic_cast<QVMallMainMessage*>(reply);
  m_banners = main ? main->getBannerList() : nullptr;
  m_categories = main ? main->getDisplayList() : nullptr;
  buildCategoryRows();
  createBannerSlots();
}

// Banners are redrawn at every step. For a batch request the screen keeps listening until the page
// count reaches count - 1. For example, with 4 items, steps at page counts 0 to 2 continue and the
// step at 3 finishes. Other kinds finish at their first step.
void QVSamsungMallMain::onImage() {
  showBanners();
  QVRecordList* items = m_images->getItemList();
  int count = items ? items->getCount() : 0;
  if (!(m_images->kind == qvproto::kImageBatch && m_images->getPageCount() < count - 1)) {
    mall_main::requests()->clearListener();
    hideLoading();
  }
}

bool QVSamsungMallMain::onMessageResult(TEvent* event) {
  // Result 3 from the network popup starts the whole request chain again. Result 4 from the
  // network popup, or result 1 from the protocol popup, leaves the list showing the empty row.
  // Every result is then passed to QVPage.
  const auto [id, result] = qv_list_screen::popupResult(event);
  if (id == kPopupNetwork && result == 3) {
    qv_list_screen::repaintWithStack(this);
    requestMenu();
  } else if ((id == kPopupNetwork && result == 4) || (id == kPopupProtocol && result == 1)) {
    showEmptyRow();
  }
  return QVPage::onMessageResult(event);
}

// ---- categories ----------------------------------------------------------------------------------------------

void QVSamsungMallMain::resetCategoryList() {
  // The list shrinks to one row at kListTop. The rows themselves stay in m_rows and are added
  // again by buildCategoryRows.
  if (m_list.isNull()) return;
  m_list->setBounds(0, kListTop, 480, kRowHeight);
  m_list->removeAll();
  if (TWindow* root = getRootWindow()) root->repaint();
}

// Each index is built once and kept for the screen's life. The row sits at y = 86 × index, so
// index 2 is at y 172. buildCategoryRows relies on the icon being component 0 and the label being
// component 1.
TContainer* QVSamsungMallMain::categoryRow(int index) {
  if (index < 0 || index >= kMaxCategoryRows) return nullptr;
  if (m_rows[index].isNull()) {
    auto* row = new TContainer();
    m_rows[index] = row;
    row->setBounds(0, kRowHeight * index, 480, kRowHeight);
    row->setTouchFallback(true);
    row->setFocusable(true);
    row->setTag(kRowTag + index);
    auto* icon = new TImageLabel();
    icon->setBounds(13, 7, 60, 60);
    row->add(icon);
    auto* label = new TLabel();
    label->setBounds(80, 30, 400, 28);
    if (m_labelLook.get()) label->setComponentUi(m_labelLook.get(), true);
    label->setAlignment(mall_main::kAlignLeft);
    row->add(label);
  }
  return m_rows[index].get();
}

// Rows beyond kMaxCategoryRows are not built, whatever the reply holds.
void QVSamsungMallMain::buildCategoryRows() {
  // Icons are set only when a row is first built; a reused row keeps its icon and only gets new
  // label text.
  resetCategoryList();
  if (m_list.isNull()) return;
  int n = std::min(categoryCount(), static_cast<int>(kMaxCategoryRows));
  int built = 0;
  for (int i = 0; i < n; ++i) {
    auto* category = m_categories->at<QVDisplayInfo>(i);
    if (!category) continue;
    bool made = m_rows[i].isNull();
    TContainer* row = categoryRow(i);
    if (made)
      if (auto* icon = dynamic_cast<TImageLabel*>(row->getComponent(0)))
        icon->setImage(dpIcon(category->getDpNumber()), true, false);
    if (auto* label = dynamic_cast<TLabel*>(row->getComponent(1)))
      label->setText(categoryText(category->getName(), category->count));
    m_list->addItem(row, 0, -1, true);
    // The last item of the list is the row just added, so only that row gets the background.
    if (TComponent* item = m_list->getComponent(m_list->getComponentCount() - 1)) {
      TObjectRef<TBackground> background(QVProductRows::imageBackground(m_rowBackground.get()));
      item->setBackground(background.get(), 1);
    }
    // built is one past the last index added, so the height below covers every index up to it. For
    // example, 3 categories give a list 258 high starting at y 176.
    built = i + 1;
  }
  if (built == 0) {
    showEmptyRow();
    return;
  }
  m_list->setBounds(0, kListTop, 480, built * kRowHeight);
  if (m_contentPane.get()) m_contentPane->setLayoutNeeded(true);
  if (TWindow* root = getRootWindow()) root->repaint();
}

// The empty row is a single label added as a non-focusable item, with the same background as the
// category rows.
void QVSamsungMallMain::showEmptyRow() {
  if (m_list.isNull()) return;
  m_list->removeAll();
  m_list->setBounds(0, kListTop, 480, kRowHeight);
  TObjectRef<TLabel> label(new TLabel());
  label->setFocusable(false);
  if (m_labelLook.get()) label->setComponentUi(m_labelLook.get(), true);
  label->setText(TString(QVProductRows::kNoProducts));
  label->setBounds(0, 0, 480, kRowHeight);
  label->setAlignment(mall_main::kAlignCentre);
  m_list->addItem(label.get(), 0, -1, false);
  if (TComponent* item = m_list->getComponent(0)) {
    TObjectRef<TBackground> background(QVProductRows::imageBackground(m_rowBackground.get()));
    item->setBackground(background.get(), 1);
  }
  m_list->repaint();
}

bool QVSamsungMallMain::openCategory(TEvent* event) {
  // The chosen item's index is handed to page 38, along with the category list and the first menu
  // entry, when that page is a QVSamsungMallList. Page 38 is opened either way.
  int index = event ? static_cast<int>(event->getComponentEventParam()) : -1;
  QVPageManager* pages = QVPageManager::getInstance();
  if (auto* list = dynamic_cast<QVSamsungMallList*>(pages->getPage(38))) {
    list->categoryIndex = index;
    list->categories = m_categories;
    list->menuEntry = m_menus ? m_menus->at<QVMenuInfo>(0) : nullptr;
  }
  pages->openPage(38);
  return false;
}

// The DP number of the category of the row a touch went down or came up on.
bool QVSamsungMallMain::onRowPressed(TEvent* event) {
  // The row's tag minus kRowTag is the category index, so tag 3002 is category 2. With no row or
  // no categories, DP number 0 is used.
  TContainer* row = qv_list_screen::eventRow(m_list.get(), event);
  auto* category = row && m_categories ? m_categories->at<QVDisplayInfo>(row->getTag() - kRowTag) : nullptr;
  applyFocused(kMakerMenuRow, row, category ? category->getDpNumber() : 0);
  return false;
}

bool QVSamsungMallMain::onRowReleased(TEvent* event) {
  TContainer* row = qv_list_screen::eventRow(m_list.get(), event);
  auto* category = row && m_categories ? m_categories->at<QVDisplayInfo>(row->getTag() - kRowTag) : nullptr;
  applyNormal(kMakerMenuRow, row, category ? category->getDpNumber() : 0);
  return false;
}

// ---- banners -------------------------------------------------------------------------------------------------

void QVSamsungMallMain::clearBanners() {
  // Slots leave the pane but stay in m_slots, and their values are left unchanged.
  if (m_bannerPane.isNull()) return;
  m_bannerPane->removeAll();
  m_bannerPane->repaint();
}

// Slot i sits at x = 480 × i, so slot 3 is at x 1440. Its tag, kBannerTag + i, is how onEvent maps
// a touch back to its banner.
TImageLabel* QVSamsungMallMain::bannerSlot(int index) {
  if (index < 0 || index >= kMaxBannerSlots) return nullptr;
  if (m_slots[index].isNull()) {
    m_slots[index] = new TImageLabel();
    m_slots[index]->setTag(kBannerTag + index);
    m_slots[index]->setFocusable(true);
    m_slots[index]->setBounds(kBannerWidth * index, 0, kBannerWidth, kBannerHeight);
  }
  return m_slots[index].get();
}

// Slots beyond kMaxBannerSlots are not built, whatever the reply holds.
void QVSamsungMallMain::createBannerSlots() {
  // With no banner list at all, the pane is left untouched. An empty list gets the default banner
  // instead.
  if (!m_banners) return;
  int n = std::min(bannerCount(), static_cast<int>(kMaxBannerSlots));
  if (n == 0) {
    showDefaultBanner();
    return;
  }
  for (int i = 0; i < n; ++i) {
    // A slot that already holds a loaded picture is left alone. Each other slot gets the
    // placeholder and is added to the pane unless it is already a child of it.
    if (m_bannerValues[i] != 0) continue;
    TImageLabel* slot = bannerSlot(i);
    slot->setImage(m_placeholder.get(), true, false);
    slot->setAlignment(mall_main::kAlignCentre);
    if (m_bannerPane.get() && slot->getParent() != m_bannerPane.get()) m_bannerPane->add(slot);
  }
  if (m_bannerPane.get()) m_bannerPane->repaint();
}

// Any earlier image request is replaced. A false result, meaning nothing was created or send
// returned 0, makes onReply hide the loading indicator.
bool QVSamsungMallMain::requestBannerImages() {
  if (m_images) {
    QVRequestManager::releaseMessage(m_images);
    m_images = nullptr;
    m_imageItems = nullptr;
  }
  m_images = QVRequestManager::createImageRequestForList(m_banners);
  if (!m_images) return false;
  mall_main::requests()->setListener(this, m_images);
  return mall_main::requests()->send(m_images) != 0;
}

void QVSamsungMallMain::showBanners() {
  if (!m_images) {
    showDefaultBanner();
    return;
  }
  m_imageItems = m_images->getItemList();
  int count = m_imageItems ? m_imageItems->getCount() : 0;
  if (count > 0) {
    // A whole-list request refreshes every banner. Other kinds refresh only the banner at the
    // request's current page count.
    if (m_images->kind == qvproto::kImageRequest) {
      for (int i = 0; i < bannerCount(); ++i) showBanner(i);
    } else {
      showBanner(m_images->getPageCount());
    }
    return;
  }
  if (bannerCount() == 0) {
    showDefaultBanner();
    return;
  }
  // When no pictures arrived but banners exist, every built slot shows the default image.
  for (const TObjectRef<TImageLabel>& slot : m_slots)
    if (slot.get()) {
      slot->setImage(m_defaultBanner.get(), true, false);
      slot->repaint();
    }
  mall_main::repaintNow();
}

void QVSamsungMallMain::showBanner(int index) {
  int n = bannerCount();
  // With no banners, the default banner is shown and the index check below then returns.
  if (n == 0) showDefaultBanner();
  if (index < 0 || index >= n || index >= kMaxBannerSlots) return;
  auto* item = m_imageItems ? m_imageItems->at<QVImageItem>(index) : nullptr;
  // A slot that already shows this item's value is not reloaded.
  if (m_bannerValues[index] > 0 && item && item->getValue() == m_bannerValues[index]) return;
  TImage* image = item ? item->getImage() : nullptr;
  TImageLabel* slot = bannerSlot(index);
  if (image) {
    slot->setImage(image, true, false);
    m_bannerValues[index] = item->getValue();
  } else {
    // Value 0 lets a later step load this slot again.
    slot->setImage(m_defaultBanner.get(), true, false);
    m_bannerValues[index] = 0;
  }
  slot->repaint();
  mall_main::repaintNow();
}

void QVSamsungMallMain::showDefaultBanner() {
  if (m_bannerPane.isNull()) return;
  // Zeroing the values makes createBannerSlots treat every slot as unloaded next time. Each call
  // creates a new default slot.
  m_bannerPane->removeAll();
  std::fill(std::begin(m_bannerValues), std::end(m_bannerValues), 0);
  m_defaultSlot = new TImageLabel();
  m_defaultSlot->setBounds(0, 0, kBannerWidth, kBannerHeight);
  m_defaultSlot->setImage(m_defaultBanner.get(), true, false);
  m_defaultSlot->setAlignment(mall_main::kAlignCentre);
  m_bannerPane->add(m_defaultSlot.get());
  m_bannerPane->repaint();
}

void QVSamsungMallMain::scrollBannerNext() {
  int n = std::min(bannerCount(), static_cast<int>(kMaxBannerSlots));
  if (m_bannerPane.isNull() || n == 0) return;
  // The current banner is the scroll x divided by the banner width. With 3 banners, x 960 gives k
  // 2 = n - 1, so the pane wraps back to 0; x 480 steps on to 960.
  int k = m_bannerPane->getScrollPosition().x / kBannerWidth;
  m_bannerPane->setScrollPosition(CJepPoint(k < n - 1 ? (k + 1) * kBannerWidth : 0, 0));
  m_bannerPane->repaint();
}

void QVSamsungMallMain::scrollBannerPrevious() {
  int n = std::min(bannerCount(), static_cast<int>(kMaxBannerSlots));
  if (m_bannerPane.isNull() || n == 0) return;
  int k = m_bannerPane->getScrollPosition().x / kBannerWidth;
  // From x 0 the pane wraps to the last banner, which is at x 960 when there are 3 banners.
  m_bannerPane->setScrollPosition(CJepPoint(k > 0 ? (k - 1) * kBannerWidth : (n - 1) * kBannerWidth, 0));
  m_bannerPane->repaint();
}

bool QVSamsungMallMain::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  int tag = source ? source->getTag() : 0;
  // Only the first kOpeningSlots slots (tags 10000 to 10002) open a product, and only when their
  // banner has a non-empty id. Every event ends with onTopMenuEvent.
  if (tag >= kBannerTag && tag < kBannerTag + mall_main::kOpeningSlots) {
    int i = tag - kBannerTag;
    auto* banner = i < bannerCount() ? m_banners->at<QVBannerInfo>(i) : nullptr;
    if (banner && banner->getId()[0]) {
      QVPageManager* pages = QVPageManager::getInstance();
      // Page 5 gets the banner list and the index when it is a QVProductDetail, and it is opened
      // either way.
      if (auto* detail = dynamic_cast<QVProductDetail*>(pages->getPage(5)))
        detail->setBannerList(m_banners, i, TString(mall_main::kBannerHeading), -1);
      pages->openPage(5);
    }
  } else if (tag == mall_main::kPreviousBanner) {
    scrollBannerPrevious();
  } else if (tag == mall_main::kNextBanner) {
    scrollBannerNext();
  }
  return onTopMenuEvent(event);
}
