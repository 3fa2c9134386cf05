// The pressed and released looks of the store's list rows. A row is a
// container whose children each row kind names by index; a screen with rows
// takes this class as a second base and restyles a row when a touch goes down
// on it and when it ends.
#pragma once
#include "qv_records.h"

class TContainer;

class QVRowStyle : public QVObject {
 public:
  // The row kinds and the lists that use them.
  enum Kind {
    kProductRow = 0,       // home and ranking lists
    kCategoryRow = 1,      // category list, search results, the maker's list
    kMyPageRow = 2,        // my page lists
    kNoticeRow = 3,        // notice list; index: the row's place
    kPlainRow = 4,         // no screen
    kSubCategoryRow = 5,   // sub-category list
    kMakerMenuRow = 6,     // the maker's main screen; index: the category's DP number
    kKinds = 7,
  };

  // Nothing happens for a null row or an unknown kind; missing children are skipped.
  void applyFocused(int kind, TContainer* row, int index);
  void applyNormal(int kind, TContainer* row, int index);
};
