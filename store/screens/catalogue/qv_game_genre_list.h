// The products of one sub-category, ten to a page.
#pragma once
#include "qv_common_page.h"

class QVGameGenreList : public QVSearchBarPage {
 public:
  QVGameGenreList();
  ~QVGameGenreList() override;
  const TEventMapEntry* getEventMap() override;

  // The star picture (0 to 5) of a rating value: one per whole point from 0 up to 4, the last for 5 and above
  // and for negative values. Every product row of the store's lists shows its rating by this rule.
  static int getStarIndex(int rating);
};
