// The products of one category of the maker's section, ten to a page.
#pragma once
#include "qv_common_page.h"

class QVSamsungMallList : public QVSearchBarPage {
 public:
  QVSamsungMallList();
  ~QVSamsungMallList() override;
  const TEventMapEntry* getEventMap() override;
};
