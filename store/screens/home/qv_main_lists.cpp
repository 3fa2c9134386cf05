// The home screen's lists: the banner strip, the four ranking tabs, the
// product rows that grow by ten up to fifty with the "more" row, the
// thumbnails of the rows built and then of the rows in view (paused while the
// list scrolls), and the notice line. The loading chain that feeds them is in
// qv_main.cpp.
//
// Every index taken from a reply is held to what the screen keeps: at most
// kMaxBanners banner labels and kShownRows rows, whatever counts the reply
// announces or carries.
#include <algorithm>
#include <cstdlib>

#include "qv_main.h"
#include "qv_main_texts.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_notice_list.h"
#include "qv_page_manager.h"
#include "qv_product_detail.h"
#include "qv_records.h"
#include "qv_connect_notice.h"
#include "qv_http_session.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"

namespace {

// Builds and refreshes the home screen's visible parts from the replies that QVMain's loading
// chain passes in. buildLayout runs first: it finds the components, loads looks and images, and
// creates the "more" row, so every later method checks its component refs for null. takeHomeLists
// keeps the banner and product lists, and showListMode then builds banner placeholders and rows
// from them. The image replies fill the banners and rows through placeBannerImages and
// placeRowImages. m_firstRow and m_lastRow, saved per tab in m_savedLastRow, decide which rows
// fillRows builds and which thumbnails loadVisibleItemImages fetches. Scrolling cancels fetches in
// flight and resumes them for the new range once the scroll ends.
constexpr int kPool = 118;
constexpr int kOwn = 104;
// Both helpers turn a local index into a resource id, one in the shared pool file (118) and one in
// this screen's own file (104).
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }

// Components of the screen's file.
constexpr int kBody = ownId(0x08);
// The banner strip holds one label per banner, side by side.
constexpr int kBannerStrip = ownId(0x0E);
constexpr int kTabStrip = ownId(0x09);
constexpr int kList = ownId(0x0F);
constexpr int kNoticeLine = ownId(0x20);
constexpr int kPrevBanner = ownId(0x05);
constexpr int kNextBanner = ownId(0x06);
// The index into this array is the tab number. That number also indexes kTabLooks, kTabImages,
// kTabModes, m_savedLastRow and qv_main_texts::kTabPaths.
constexpr int kTabButtons[4] = {ownId(0x0A), ownId(0x0C), ownId(0x0D), ownId(0x0B)};
constexpr int kTabLooks[4] = {ownId(0x15), ownId(0x16), ownId(0x17), ownId(0x18)};
// Images and looks.
constexpr int kTabImages[4] = {poolId(0x22), poolId(0x23), poolId(0x26), poolId(0x2B)};
constexpr int kDefaultBannerImage = ownId(0x13);
constexpr int kPlaceholderImage = poolId(0x6A);
constexpr int kListLook = poolId(0x38);
constexpr int kMoreLook = ownId(0x0B);
constexpr int kNoticeLook = ownId(0x08);

// The list modes of the tabs, and the order each tab sends.
constexpr int kTabModes[4] = {2, 3, 4, 5};

// One banner's width is also the strip's width and the scroll step between banners, so banner i
// sits at x = 480 * i.
constexpr int kBannerWidth = 480;
constexpr int kBannerHeight = 104;
constexpr int kRowHeight = QVProductRows::kRowHeight;
// The tab strip is placed at y 150 with height 54, so the list starts at its bottom: 150 + 54 =
// 204.
constexpr int kListTop = 204;
// fillRows places the "more" row at the list's height plus this offset, inside the body.
constexpr int kMoreGap = 212;

// Centred both ways.
constexpr int kAlignCentre = 0x12;

// The rows the list drew at its last paint.
void readVisibleRows(TList* list, int& first, int& last) {
  // With no list, first and last keep the values the caller passed in.
  if (list) list->getVisibleRange(&first, &last);
}

}  // namespace

// ---- layout ---------------------------------------------------------------------------

void QVMain::buildLayout() {
  // Without a root window nothing is found and every component ref stays null; the rest of the
  // file tests each ref before use.
  TWindow* root = getRootWindow();
  if (!root) return;
  m_body = dynamic_cast<TScrollPane*>(root->findComponentByTag(kBody));
  m_bannerStrip = dynamic_cast<TScrollPane*>(root->findComponentByTag(kBannerStrip));
  m_tabStrip = dynamic_cast<TContainer*>(root->findComponentByTag(kTabStrip));
  m_list = dynamic_cast<TList*>(root->findComponentByTag(kList));
  m_noticeLine = dynamic_cast<TLabel*>(root->findComponentByTag(kNoticeLine));
  TResourceReader* pool = getResourcePool();
  for (int tab = 0; tab < 4; ++tab) {
    m_tabButtons[tab] = dynamic_cast<TButton*>(root->findComponentByTag(kTabButtons[tab]));
    // A button without a pool or without a look keeps whatever look the resource file gave it.
    if (m_tabButtons[tab].get() && pool)
      if (TComponentUi* look = pool->getComponentUi(kTabLooks[tab], true, nullptr))
        m_tabButtons[tab]->setComponentUi(look, true);
  }
  // The banner arrows stand over the banner strip: the body paints and hit-tests
  // its children in their own order, whichever has the focus.
  if (m_body.get()) m_body->setPlainChildOrder(true);
  // These bounds put the tab strip's bottom at kListTop.
  if (m_tabStrip.get()) m_tabStrip->setBounds(0, 150, 480, 54);
  if (m_bannerStrip.get()) m_bannerStrip->setBounds(0, 46, kBannerWidth, kBannerHeight);
  if (pool) {
    // The images are kept here so setTabBackground, prepareBanners and showDefaultBanner can reuse
    // them without reading the pool again.
    for (int i = 0; i < 4; ++i) m_tabImages[i] = pool->getImage(kTabImages[i], true, -1, -1);
    m_defaultBanner = pool->getImage(kDefaultBannerImage, true, -1, -1);
    m_placeholder = pool->getImage(kPlaceholderImage, true, -1, -1);
    m_moreLook = pool->getComponentUi(kMoreLook, true, nullptr);
  }
  if (m_bannerStrip.get()) {
    // The strip scrolls in one direction with no bar; moveBanner drives it by setting the scroll
    // position in steps of kBannerWidth.
    m_bannerStrip->setScrollDirection(1);
    m_bannerStrip->setScrollBarShown(false);
  }
  // The row builder gets its looks before the list, so rows built later use them.
  m_productRows.loadLooks(pool);
  m_productRows.setList(m_list.get());
  if (m_list.get()) {
    m_list->setItemStyle(TList::STYLE_PLAIN);
    // The list reports the rows it draws (event 98), which the thumbnails follow.
    m_list->setItemCacheEnabled(true);
    if (pool)
      if (TComponentUi* look = pool->getComponentUi(kListLook, true, nullptr)) m_list->setComponentUi(look, true);
    // The list stays hidden until takeHomeLists or showEmptyList shows it.
    m_list->setVisible(false);
  }
  if (m_noticeLine.get()) {
    if (pool)
      if (TComponentUi* look = pool->getComponentUi(kNoticeLook, true, nullptr))
        m_noticeLine->setComponentUi(look, true);
    m_noticeLine->setEllipsisEnabled(true);
    m_noticeLine->setText(TString(qv_main_texts::kNoticeLoading));
    m_noticeLine->setFocusable(false);
  }
  // chooseTab uses the same rule: the chosen tab's button is the one that cannot take the focus.
  // At build time that is tab 3.
  for (int tab = 0; tab < 4; ++tab)
    if (m_tabButtons[tab].get()) m_tabButtons[tab]->setFocusable(tab != 3);
  // A value of 0 marks a banner that has no image yet. prepareBanners, hasAllBannerImages and
  // placeBannerImage rely on this.
  std::fill(std::begin(m_bannerImageValues), std::end(m_bannerImageValues), 0);

  // The "more" row belongs to the body, not the list, so its position is in body coordinates.
  // fillRows moves it below the last built row.
  m_moreRow = new TContainer();
  // onAction recognises a press by kMoreButtonTag; the row itself only holds the button.
  m_moreRow->setTag(kMoreRowTag);
  m_moreRow->setFocusable(true);
  m_moreRow->setVisible(false);
  m_moreButton = new TButton();
  m_moreButton->setTag(kMoreButtonTag);
  m_moreButton->setBounds(123, 26, 235, 53);
  m_moreButton->setFocusable(true);
  if (m_moreLook.get()) m_moreButton->setComponentUi(m_moreLook.get(), true);
  m_moreRow->add(m_moreButton.get());
  if (m_body.get()) m_body->add(m_moreRow.get());
}

// Tabs outside 0..3 are ignored. The background is built from the tab's image, which stays null if
// the pool was missing.
void QVMain::setTabBackground(int tab) {
  if (m_tabStrip.isNull() || tab < 0 || tab > 3) return;
  TObjectRef<TBackground> background(QVProductRows::imageBackground(m_tabImages[tab].get()));
  m_tabStrip->setBackground(background.get(), 1);
  m_tabStrip->repaint();
}

// Modes 0 and 2..5 build the banners and rows and scroll the body back to the top. Mode 9 shows
// the default banner and the empty row. Mode 10 shows the empty row, and the default banner only
// if some banner still lacks its image. Any other mode changes nothing.
void QVMain::showListMode(int mode) {
  switch (mode) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 5:
      prepareBanners();
      fillRows();
      if (m_body.get()) m_body->setScrollPosition(CJepPoint(0, 0));
      break;
    case 9:
      showDefaultBanner();
      showEmptyList();
      break;
    case 10:
      showEmptyList();
      if (!hasAllBannerImages()) showDefaultBanner();
      repaintScreen();
      break;
    default:
      break;
  }
}

void QVMain::repaintScreen() {
  if (TWindow* root = getRootWindow()) root->repaint();
}

// A reply that is not a banner-list message clears both lists, so the counts below become 0.
void QVMain::takeHomeLists(QVMessage* reply) {
  auto* lists = dynamic_cast<QVBannerListMessage*>(reply);
  m_banners = lists ? lists->getBannerList() : nullptr;
  m_products = lists ? lists->getProductList() : nullptr;
  if (m_list.get()) m_list->setVisible(true);
}

// ---- banners --------------------------------------------------------------------------

int QVMain::bannerCount() const {
  // The count the reply announces is capped at kMaxBanners. For example, 7 banners with
  // kMaxBanners 5 gives 5.
  int n = m_banners ? m_banners->getCount() : 0;
  return std::min(n, kMaxBanners);
}

// Labels are created on first use and then reused. Label i gets tag kBannerTag + i and x = 480 *
// i; for example, i 2 gives x 960.
TImageLabel* QVMain::bannerLabel(int i) {
  if (i < 0 || i >= kMaxBanners) return nullptr;
  if (m_bannerLabels[i].isNull()) {
    m_bannerLabels[i] = new TImageLabel();
    m_bannerLabels[i]->setFocusable(true);
    m_bannerLabels[i]->setTag(kBannerTag + i);
    m_bannerLabels[i]->setBounds(kBannerWidth * i, 0, kBannerWidth, kBannerHeight);
  }
  return m_bannerLabels[i].get();
}

// Banners whose image is already placed (nonzero value) are skipped, so the placeholder never
// covers a real image. The getParent check keeps a label from being added to the strip twice.
void QVMain::prepareBanners() {
  int count = bannerCount();
  if (count == 0) {
    showDefaultBanner();
    return;
  }
  for (int i = 0; i < count; ++i) {
    if (m_bannerImageValues[i] != 0) continue;
    TImageLabel* label = bannerLabel(i);
    label->setImage(m_placeholder.get(), true, false);
    label->setAlignment(kAlignCentre);
    if (m_bannerStrip.get() && label->getParent() != m_bannerStrip.get()) m_bannerStrip->add(label);
  }
  if (m_bannerStrip.get()) m_bannerStrip->repaint();
}

// Empties the strip and shows one label with the default image. Clearing every image value makes
// prepareBanners put placeholders back on all banners the next time it runs.
void QVMain::showDefaultBanner() {
  if (m_bannerStrip.isNull()) return;
  m_bannerStrip->removeAll();
  std::fill(std::begin(m_bannerImageValues), std::end(m_bannerImageValues), 0);
  m_defaultBannerLabel = new TImageLabel();
  m_defaultBannerLabel->setImage(m_defaultBanner.get(), true, false);
  m_defaultBannerLabel->setAlignment(kAlignCentre);
  m_defaultBannerLabel->setBounds(0, 0, kBannerWidth, kBannerHeight);
  m_bannerStrip->add(m_defaultBannerLabel.get());
  m_bannerStrip->repaint();
}

// An empty banner list counts as incomplete, so showListMode's mode 10 then shows the default
// banner.
bool QVMain::hasAllBannerImages() {
  int count = bannerCount();
  if (count == 0) return false;
  for (int i = 0; i < count; ++i)
    if (m_bannerImageValues[i] == 0) return false;
  return true;
}

// With no banners, the strip is reset to the default banner first. The label is still set, but it
// is not added to the strip here.
void QVMain::placeBannerImage(int i) {
  if (bannerCount() == 0) showDefaultBanner();
  if (i < 0 || i >= kMaxBanners) return;
  QVRecordList* items = m_bannerImages ? m_bannerImages->getItemList() : nullptr;
  auto* item = items ? items->at<QVImageItem>(i) : nullptr;
  TImage* image = item ? item->getImage() : nullptr;
  TImageLabel* label = bannerLabel(i);
  // A missing item or image leaves the value at 0, so the banner counts as not loaded and gets the
  // default image.
  if (!image) {
    m_bannerImageValues[i] = 0;
    label->setImage(m_defaultBanner.get(), true, false);
  } else {
    m_bannerImageValues[i] = item->getValue();
    label->setImage(image, true, false);
    // m_imagesShown counts images actually placed; onListMoved only cancels fetches once this is
    // above zero.
    ++m_imagesShown;
  }
  label->repaint();
  repaintScreen();
}

// m_bannerItems keeps the reply's item list even when it is empty.
void QVMain::placeBannerImages() {
  QVRecordList* items = m_bannerImages ? m_bannerImages->getItemList() : nullptr;
  m_bannerItems = items;
  if (!items || items->getCount() == 0) {
    showDefaultBanner();
    return;
  }
  // A kImageRequest reply places every banner up to kMaxBanners. Any other kind places one banner,
  // using the reply's page count as its index.
  if (m_bannerImages->kind == qvproto::kImageRequest) {
    int count = std::min(items->getCount(), kMaxBanners);
    for (int i = 0; i < count; ++i) placeBannerImage(i);
  } else {
    placeBannerImage(m_bannerImages->getPageCount());
  }
}

// Moves the strip by one banner width, wrapping at both ends. Example with 3 banners: going next
// from x 960 (p 2) wraps to 0. Going back from x 0 wraps to 960. Going back from x 480 goes to 0.
void QVMain::moveBanner(bool next) {
  int count = bannerCount();
  if (m_bannerStrip.isNull() || count == 0) return;
  int x = m_bannerStrip->getScrollPosition().x;
  int p = x / kBannerWidth;
  int target = x;
  if (next) {
    target = p < count - 1 ? kBannerWidth * (p + 1) : 0;
  } else if ((x >= 1 && x <= 479) || (x >= 481 && x <= 959)) {
    target = kBannerWidth * p;
  } else if (p > 0) {
    target = kBannerWidth * (p - 1);
  } else if (p == 0 && x >= 0) {
    target = kBannerWidth * (count - 1);
  }
  m_bannerStrip->setScrollPosition(CJepPoint(target, 0));
  m_bannerStrip->repaint();
}

void QVMain::showPreviousBanner() { moveBanner(false); }
void QVMain::showNextBanner() { moveBanner(true); }

// A banner with an empty id opens nothing. The product detail page gets the whole banner list and
// the index, with the banner path text.
void QVMain::openBanner(int index) {
  if (index < 0 || index >= bannerCount()) return;
  auto* banner = m_banners->at<QVBannerInfo>(index);
  if (!banner || !banner->getId()[0]) return;
  auto* detail = dynamic_cast<QVProductDetail*>(QVPageManager::getInstance()->getPage(5));
  if (detail) detail->setBannerList(m_banners, index, TString(qv_main_texts::kBannerPath), -1);
  QVPageManager::getInstance()->openPage(5);
}

// ---- rows -----------------------------------------------------------------------------

int QVMain::productCount() const { return m_products ? m_products->getCount() : 0; }

// The list shrinks to one row's height at kListTop before the row builder clears its rows.
void QVMain::clearList() {
  if (m_list.isNull()) return;
  m_list->setBounds(0, kListTop, 480, kRowHeight);
  m_productRows.clear();
}

// m_lastRow below 10 means the first page, so the list is cleared and rebuilt. Later pages only
// add rows m_firstRow..m_lastRow.
void QVMain::fillRows() {
  if (m_lastRow < 10) clearList();
  int n = productCount();
  if (n == 0) {
    showEmptyList();
    return;
  }
  // The last built row is capped by both the reply's count and the screen's row limit. Example:
  // m_lastRow 19 with 15 products gives 14.
  int last = std::min({m_lastRow, n - 1, kShownRows - 1});
  for (int i = std::max(m_firstRow, 0); i <= last; ++i) buildRow(i);
  int height;
  // The "more" row is shown only while more rows are both in the reply and within the limit.
  // Example: m_lastRow 9 with 30 products gives a height of 10 * kRowHeight, and the "more" row
  // goes at that height plus kMoreGap.
  if (m_lastRow < n - 1 && m_lastRow < kShownRows - 1) {
    height = (m_lastRow + 1) * kRowHeight;
    if (m_moreRow.get()) {
      m_moreRow->setBounds(0, height + kMoreGap, 480, kRowHeight);
      m_moreRow->setVisible(true);
    }
  } else {
    height = std::min(n, kShownRows) * kRowHeight;
    if (m_moreRow.get()) m_moreRow->setVisible(false);
  }
  // The list is never lower than one row, so the empty row still fits.
  if (m_list.get()) m_list->setBounds(0, kListTop, 480, std::max(height, kRowHeight));
  if (m_body.get()) {
    // The layout is redone so the body's scroll range follows the new list and "more" row bounds.
    m_body->setLayoutNeeded(true);
    m_body->validate();
  }
  // A hidden "more" row cannot keep the focus, or the keys would stay on it:
  // the first row just built, which stands where it stood, takes it over.
  int first = std::max(m_firstRow, 0);
  if (m_moreRow.get() && !m_moreRow->isVisible() && m_moreRow->isFocused() && first <= last)
    focusRowInPlace(first);
}

// Only a row whose parent item sits directly in the list is focused. Any other shape leaves the
// focus where it is.
void QVMain::focusRowInPlace(int i) {
  TContainer* row = i >= 0 && i < kShownRows ? m_productRows.row(i) : nullptr;
  if (!row || m_list.isNull() || m_body.isNull()) return;
  TContainer* item = row->getParent();
  if (!item || item->getParent() != m_list.get()) return;
  // Through the containers' own focusing, from the row up to the body, which
  // holds the focus and passes it down: the panes' focusing would scroll the
  // body to the list's top.
  item->TContainer::setFocusedComponent(row);
  m_list->TContainer::setFocusedComponent(item);
  m_body->TContainer::setFocusedComponent(m_list.get());
  m_body->repaint();
}

// Only row 0 has a badge, and it is shown on tabs 0 and 1.
void QVMain::setRowBadge(int i) {
  if (i == 0) m_productRows.showBadge(m_currentTab == 0 || m_currentTab == 1);
}

// The row builder returns true when the row changed, and only then is the screen repainted.
void QVMain::buildRow(int i) {
  if (i < 0 || i >= kShownRows) return;
  auto* product = m_products ? m_products->at<QVProductInfo>(i) : nullptr;
  if (m_productRows.fill(i, product, m_currentTab == 0 || m_currentTab == 1)) repaintScreen();
}

void QVMain::showEmptyList() {
  // The list stays hidden from the start and from a tab change until lists come; its one row must be seen.
  if (m_list.get()) m_list->setVisible(true);
  m_productRows.showEmptyRow(QVProductRows::kNoProducts);
  // The home list is dark: the row lies on the product rows' band.
  m_productRows.giveRowBackground();
  if (m_list.get()) m_list->repaint();
}

// If the row builder refuses the image (for example, the row is not built), nothing is counted and
// the badge is left alone.
void QVMain::placeRowImage(int i) {
  if (i < 0 || i >= kShownRows) return;
  QVRecordList* items = m_itemImages ? m_itemImages->getItemList() : nullptr;
  auto* item = items ? items->at<QVImageItem>(i) : nullptr;
  TImage* image = item ? item->getImage() : nullptr;
  if (!m_productRows.setImage(i, image)) return;
  if (image) ++m_imagesShown;
  setRowBadge(i);
}

// With no image reply at all, the product list shows the empty row.
void QVMain::placeRowImages() {
  if (!m_itemImages) {
    showEmptyList();
    return;
  }
  QVRecordList* items = m_itemImages->getItemList();
  m_rowItems = items;
  int last = std::min(m_lastRow, kShownRows - 1);
  if (items && items->getCount() > 0) {
    // A kImageBatch reply places one row, using its page count as the row index. Other kinds place
    // every row up to m_lastRow.
    if (m_itemImages->kind == qvproto::kImageBatch) {
      placeRowImage(m_itemImages->getPageCount());
    } else {
      for (int i = 0; i <= last; ++i) placeRowImage(i);
    }
    return;
  }
  // An image reply with no items marks rows 0..last as having no images.
  m_productRows.showNoImages(last);
}

// The focused look is applied to the list component that carries the event source's tag. Returning
// false lets the event carry on.
bool QVMain::onRowFocused(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (source && m_list.get())
    if (auto* row = dynamic_cast<TContainer*>(m_list->findComponentByTag(source->getTag())))
      applyFocused(kProductRow, row, 0);
  return false;
}

bool QVMain::onRowUnfocused(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (source && m_list.get())
    if (auto* row = dynamic_cast<TContainer*>(m_list->findComponentByTag(source->getTag())))
      applyNormal(kProductRow, row, 0);
  return false;
}

// Grows the shown range by ten. Example: m_lastRow 9 with 30 products becomes rows 10..19. With 15
// products it becomes 10..14.
void QVMain::onMoreButton() {
  int old = m_lastRow;
  m_lastRow = old + 10;
  m_firstRow = old + 1;
  if (productCount() <= m_lastRow) m_lastRow = productCount() - 1;
  // The screen holds no more rows than this, whatever the reply carries.
  m_lastRow = std::min(m_lastRow, kShownRows - 1);
  // The new range is kept for the current tab, so selectTab restores it when the user comes back
  // to this tab.
  m_savedLastRow[m_currentTab] = m_lastRow;
  fillRows();
  // The new rows become the range whose thumbnails are fetched.
  m_visibleFirst = m_firstRow;
  m_visibleLast = m_lastRow;
  m_requestStage = 2;
  loadVisibleItemImages();
}

// A span under three rows is widened by two rows before and one after. Example: rows 4..5 of 20
// become 2..6. The range is then held to the image items, at most kShownRows.
void QVMain::loadVisibleItemImages() {
  if (!m_itemImages) return;
  int first = m_visibleFirst;
  int last = m_visibleLast;
  int rows = m_list.get() ? m_list->getComponentCount() : 0;
  if (last - first < 3) {
    if (first > 1) first -= 2;
    if (last < rows - 1) last += 1;
  }
  QVRecordList* items = m_itemImages->getItemList();
  int count = items ? std::min(items->getCount(), kShownRows) : 0;
  first = std::max(first, 0);
  last = std::min(last, count - 1);
  for (int i = first; i <= last; ++i) {
    auto* item = items->at<QVImageItem>(i);
    // The first item with no value and no data starts one fetch from that row to the end of the
    // range. Notices are only requested once every image in the range is present.
    if (item && item->getValue() == 0 && !item->getData()) {
      showLoading(0);
      // The fetch goes on as the chain's row step, so that every image that
      // arrives is placed on its row and the chain ends with the notices.
      m_requestStage = kStageItemImages;
      QVRequestManager* manager = QVRequestManager::getInstance();
      manager->setListener(this, m_itemImages);
      manager->loadImages(m_itemImages, i, last);
      return;
    }
  }
  requestNotices();
}

// ---- scrolling ------------------------------------------------------------------------

bool QVMain::onListMoved(TEvent* event) {
  // The list tells the new first row with the event and still holds the
  // previous range while it is delivered: the new last row keeps the span.
  int first = event ? static_cast<int>(event->getComponentEventParam()) : 0;
  // The stored range is the fallback when the list is missing.
  int oldFirst = m_visibleFirst, oldLast = m_visibleLast;
  readVisibleRows(m_list.get(), oldFirst, oldLast);
  m_visibleFirst = first;
  // Example: a previous range of 3..7 and a new first row of 5 give 5..9.
  m_visibleLast = first + std::max(oldLast - oldFirst, 0);
  // Once any image has been placed, fetches in flight are dropped while the list moves, and
  // m_listMoved makes onScrollEnded resume them for the new range.
  if (m_imagesShown > 0) {
    m_listMoved = 1;
    QVRequestManager::getInstance()->clearListener();
    QVHttpSession::getInstance()->cancel();
  }
  return true;
}

// Fetching only restarts when a move cancelled it and the list holds rows.
bool QVMain::onScrollEnded(TEvent*) {
  if (m_listMoved) {
    m_listMoved = 0;
    if (m_list.get() && m_list->getComponentCount() > 0) loadVisibleItemImages();
  }
  return true;
}

// ---- actions --------------------------------------------------------------------------

bool QVMain::onItemChosen(TEvent* event) {
  // An event without a parameter passes index -1. m_currentTab & 3 keeps the path index within the
  // four texts.
  int index = event ? static_cast<int>(event->getComponentEventParam()) : -1;
  auto* detail = dynamic_cast<QVProductDetail*>(QVPageManager::getInstance()->getPage(5));
  if (detail) detail->setItemList(m_products, index, TString(qv_main_texts::kTabPaths[m_currentTab & 3]), -1);
  QVPageManager::getInstance()->openPage(5);
  return true;
}

// Modes 2..5 switch tabs and save the old tab's range first. Any other mode keeps the current tab
// and restores its saved range. The first row always resets to 0.
void QVMain::selectTab(int mode) {
  if (mode >= 2 && mode <= 5) {
    m_savedLastRow[m_currentTab] = m_lastRow;
    m_currentTab = mode - 2;
  }
  m_lastRow = m_savedLastRow[m_currentTab];
  m_firstRow = 0;
}

// Focusability is updated even when the tab does not change. Choosing the current tab or mode
// returns early and does not reload.
void QVMain::chooseTab(int tab) {
  for (int t = 0; t < 4; ++t)
    if (m_tabButtons[t].get()) m_tabButtons[t]->setFocusable(t != tab);
  if (m_listMode == kTabModes[tab] || m_currentTab == tab) return;
  m_listMode = kTabModes[tab];
  // The list is hidden until the new lists arrive, so the previous tab's rows are not seen under
  // the new tab.
  if (m_list.get()) m_list->setVisible(false);
  selectTab(m_listMode);
  setTabBackground(tab);
  requestHomeLists();
}

// With no notice present, a popup is shown instead of the notice list page.
void QVMain::openNotices() {
  if (!m_noticesPresent) {
    showMessage(kPopupNoNotice, 1, TString(qv_main_texts::kNoNoticesEnd), this, false, 0, false, 0);
    return;
  }
  auto* notices = dynamic_cast<QVNoticeList*>(QVPageManager::getInstance()->getPage(24));
  if (notices) notices->setFirstPage(m_noticeList);
  QVPageManager::getInstance()->openPage(24);
}

// While the root window is hidden, every action is taken as handled and nothing else runs. Any
// action also closes an open connect notice.
bool QVMain::onAction(TEvent* event) {
  TWindow* root = getRootWindow();
  if (root && !root->isVisible()) return true;
  if (m_connectNotice) {
    delete m_connectNotice;
    m_connectNotice = nullptr;
  }
  TComponent* source = event ? event->getComponent() : nullptr;
  int tag = source ? source->getTag() : 0;
  for (int tab = 0; tab < 4; ++tab)
    if (tag == kTabButtons[tab]) chooseTab(tab);
  if (tag == kMoreButtonTag) onMoreButton();
  // Only the first three banners open a product.
  if (tag >= kBannerTag && tag <= kBannerTag + 2) openBanner(tag - kBannerTag);
  if (tag == kPrevBanner) showPreviousBanner();
  if (tag == kNextBanner) showNextBanner();
  if (tag == kNoticeLine) openNotices();
  // Every action, whatever its tag, also reaches the top menu handling, and its result is
  // returned.
  return onTopMenuEvent(event);
}

// ---- notice line ----------------------------------------------------------------------

const char* QVMain::getServerModeMark() {
  // Modes other than 1 and 2 add no mark.
  switch (QVHttpSession::getInstance()->getServerMode()) {
    case 1: return "[DEVELOP]";
    case 2: return "[STAGING]";
    default: return "";
  }
}

// A message without a second list leaves the line and m_noticesPresent as they were. The line
// becomes focusable only after notices arrive, so openNotices cannot be reached from "Loading ..".
void QVMain::showNotices(QVMessage* message) {
  QVRecordList* notices = message ? message->getSecondList() : nullptr;
  if (!notices) return;
  m_notices = notices;
  TString text(getServerModeMark());
  auto* first = notices->getCount() > 0 ? notices->at<QVNoticeInfo>(0) : nullptr;
  if (!first) {
    m_noticesPresent = 0;
    text += qv_main_texts::kNoNotices;
  } else {
    m_noticesPresent = 1;
    text += first->getTitle();
  }
  // The notice state is kept even when the line component is missing.
  if (m_noticeLine.isNull()) return;
  m_noticeLine->setText(text);
  m_noticeLine->setFocusable(true);
  m_noticeLine->repaint();
}

// A failure does not overwrite a notice that is already shown.
void QVMain::showNoticeFailure() {
  if (m_noticesPresent || m_noticeLine.isNull()) return;
  TString text(getServerModeMark());
  text += qv_main_texts::kNoNoticesEnd;
  m_noticeLine->setText(text);
  m_noticeLine->repaint();
}
