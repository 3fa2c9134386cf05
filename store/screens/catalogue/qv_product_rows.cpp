// The product rows shared by the ranking, category and search lists: rows
// made once per index from the screen's geometry, refilled and re-added as
// the lists change, with their thumbnails, stars and first-place badge.
#include "qv_product_rows.h"

#include <cstdlib>

#include "qv_game_genre_list.h"
#include "qv_page.h"
#include "qv_records.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_container.h"
#include "t_label.h"
#include "t_list.h"

namespace product_rows {

constexpr int kPool = 118;
// Resource ids of the pool's entries combine the pool number with a local index through
// QVPage::resourceId.
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kStarImages[6] = {poolId(0x5B), poolId(0x5C), poolId(0x5D), poolId(0x63), poolId(0x6B), poolId(0x6C)};
constexpr int kPlaceholderImage = poolId(0x6A);
constexpr int kNoImage = poolId(0x62);
constexpr int kBadgeImage = poolId(0x4E);
constexpr int kRowBackgroundImage = poolId(0x44);
constexpr int kTitleLook = poolId(0x53);
constexpr int kRatingLook = poolId(0xBC);
constexpr int kPriceLook = poolId(0x10);
constexpr int kDescriptionLook = poolId(0x0E);

// Alignments: left and vertically centred, centred both ways, right and vertically centred.
constexpr int kAlignLeft = 0x11;
constexpr int kAlignCentre = 0x12;
constexpr int kAlignRight = 0x14;

// "%d 위. %s", "%s점", "%s 점", "%d 원 "
constexpr char kRankedTitle[] = "%d \xC0\xA7. %s";
// The two rating formats differ only in the space before the unit, and each screen picks one
// through its geometry's ratingFormat.
constexpr char kRatingJoined[] = "%s\xC1\xA1";
constexpr char kRatingSpaced[] = "%s \xC1\xA1";
constexpr char kPrice[] = "%d \xBF\xF8 ";

// The bounded texts: a title of at most 127 bytes, a rating or price of at most 19, never ending in half a
// two-byte character.
constexpr int kTitleBytes = 127;
constexpr int kShortBytes = 19;

// Keeps at most `bytes` bytes of the text; a shorter text passes whole.
TString bounded(const char* text, int bytes) { return TString(text).slice(0, bytes); }

// A row the list draws from its picture shows what it held when it was pictured: a row whose content changes
// drops the picture (and so does the list item holding it), so that the next paint pictures it anew.
void dropPicture(TContainer* row) {
  if (!row) return;
  row->dropCachedRendering();
  // The list item is the row's parent container, so the pictures of both are dropped.
  if (TContainer* item = row->getParent()) item->dropCachedRendering();
}

// The label becomes the row's next child, so the order of the addLabel and addImage calls in
// makeRow fixes the child indices that fill writes to. A null look is skipped, and the label keeps
// its default look.
TLabel* addLabel(TContainer* row, const QVRowGeometry::Box& b, TComponentUi* look, int align, bool ellipsis) {
  auto* label = new TLabel();
  label->setBounds(b.x, b.y, b.w, b.h);
  if (look) label->setComponentUi(look, true);
  label->setAlignment(align);
  if (ellipsis) label->setEllipsisEnabled(true);
  row->add(label);
  return label;
}

TImageLabel* addImage(TContainer* row, int x, int y, int w, int h) {
  auto* label = new TImageLabel();
  label->setBounds(x, y, w, h);
  row->add(label);
  return label;
}

// When the child is missing or of another type, the cast gives null and the row is left unchanged.
void setText(TContainer* row, int child, const TString& text) {
  if (auto* label = dynamic_cast<TLabel*>(row->getComponent(child))) label->setText(text);
}

void setPicture(TContainer* row, int child, TImage* image) {
  if (auto* label = dynamic_cast<TImageLabel*>(row->getComponent(child))) label->setImage(image, true, false);
}

}  // namespace product_rows

using namespace product_rows;

// ---- geometry -------------------------------------------------------------------------

const QVRowGeometry& QVRowGeometry::home() {
  // The fields go in declaration order: numbered, rating format, title, rating, stars, price,
  // description, empty picture, empty text, badge on every row. Home's description width of 0
  // leaves its rows without a description child, so its badge is child 5.
  static const QVRowGeometry g{true,           kRatingJoined,   {112, 23, 350, 24}, {250, 64, 60, 24},
                               {114, 59, 136, 24}, {360, 64, 100, 24}, {0, 0, 0, 0},    {14, 7, 104, 104},
                               {170, 40, 340, 32}, true};
  return g;
}

const QVRowGeometry& QVRowGeometry::ranking() {
  // Ranking numbers its titles like home, but only row 0 has the badge child.
  static const QVRowGeometry g{true,           kRatingJoined,   {114, 30, 350, 24}, {250, 64, 60, 24},
                               {114, 59, 136, 24}, {360, 64, 100, 24}, {0, 0, 0, 0},    {18, 18, 104, 104},
                               {170, 50, 340, 32}, false};
  return g;
}

const QVRowGeometry& QVRowGeometry::categoryList() {
  // The category list has a description box, so its badge is child 6.
  static const QVRowGeometry g{false,           kRatingJoined,   {114, 17, 350, 24}, {250, 75, 60, 24},
                               {114, 70, 136, 24}, {360, 75, 100, 24}, {114, 47, 350, 24}, {14, 7, 104, 104},
                               {170, 40, 340, 32}, false};
  return g;
}

const QVRowGeometry& QVRowGeometry::searchResult() {
  // Search results use the spaced rating format and a wider rating box of 90.
  static const QVRowGeometry g{false,           kRatingSpaced,   {114, 17, 350, 24}, {250, 75, 90, 24},
                               {114, 70, 136, 24}, {350, 75, 100, 24}, {114, 47, 340, 24}, {18, 10, 104, 104},
                               {170, 50, 340, 32}, false};
  return g;
}

const QVRowGeometry& QVRowGeometry::makerList() {
  static const QVRowGeometry g{false,           kRatingJoined,   {114, 17, 350, 24}, {250, 75, 60, 24},
                               {114, 70, 136, 24}, {360, 75, 100, 24}, {114, 50, 350, 24}, {18, 18, 104, 104},
                               {170, 50, 340, 32}, false};
  return g;
}

// ---- rows -----------------------------------------------------------------------------

QVProductRows::QVProductRows(const QVRowGeometry& geometry) : m_geometry(geometry) {}
QVProductRows::~QVProductRows() = default;

void QVProductRows::loadLooks(TResourceReader* pool) {
  if (!pool) return;
  // A null pool leaves every image and look null, and the rows then draw without them.
  for (int i = 0; i < 6; ++i) m_stars[i] = pool->getImage(kStarImages[i], true, -1, -1);
  m_placeholder = pool->getImage(kPlaceholderImage, true, -1, -1);
  m_noImage = pool->getImage(kNoImage, true, -1, -1);
  m_badge = pool->getImage(kBadgeImage, true, -1, -1);
  m_background = pool->getImage(kRowBackgroundImage, true, -1, -1);
  m_titleLook = pool->getComponentUi(kTitleLook, true, nullptr);
  m_ratingLook = pool->getComponentUi(kRatingLook, true, nullptr);
  m_priceLook = pool->getComponentUi(kPriceLook, true, nullptr);
  m_descriptionLook = pool->getComponentUi(kDescriptionLook, true, nullptr);
}

TBackground* QVProductRows::imageBackground(TImage* image) {
  auto* background = new TBackground();
  // Shows the whole image with no margins. The caller takes the new object, and the callers shown
  // hold it in a TObjectRef only for setBackground.
  background->setImage(image, TMargin(0, 0, 0, 0));
  background->setType(2);
  return background;
}

// The children are thumbnail 0, title 1, rating 2, stars 3, price 4 and description 5 when its
// width is positive. The badge follows at 5 or 6.
int QVProductRows::badgeChild() const { return m_geometry.description.w > 0 ? 6 : 5; }

TContainer* QVProductRows::row(int index) const {
  // An index out of range, or a row not yet made, gives null.
  return index >= 0 && index < kMaxRows ? m_rows[index].get() : nullptr;
}

void QVProductRows::setList(TList* list) { m_list = list; }

int QVProductRows::listCount() const { return m_list.get() ? m_list->getComponentCount() : 0; }

int QVProductRows::starIndex(int rating) { return QVGameGenreList::getStarIndex(rating); }

// atoi reads the leading integer, so "4.5" gives 4 and a text without digits gives 0.
int QVProductRows::ratingValue(const char* text) { return text ? std::atoi(text) : 0; }

// A null text becomes empty before it is sliced.
TString QVProductRows::shortDescription(const char* text) { return bounded(text ? text : "", kDescriptionBytes); }

TContainer* QVProductRows::makeRow(int index) {
  const QVRowGeometry& g = m_geometry;
  auto* row = new TContainer();
  m_rows[index] = row;
  // Row 2, for example, gets tag 3002 and sits at y 212.
  row->setTag(kRowTag + index);
  row->setBounds(0, kRowHeight * index, 480, kRowHeight);
  row->setFocusable(true);
  // The thumbnail's box is the same on every screen, unlike the other children, which take their
  // boxes from the geometry.
  addImage(row, 14, 7, 104, 104);
  addLabel(row, g.title, m_titleLook.get(), kAlignLeft, true);
  addLabel(row, g.rating, m_ratingLook.get(), kAlignRight, false);
  addImage(row, g.stars.x, g.stars.y, g.stars.w, g.stars.h);
  addLabel(row, g.price, m_priceLook.get(), kAlignRight, false);
  if (g.description.w > 0) addLabel(row, g.description, m_descriptionLook.get(), kAlignLeft, true);
  // Rows after 0 get a badge child only with badgeOnEveryRow. Only row 0's badge child carries the
  // badge picture, so the others show nothing even when visible.
  if (index == 0 || g.badgeOnEveryRow) {
    TImageLabel* badge = addImage(row, 14, 7, 60, 60);
    if (index == 0) badge->setImage(m_badge.get(), true, false);
  }
  return row;
}

bool QVProductRows::fill(int index, const QVProductInfo* product, bool badge) {
  if (index < 0 || index >= kMaxRows || !product || m_list.isNull()) return false;
  // A row is made the first time its index is filled and reused after that.
  TContainer* row = m_rows[index].isNull() ? makeRow(index) : m_rows[index].get();
  if (index == 0) {
    showBadge(badge);
  } else if (m_geometry.badgeOnEveryRow) {
    if (TComponent* other = row->getComponent(badgeChild())) other->setVisible(false);
  }
  if (auto* picture = dynamic_cast<TImageLabel*>(row->getComponent(0))) {
    // The placeholder stays until setImage gives the thumbnail or the no-image picture.
    picture->setImage(m_placeholder.get(), true, false);
    picture->setAlignment(kAlignCentre);
  }
  char text[kTitleBytes + 1];
  const char* title = product->getTitle() ? product->getTitle() : "";
  if (m_geometry.numbered) {
    // The rank counts from 1, so index 0 reads as rank 1. snprintf cuts at 128 bytes, and bounded
    // then trims to 127 bytes without half a character.
    QVLStd_snprintf(text, sizeof text, kRankedTitle, index + 1, title);
    setText(row, 1, bounded(text, kTitleBytes));
  } else {
    setText(row, 1, bounded(title, kTitleBytes));
  }
  const char* rating = product->getRatingText() ? product->getRatingText() : "";
  // The same buffer is reused with a 20-byte limit for the rating here and for the price below.
  QVLStd_snprintf(text, kShortBytes + 1, m_geometry.ratingFormat, rating);
  setText(row, 2, bounded(text, kShortBytes));
  int star = starIndex(ratingValue(rating));
  // A star index outside 0..5 clears the stars picture.
  setPicture(row, 3, star >= 0 && star < 6 ? m_stars[star].get() : nullptr);
  QVLStd_snprintf(text, kShortBytes + 1, kPrice, product->getPrice());
  setText(row, 4, bounded(text, kShortBytes));
  if (m_geometry.description.w > 0) setText(row, 5, shortDescription(product->getDescription()));
  // A row still in the list keeps its place; one the list dropped leaves its old item before it goes into a
  // new one.
  TContainer* item = row->getParent();
  // The check goes through two parents: the row sits in an item, and the item sits in the list.
  if (!(item && item->getParent() == m_list.get())) {
    if (item) item->remove(row);
    m_list->addItem(row, 0, -1, true);
    // This must come right after addItem, because giveRowBackground takes the list's last
    // component, which is then the new item.
    giveRowBackground();
  }
  // The picture is dropped on every fill, so the new texts show at the next paint.
  dropPicture(row);
  return true;
}

void QVProductRows::showBadge(bool shown) {
  // Nothing happens until row 0 exists.
  if (m_rows[0].isNull()) return;
  if (TComponent* badge = m_rows[0]->getComponent(badgeChild())) badge->setVisible(shown);
  dropPicture(m_rows[0].get());
}

bool QVProductRows::setImage(int index, TImage* image) {
  TContainer* r = row(index);
  if (!r) return false;
  // A null image gives the no-image picture.
  setPicture(r, 0, image ? image : m_noImage.get());
  dropPicture(r);
  r->repaint();
  return true;
}

void QVProductRows::showNoImages(int last) {
  // The loop stops at kMaxRows even when last is larger, and a negative last changes no row.
  for (int i = 0; i <= last && i < kMaxRows; ++i) setImage(i, nullptr);
}

void QVProductRows::clear() {
  // removeAll takes the rows out of the list while m_rows still holds them, so fill can add them
  // again.
  if (m_list.get()) m_list->removeAll();
}

void QVProductRows::showEmptyRow(const char* text) {
  if (m_list.isNull()) return;
  // The rows already in the list go first, so the empty row is the only item.
  m_list->removeAll();
  const QVRowGeometry& g = m_geometry;
  // The reference keeps the row alive until the list holds it.
  TObjectRef<TContainer> row(new TContainer());
  row->setBounds(0, 0, 480, kRowHeight);
  row->setFocusable(false);
  addImage(row.get(), g.emptyPicture.x, g.emptyPicture.y, g.emptyPicture.w, g.emptyPicture.h)
      ->setImage(m_noImage.get(), true, false);
  addLabel(row.get(), g.emptyText, m_titleLook.get(), kAlignLeft, false)->setText(TString(text));
  // The row is added as not selectable and gets no row background, unlike the product rows.
  m_list->addItem(row.get(), 0, -1, false);
  m_list->repaint();
}

void QVProductRows::giveRowBackground() {
  if (m_list.isNull()) return;
  // The last component is the item the list added most recently.
  if (TComponent* added = m_list->getComponent(m_list->getComponentCount() - 1)) {
    TObjectRef<TBackground> background(imageBackground(m_background.get()));
    added->setBackground(background.get(), 1);
  }
}
