#include "qv_product_detail.h"

QVProductDetail::QVProductDetail() = default;
QVProductDetail::~QVProductDetail() = default;

void QVProductDetail::onDownloadEvent(int, int) {}

void QVProductDetail::setItemList(QVRecordList* products, int index, const TString& path, int genre) {
  m_items = products;
  m_banners = nullptr;
  m_index = index;
  m_path = path;
  m_genre = genre;
}

void QVProductDetail::setBannerList(QVRecordList* banners, int index, const TString& path, int genre) {
  m_banners = banners;
  m_items = nullptr;
  m_index = index;
  m_path = path;
  m_genre = genre;
}

void QVProductDetail::setSingleItem(QVItemInfo* item, const char* heading) {
  if (!item) return;
  m_singleItem = item;
  if (!heading) return;
  m_path = TString(heading);
  m_listMode = 3;
  m_openedFromOne = 1;
}
