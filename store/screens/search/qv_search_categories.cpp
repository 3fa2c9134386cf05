// The search categories' box and the blank-word check both search screens share.
#include "qv_search_categories.h"

#include "qv_common_page.h"
#include "qv_page.h"
#include "qv_page_texts.h"
#include "t_combo_box.h"
#include "t_text_field.h"

namespace qv_search {

constexpr int kItemHeight = 40;
constexpr int kDropMargin = 10;
constexpr int kPlainItems = 2;

// A null box is ignored. The selection falls back to 0 when out of range, e.g. -1 or 5. The drop
// height counts every item in the box: with the five categories alone it is 5 * 40 + 10 = 210.
void fillCategoryBox(TComboBox* box, int selected) {
  if (!box) return;
  for (const Category& c : kCategories) box->addItem(TString(c.item));
  box->setSelectedIndex(selected >= 0 && selected < kCategoryCount ? selected : 0);
  box->setDropHeight(box->getItemCount() * kItemHeight + kDropMargin);
  box->setItemStyle(kPlainItems);
}

// A null field returns false, so the caller goes on with the search. A null page still has its
// blank field emptied, only without the popup.
bool refuseBlankWord(QVPage* page, TTextField* field) {
  if (!field || !field->getText().trim().isEmpty()) return false;
  if (page)
    page->showMessage(QVPage::kPopupNoSearchWord, 1, TString(qv_texts::kNoSearchWord), page, true,
                      QVSearchBarPage::kNoWordCloseMs, false, QVSearchBarPage::kNoWordDelayMs);
  field->setText(TString(""));
  return true;
}

}  // namespace qv_search
