// The product rows of the store's lists (ranking, category and search lists):
// one builder for every such screen, each giving its own geometry. A row is a
// container of 480 x 106 at (0, 106 x index) with the id 3000 + index:
// thumbnail, title, rating text, stars, price, on some screens a description,
// and on row 0 the first-place badge. Rows are created once per index and
// reused; the list is rebuilt by removing and re-adding them.
#pragma once
#include "object_ref.h"
#include "t_string.h"

class QVProductInfo;
class TBackground;
class TComponentUi;
class TContainer;
class TImage;
class TList;
class TResourceReader;

// Where a screen puts the children of its rows and of its empty-list row.
struct QVRowGeometry {
  struct Box {
    int x, y, w, h;
  };
  bool numbered;             // the title reads "%d 위. %s" (rank and title) rather than the plain title
  const char* ratingFormat;  // "%s점" or "%s 점", with the rating text
  Box title, rating, stars, price;
  Box description;  // a width of 0: the row has no description child (the badge is child 5, else 6)
  Box emptyPicture, emptyText;
  bool badgeOnEveryRow;  // every row has the badge child (shown on row 0 only); else row 0 alone has it

  // The home screen's rows, the ranking screen's, the category list's, the search results' and the maker's list.
  static const QVRowGeometry& home();
  static const QVRowGeometry& ranking();
  static const QVRowGeometry& categoryList();
  static const QVRowGeometry& searchResult();
  static const QVRowGeometry& makerList();
};

class QVProductRows {
 public:
  static constexpr int kMaxRows = 256;  // rows beyond are never built, whatever a reply carries
  static constexpr int kRowHeight = 106;
  static constexpr int kRowTag = 3000;
  static constexpr int kDescriptionBytes = 30;
  // "판매 중인 상품이 없습니다." (the empty-list row's text of the home, ranking and category lists)
  static constexpr char kNoProducts[] =
      "\xC6\xC7\xB8\xC5 \xC1\xDF\xC0\xCE \xBB\xF3\xC7\xB0\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";

  explicit QVProductRows(const QVRowGeometry& geometry);
  ~QVProductRows();
  QVProductRows(const QVProductRows&) = delete;
  QVProductRows& operator=(const QVProductRows&) = delete;

  // The pooled images and looks the rows show (the store's resource pool), and the list they go into.
  void loadLooks(TResourceReader* pool);
  void setList(TList* list);
  TList* getList() const { return m_list.get(); }

  // Row `index` created (first time) or refilled from `product` with the placeholder as thumbnail, then put
  // into the list as a selectable item with the row background, unless it is there already. Row 0's badge
  // shows when `badge`. False (nothing done) for an index outside 0..kMaxRows-1, no product or no list.
  bool fill(int index, const QVProductInfo* product, bool badge);
  // Row 0's badge shown or hidden (when row 0 exists).
  void showBadge(bool shown);
  // The thumbnail of row `index`: the image, or the no-image picture for null. False when there is no such row.
  bool setImage(int index, TImage* image);
  // The no-image picture in rows 0 to last.
  void showNoImages(int last);
  // Every row out of the list (the rows are kept).
  void clear();
  // The list emptied, then one non-selectable row with the no-image picture and `text`.
  void showEmptyRow(const char* text);
  // The band of the product rows behind the list's last row (a row shown on a dark list reads as theirs do).
  void giveRowBackground();

  TContainer* row(int index) const;
  int listCount() const;

  // Star picture index 0 to 5 of a rating value (QVGameGenreList::getStarIndex).
  static int starIndex(int rating);
  // A rating text read as a decimal integer (0 when empty or missing).
  static int ratingValue(const char* text);
  // The description shown: its first kDescriptionBytes bytes, never half a two-byte character.
  static TString shortDescription(const char* text);
  // A new normal-state background of the whole image, without margins.
  static TBackground* imageBackground(TImage* image);

 private:
  TContainer* makeRow(int index);
  int badgeChild() const;

  const QVRowGeometry& m_geometry;
  TObjectRef<TList> m_list;
  TObjectRef<TContainer> m_rows[kMaxRows];
  TObjectRef<TImage> m_placeholder, m_noImage, m_badge, m_background, m_stars[6];
  TObjectRef<TComponentUi> m_titleLook, m_ratingLook, m_priceLook, m_descriptionLook;
};
