// The product detail screen: the base of the class the factory opens for page 5.
#pragma once
#include "qv_common_page.h"

class QVProductDetail : public QVDownloadPage {
 public:
  QVProductDetail();
  ~QVProductDetail() override;
  void onDownloadEvent(int code, int requestKind) override;
};
