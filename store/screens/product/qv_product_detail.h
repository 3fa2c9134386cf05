// The product detail screen: the base of the class the factory opens for page 5.
#pragma once
#include <cstdint>

#include "qv_common_page.h"
#include "t_string.h"

class QVItemInfo;
class QVRecordList;

class QVProductDetail : public QVDownloadPage {
 public:
  QVProductDetail();
  ~QVProductDetail() override;
  void onDownloadEvent(int code, int requestKind) override;

  // What the screen shows, handed over by the screen that opens it: a list of
  // products or of banners (not owned: the opener's message keeps it), the
  // chosen index, the path text of the heading and the genre value.
  void setItemList(QVRecordList* products, int index, const TString& path, int genre);
  void setBannerList(QVRecordList* banners, int index, const TString& path, int genre);
  QVRecordList* getItemList() const { return m_items; }
  QVRecordList* getBannerList() const { return m_banners; }
  int getItemIndex() const { return m_index; }
  const TString& getPathText() const { return m_path; }
  // One item (not owned) with its heading as the path text; nothing for a null item.
  void setSingleItem(QVItemInfo* item, const char* heading);
  QVItemInfo* getSingleItem() const { return m_singleItem; }
  int getListMode() const { return m_listMode; }
  bool isOpenedFromOne() const { return m_openedFromOne != 0; }

 private:
  QVRecordList* m_items = nullptr;
  QVRecordList* m_banners = nullptr;
  int m_index = -1;
  int m_genre = -1;
  TString m_path;
  QVItemInfo* m_singleItem = nullptr;
  int m_listMode = 0;
  uint8_t m_openedFromOne = 0;
};
