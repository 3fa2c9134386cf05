// The product detail screen: the base of the class the factory opens for page 5.
#pragma once
#include "qv_common_page.h"
#include "t_string.h"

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

 private:
  QVRecordList* m_items = nullptr;
  QVRecordList* m_banners = nullptr;
  int m_index = -1;
  int m_genre = -1;
  TString m_path;
};
