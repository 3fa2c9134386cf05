// The search categories the search screens offer: the box's item text, the
// category code sent as the request's DP number, and the path text the
// product screen shows for a product found in that category.
#pragma once

class QVPage;
class TComboBox;
class TTextField;

namespace qv_search {

struct Category {
  const char* item;
  int code;
  const char* path;
};

constexpr int kCategoryCount = 5;

// " 전체검색" 0 "검색 > 전체", " 게임" 1 "검색 > 게임", " FUN" 3 "검색 > FUN",
// " 생활/위치" 4 "검색 > 생활/위치", " 어학/교육" 8 "검색 > 어학/교육"
inline constexpr Category kCategories[kCategoryCount] = {
    {" \xC0\xFC\xC3\xBC\xB0\xCB\xBB\xF6", 0, "\xB0\xCB\xBB\xF6 > \xC0\xFC\xC3\xBC"},
    {" \xB0\xD4\xC0\xD3", 1, "\xB0\xCB\xBB\xF6 > \xB0\xD4\xC0\xD3"},
    {" FUN", 3, "\xB0\xCB\xBB\xF6 > FUN"},
    {" \xBB\xFD\xC8\xB0/\xC0\xA7\xC4\xA1", 4, "\xB0\xCB\xBB\xF6 > \xBB\xFD\xC8\xB0/\xC0\xA7\xC4\xA1"},
    {" \xBE\xEE\xC7\xD0/\xB1\xB3\xC0\xB0", 8, "\xB0\xCB\xBB\xF6 > \xBE\xEE\xC7\xD0/\xB1\xB3\xC0\xB0"},
};

// The category of a box index; an index out of range stands for the first (the whole store).
inline const Category& category(int index) {
  return kCategories[index >= 0 && index < kCategoryCount ? index : 0];
}

// "요청하신 상품이 없습니다." (the empty-result row; the popup adds a line break)
inline constexpr char kNoResult[] =
    "\xBF\xE4\xC3\xBB\xC7\xCF\xBD\xC5 \xBB\xF3\xC7\xB0\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
inline constexpr char kNoResultPopup[] =
    "\xBF\xE4\xC3\xBB\xC7\xCF\xBD\xC5 \xBB\xF3\xC7\xB0\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.\n";

// The box filled with the five categories, `selected` chosen, its drop-down as high as its items and plain.
void fillCategoryBox(TComboBox* box, int selected);

// A search word of blanks only (or none): the no-word popup on `page` after its delay, the field emptied, and
// true. False for a word to search with.
bool refuseBlankWord(QVPage* page, TTextField* field);

}  // namespace qv_search
