#include "qv_product_detail.h"

#include "qv_event_table.h"
#include "resource_reader.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"

QVProductDetail::QVProductDetail() = default;
QVProductDetail::~QVProductDetail() = default;

const TEventMapEntry* QVProductDetail::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

void QVProductDetail::onCreate() { QVSearchBarPage::onCreate(); }
void QVProductDetail::onResume() { QVCommonPage::onResume(); }
void QVProductDetail::onClose() { QVCommonPage::onClose(); }
void QVProductDetail::onPause() { QVSearchBarPage::onPause(); }
void QVProductDetail::onRetry() { QVPage::onRetry(); }
void QVProductDetail::onAppResume() {}
void QVProductDetail::onAppPause() {}
bool QVProductDetail::onHomeButton(TEvent* event) { return QVCommonPage::onHomeButton(event); }
bool QVProductDetail::onMyPageButton(TEvent* event) { return QVCommonPage::onMyPageButton(event); }
bool QVProductDetail::onSearchButton(TEvent* event) { return QVCommonPage::onSearchButton(event); }
bool QVProductDetail::onBackButton(TEvent* event) { return QVCommonPage::onBackButton(event); }
void QVProductDetail::onRequestEvent(int event, void* context) { QVCommonPage::onRequestEvent(event, context); }
void QVProductDetail::resendRequest() {}
void QVProductDetail::loadProduct() {}

void QVProductDetail::setItemList(QVRecordList* products, int index, const TString& heading, int genre) {
  if (!products) return;
  m_itemList = products;
  m_entryMode = kModeItems;
  if (index >= 0) m_index = index;
  if (heading.length() > 0) {
    m_heading = heading;
    m_genre = genre;
  }
}

void QVProductDetail::setBannerList(QVRecordList* banners, int index, const TString& heading, int genre) {
  if (!banners) return;
  m_bannerList = banners;
  m_entryMode = kModeBanners;
  if (index >= 0) m_index = index;
  if (heading.length() > 0) {
    m_heading = heading;
    m_genre = genre;
  }
}

void QVProductDetail::setSingleItem(QVItemInfo* item, const char* heading) {
  if (!item) return;
  m_singleItem = item;
  if (!heading) return;
  m_heading = TString(heading);
  m_entryMode = kModeSingleItem;
  m_openedFromOne = 1;
}
