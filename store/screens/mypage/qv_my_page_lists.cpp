// My page's lists: the header (phone line, count, page indicator, the purchase tab's period bar), the purchase and
// wish rows (ten at most, built on first use and reused), the empty row and the thumbnails.
#include <cstdlib>

#include "qv_message.h"
#include "qv_my_page.h"
#include "qv_my_page_ids.h"
#include "qv_my_page_texts.h"
#include "qv_records.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "t_background.h"
#include "t_combo_box.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"

using namespace qv_my_page_ids;

namespace my_page_lists {

// Left and vertically centred; centred both ways.
constexpr int kAlignLeft = 17;
constexpr int kAlignCentre = 18;
constexpr int kPurchaseListTop = 178;
constexpr int kWishListTop = 138;

// A row whose content changes drops its picture (and so does the list item holding it).
void dropPicture(TContainer* row) {
  // A null row is ignored. The cached rendering of the row and of its parent, the list item
  // holding it, are both dropped, so a reused row is not drawn with its earlier content.
  if (!row) return;
  row->dropCachedRendering();
  if (TContainer* item = row->getParent()) item->dropCachedRendering();
}

// Creates a non-focusable label at the given bounds, applies the look when there is one, and adds
// it as the row's next child. The order of the addLabel calls therefore fixes the child indices
// that setChildText later addresses.
TLabel* addLabel(TContainer* row, int x, int y, int w, int h, TComponentUi* look, int align, bool ellipsis) {
  auto* label = new TLabel();
  label->setBounds(x, y, w, h);
  if (look) label->setComponentUi(look, true);
  label->setAlignment(align);
  label->setFocusable(false);
  if (ellipsis) label->setEllipsisEnabled(true);
  row->add(label);
  return label;
}

// Text is set only when the child at that index is a label; any other child, such as the wish
// row's star picture at index 2, is left untouched.
void setChildText(TContainer* row, int index, const char* text) {
  if (auto* label = dynamic_cast<TLabel*>(row->getComponent(index))) label->setText(TString(text));
}

// The star picture of a rating text: one per whole point up to 4, the last for 5 and above and for negative ones.
int starIndex(const char* rating) {
  // A null text counts as 0, and atoi gives 0 for non-numeric text, so both get the first picture.
  // For example "3" picks index 3, while "7" and "-1" both pick index 5.
  const int r = rating ? std::atoi(rating) : 0;
  return r >= 0 && r < 5 ? r : 5;
}

}  // namespace my_page_lists

void QVMyPage::showHeader() {
  char text[160];
  // The formatted phone line is kept in m_phoneText as well as shown.
  QVLStd_snprintf(text, sizeof text, qv_my_page_texts::kPhoneLine, QVUtil::formatPhoneNumber(QVUtil::getPhoneNumber()));
  m_phoneText = TString(text);
  if (!m_phoneLabel.isNull()) {
    if (!m_textLook.isNull()) m_phoneLabel->setComponentUi(m_textLook.get(), true);
    m_phoneLabel->setText(m_phoneText);
  }
  // With m_pageNumber 2 and m_pageCount 3 the indicator reads "2 / 3". A page count of 0 or below
  // always reads "0 / 0", whatever the page number.
  if (m_pageCount >= 1) QVLStd_snprintf(text, sizeof text, "%d / %d", m_pageNumber, m_pageCount);
  else QVLStd_snprintf(text, sizeof text, "0 / 0");
  if (!m_pageLabel.isNull()) {
    if (!m_titleLook.isNull()) m_pageLabel->setComponentUi(m_titleLook.get(), true);
    m_pageLabel->setText(TString(text));
  }
  QVLStd_snprintf(text, sizeof text, "(%s)", QVUtil::formatNumber(m_headerCount));
  if (!m_countText.isNull()) {
    m_countText->setText(TString(text));
    // The count label and its text are laid out together once the new text is set.
    QVUtil::layoutTextPair(m_countLabel.get(), m_countText.get());
  }
  // Any tab other than the wish tab, the settings tab included, gets the purchase tab's
  // background, header and period bar.
  const bool purchase = m_currentTab != kWishTab;
  const int tab = purchase ? kPurchaseTab : kWishTab;
  if (!m_tabBar.isNull() && !m_tabImages[tab].isNull()) {
    TObjectRef<TBackground> background(new TBackground());
    background->setImage(m_tabImages[tab].get(), TMargin(0, 0, 0, 0));
    background->setType(2);
    m_tabBar->setBackground(background.get(), 1);
    m_tabBar->repaint();
  }
  if (!m_headerImageLabel.isNull()) {
    // The purchase header, which also carries the period box and search key, is 126 high; the wish
    // header is 82. The bar below is moved to the same y, so the header height and the bar
    // position change together.
    m_headerImageLabel->setBounds(0, 0, 480, purchase ? 126 : 82);
    m_headerImageLabel->setImage(m_headerImages[purchase ? 0 : 1].get(), true, false);
  }
  if (!m_periodBox.isNull()) m_periodBox->setVisible(purchase);
  if (!m_periodSearch.isNull()) m_periodSearch->setVisible(purchase);
  if (!m_bar.isNull()) {
    TRectangle bounds = m_bar->getBounds();
    m_bar->setBounds(bounds.getX(), purchase ? 126 : 82, bounds.getWidth(), bounds.getHeight());
  }
}

void QVMyPage::refreshList() {
  showHeader();
  if (m_currentTab == kWishTab) buildWishRows();
  else buildPurchaseRows();
  // Each rebuilt list starts scrolled to the top.
  if (!m_listPanel.isNull()) m_listPanel->setScrollPosition(CJepPoint(0, 0));
  if (!m_main.isNull()) m_main->repaint();
}

TContainer* QVMyPage::makeRow(int index, bool purchase) {
  using namespace my_page_lists;
  auto* row = new TContainer();
  (purchase ? m_purchaseRows : m_wishRows)[index] = row;
  // Row tags follow the header's scheme: purchase row 2 gets 3002 and wish row 2 gets 3012.
  row->setTag((purchase ? kPurchaseRowTag : kWishRowTag) + index);
  row->setFocusable(true);
  auto* picture = new TImageLabel();
  picture->setBounds(14, 7, 104, 104);
  picture->setFocusable(false);
  row->add(picture);
  // The builders depend on this child order. Purchase rows hold picture 0, title 1, period 2,
  // price 3 and button 4. Wish rows hold picture 0, title 1, stars 2, price 3 and button 4; the
  // stars are added before the price label although they are drawn below it.
  if (purchase) {
    addLabel(row, 114, 10, 300, 26, m_titleLook.get(), kAlignLeft, true);
    addLabel(row, 114, 40, 400, 24, m_textLook.get(), kAlignLeft, false);
    addLabel(row, 114, 68, 400, 24, m_textLook.get(), kAlignLeft, false);
  } else {
    addLabel(row, 114, 15, 300, 26, m_titleLook.get(), kAlignLeft, true);
    auto* stars = new TImageLabel();
    stars->setBounds(114, 65, 90, 24);
    stars->setFocusable(false);
    row->add(stars);
    addLabel(row, 114, 42, 140, 24, m_textLook.get(), kAlignLeft, false);
  }
  auto* button = new TButton();
  if (purchase) button->setBounds(350, 62, 122, 42);
  else button->setBounds(390, 56, 82, 42);
  // The update button of purchase row 2 is tagged 4012, and the delete button of wish row 2 is
  // tagged 4002.
  button->setTag((purchase ? kUpdateButtonTag : kDeleteButtonTag) + index);
  button->setFocusable(true);
  TComponentUi* look = purchase ? m_updateLook.get() : m_deleteLook.get();
  if (look) button->setComponentUi(look, true);
  row->add(button);
  return row;
}

namespace my_page_lists {

// Puts the row into the list as its last item, with the row background.
void appendRow(TList* list, TContainer* row, TImage* background) {
  // A reused row may still sit in an item from the last build, so it is detached first and is
  // added only once.
  if (TContainer* item = row->getParent()) item->remove(row);
  list->addItem(row, 0, -1, true);
  // The background goes on the list's last component, which is the one just appended for this row.
  if (TComponent* added = list->getComponent(list->getComponentCount() - 1)) {
    TObjectRef<TBackground> look(new TBackground());
    look->setImage(background, TMargin(0, 0, 0, 0));
    look->setType(2);
    added->setBackground(look.get(), 1);
  }
  dropPicture(row);
}

}  // namespace my_page_lists

void QVMyPage::buildPurchaseRows() {
  using namespace my_page_lists;
  m_rowsShown = 0;
  if (m_list.isNull()) return;
  // Rows are removed from the list but kept in m_purchaseRows for reuse.
  if (m_list->getComponentCount() > 0) m_list->removeAll();
  // Until the rows are counted, the list is one row high.
  m_list->setBounds(0, kPurchaseListTop, 480, kRowHeight);
  const int count = m_purchases ? m_purchases->getCount() : 0;
  char text[160];
  // At most kRowCount rows are shown even when the reply holds more. A null record stops the loop,
  // so no rows after it are shown.
  for (int i = 0; i < count && i < kRowCount; ++i) {
    auto* record = m_purchases->at<QVProductInfo>(i);
    if (!record) break;
    TContainer* row = m_purchaseRows[i].isNull() ? makeRow(i, true) : m_purchaseRows[i].get();
    row->setBounds(0, kRowHeight * i, 480, kRowHeight);
    // Each shown row gets the placeholder picture until applyImages puts the thumbnail in.
    if (auto* picture = dynamic_cast<TImageLabel*>(row->getComponent(0))) {
      picture->setImage(m_placeholder.get(), true, false);
      picture->setAlignment(kAlignCentre);
    }
    setChildText(row, 1, record->getTitle());
    QVLStd_snprintf(text, sizeof text, "%s%s", qv_my_page_texts::kPeriodLine,
                    QVUtil::formatDate(record->m_secondPeriod, '.'));
    setChildText(row, 2, text);
    QVLStd_snprintf(text, sizeof text, qv_my_page_texts::kPriceLine, QVUtil::formatNumber(record->getPrice()));
    setChildText(row, 3, text);
    // The update button shows only for records whose flag is nonzero.
    if (TComponent* button = row->getComponent(4)) button->setVisible(record->getFlag() != 0);
    appendRow(m_list.get(), row, m_rowBackground.get());
    ++m_rowsShown;
  }
  // With no rows, the empty row is shown instead and the list stays one row high.
  if (m_rowsShown == 0) {
    showEmptyRow();
    return;
  }
  // The list height follows the rows shown, for example three rows give 3 × 106 = 318. The scroll
  // pane is then laid out again.
  m_list->setBounds(0, kPurchaseListTop, 480, kRowHeight * m_rowsShown);
  if (!m_listPanel.isNull()) {
    m_listPanel->setLayoutNeeded(true);
    m_listPanel->validate();
  }
}

void QVMyPage::buildWishRows() {
  using namespace my_page_lists;
  m_rowsShown = 0;
  if (m_list.isNull()) return;
  if (m_list->getComponentCount() > 0) m_list->removeAll();
  m_list->setBounds(0, kPurchaseListTop - 28, 480, kRowHeight);
  const int count = m_wishes ? m_wishes->getCount() : 0;
  char text[160];
  for (int i = 0; i < count && i < kRowCount; ++i) {
    auto* record = m_wishes->at<QVProductInfo>(i);
    if (!record) break;
    // Wish rows are reused the same way, from m_wishRows.
    TContainer* row = m_wishRows[i].isNull() ? makeRow(i, false) : m_wishRows[i].get();
    row->setBounds(0, kRowHeight * i, 480, kRowHeight);
    if (auto* picture = dynamic_cast<TImageLabel*>(row->getComponent(0))) {
      picture->setImage(m_placeholder.get(), true, false);
      picture->setAlignment(kAlignCentre);
    }
    setChildText(row, 1, record->getTitle());
    // The star picture is chosen from the record's rating text through starIndex.
    if (auto* stars = dynamic_cast<TImageLabel*>(row->getComponent(2)))
      stars->setImage(m_starImages[starIndex(record->getRatingText())].get(), true, false);
    QVLStd_snprintf(text, sizeof text, qv_my_page_texts::kPriceLine, QVUtil::formatNumber(record->getPrice()));
    setChildText(row, 3, text);
    appendRow(m_list.get(), row, m_rowBackground.get());
    ++m_rowsShown;
  }
  if (m_rowsShown == 0) {
    showEmptyRow();
    return;
  }
  m_list->setBounds(0, kWishListTop, 480, kRowHeight * m_rowsShown);
  if (!m_listPanel.isNull()) {
    m_listPanel->setLayoutNeeded(true);
    m_listPanel->validate();
  }
}

void QVMyPage::showEmptyRow() {
  using namespace my_page_lists;
  if (m_list.isNull()) return;
  if (m_list->getComponentCount() > 0) m_list->removeAll();
  m_rowsShown = 0;
  // The empty row is built once and kept; later calls only append it again.
  if (m_emptyRow.isNull()) {
    m_emptyRow = new TContainer();
    m_emptyRow->setBounds(0, 0, 480, kRowHeight);
    m_emptyRow->setFocusable(false);
    auto* picture = new TImageLabel();
    picture->setBounds(18, 18, 104, 104);
    picture->setFocusable(false);
    picture->setImage(m_defaultProduct.get(), true, false);
    m_emptyRow->add(picture);
    addLabel(m_emptyRow.get(), 170, 50, 340, 32, m_titleLook.get(), kAlignLeft, false)
        ->setText(TString(qv_my_page_texts::kNoProducts));
  }
  appendRow(m_list.get(), m_emptyRow.get(), m_rowBackground.get());
  // The empty list keeps the current tab's top and is one row high.
  m_list->setBounds(0, m_currentTab == kWishTab ? kWishListTop : kPurchaseListTop, 480, kRowHeight);
  m_list->setVisible(true);
  if (!m_listPanel.isNull()) {
    m_listPanel->setLayoutNeeded(true);
    m_listPanel->validate();
  }
  if (!m_main.isNull()) m_main->repaint();
}

void QVMyPage::showListPanel() {
  // This does nothing unless the settings panel is showing, so it only swaps back from settings to
  // the list.
  if (m_settingsPanel.isNull() || !m_settingsPanel->isVisible()) return;
  if (!m_listPanel.isNull()) {
    m_listPanel->setVisible(true);
    m_listPanel->setFocusable(true);
  }
  m_settingsPanel->setVisible(false);
  m_settingsPanel->setFocusable(false);
}

void QVMyPage::applyImages() {
  using namespace my_page_lists;
  QVRecordList* items = m_imageRequest ? m_imageRequest->getItemList() : nullptr;
  if (!items) return;
  // For a batch reply, only the row whose index equals the message's getPageCount value is
  // updated; otherwise every shown row is. For example, with 4 rows shown and a value of 2, only
  // row 2 changes.
  const bool batch = m_imageRequest->kind == qvproto::kImageBatch;
  const int only = m_imageRequest->getPageCount();
  for (int i = 0; i < m_rowsShown && i < kRowCount; ++i) {
    if (batch && i != only) continue;
    // Rows come from the current tab's array, and image items are matched to them by row index.
    TContainer* row = (m_currentTab == kWishTab ? m_wishRows : m_purchaseRows)[i].get();
    auto* picture = row ? dynamic_cast<TImageLabel*>(row->getComponent(0)) : nullptr;
    if (!picture) continue;
    auto* item = items->at<QVImageItem>(i);
    TImage* image = item ? item->getImage() : nullptr;
    // A missing item or image falls back to the default product picture, which replaces the
    // placeholder set when the row was built.
    picture->setImage(image ? image : m_defaultProduct.get(), true, false);
    dropPicture(row);
    row->repaint();
  }
}
