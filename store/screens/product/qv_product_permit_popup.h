// The notice that the handset may not use the product.
#pragma once
#include "qv_common_page.h"
#include "t_string.h"

class QVProductPermitPopup : public QVCommonPage {
 public:
  QVProductPermitPopup();
  ~QVProductPermitPopup() override;
  const TEventMapEntry* getEventMap() override;

  // The product screen names its product before it opens this screen.
  void setProductTitle(const char* text);
  const TString& getProductTitle() const { return m_productTitle; }

 private:
  TString m_productTitle;
};
