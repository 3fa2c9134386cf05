// What the product detail screen draws: its components and pooled looks, the product's fields, the provider line,
// the restricted and No Product views, the description, the five review rows, the tabs and the neighbour titles.
//
// The review rows stay within five whatever total the reply announces, and the provider line is cut on whole
// double-byte characters.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "qv_message.h"
#include "qv_messages.h"
#include "qv_product_detail.h"
#include "qv_product_detail_texts.h"
#include "qv_records.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "mrxs_ui_label.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_font.h"
#include "t_label.h"
#include "t_list.h"
#include "t_scroll_pane.h"

namespace {

constexpr int kPanelTop = 252;
// Left below the review rows before the all-reviews key, and added again to the top of the bottom
// area while the reviews tab is shown.
constexpr int kReviewBottomGap = 20;
constexpr int kBottomAreaHeight = 84;
constexpr int kNeighbourHeight = 112;
// layoutTabs shows the bottom area only for a panel at least this tall; a shorter panel has the
// neighbour panel directly under it.
constexpr int kTallPanel = 400;
constexpr int kReviewRowHeight = 148;
constexpr int kRowsTop = 54;
// makeProviderLine keeps a line up to kProviderWhole wide whole; a wider line is cut after the
// first character that takes it past kProviderCut, so the kept part can end slightly wider than 90
// before the "..".
constexpr int kProviderWhole = 92;
constexpr int kProviderCut = 90;
constexpr int kReviewAlign = 17;
constexpr int kReviewTextAlign = 9;
constexpr int kHeadingTicker = 3;

// Pooled images and looks.
constexpr int kDetailStars[6] = {0x5B, 0x5C, 0x5D, 0x63, 0x6B, 0x6C};
constexpr int kIconPlaceholder = 0x6A;
constexpr int kNoImageIcon = 0x62;
constexpr int kReviewBullet = 0x39;
constexpr int kNumberLook = 0x53;
constexpr int kTextLook = 0x0E;
// The screen's own pictures of the buy keys (the focused one follows each).
constexpr int kPaidKey = 0x40;
constexpr int kFreeKey = 0x42;

// Searches from root by tag and keeps the hit only if it is a T; a null root (a parent that was
// not found) or a component of another type gives null.
template <class T>
T* find(TComponent* root, int id) {
  return root ? dynamic_cast<T*>(root->findComponentByTag(id)) : nullptr;
}

// showIf, focusIf, lookIf and boundsIf accept components that were never found; lookIf also skips
// a null look, keeping the component's current one.
void showIf(TComponent* c, bool on) {
  if (c) c->setVisible(on);
}

void focusIf(TComponent* c, bool on) {
  if (c) c->setFocusable(on);
}

void lookIf(TComponent* c, TComponentUi* look) {
  if (c && look) c->setComponentUi(look, true);
}

void boundsIf(TComponent* c, int x, int y, int w, int h) {
  if (c) c->setBounds(x, y, w, h);
}

// The keys of the screen's file show their picture (their normal background) while they can be touched too, in
// place of the skin's own look of a focusable key.
void keepKeyPictures(TComponent* c) {
  if (!c) return;
  if (dynamic_cast<TButton*>(c)) {
    if (TBackground* picture = c->getBackground(TComponent::BG_NORMAL)) {
      c->setBackground(picture, TComponent::BG_FOCUSABLE);
      c->setBackground(picture, TComponent::BG_FOCUSED);
    }
    return;
  }
  // Only containers are walked: the button case returns first, so a button's own children are
  // never visited.
  if (auto* container = dynamic_cast<TContainer*>(c))
    for (int i = 0; i < container->getComponentCount(); ++i) keepKeyPictures(container->getComponent(i));
}

// A missing panel counts as zero tall, so layoutTabs can measure a tab with no panel.
int heightOf(TComponent* c) { return c ? c->getBounds().getHeight() : 0; }

// The width of a text in the label's font (the default font when its look has none).
int textWidth(TLabel* label, const TString& text) {
  // The font comes from the label's look only when that look is an MrxsUiLabel; a null label or
  // any other look falls through to the fallback.
  TFont* font = nullptr;
  if (auto* look = dynamic_cast<MrxsUiLabel*>(label ? label->getComponentUi() : nullptr)) font = look->font();
  // fallback holds the created font so that it lives until the width has been measured.
  TObjectRef<TFont> fallback;
  if (!font) {
    fallback = new TFont(FONT_FACE_SYSTEM, FONT_SIZE_MEDIUM, FONT_STYLE_PLAIN);
    font = fallback.get();
  }
  return font ? font->getStringWidth(text.c_str(), -1) : 0;
}

// The length in bytes of the character that starts at text[i] (the double-byte code page's lead bytes are 0x81 and
// above), never past the end.
int charLength(const char* text, int i) {
  // Example: 0xB0 followed by another byte gives 2; 0xB0 as the last byte before the terminator
  // gives 1.
  unsigned char c = static_cast<unsigned char>(text[i]);
  if (c >= 0x81 && text[i + 1] != '\0') return 2;
  return 1;
}

}  // namespace

// ---- components -----------------------------------------------------------------------------------------------

void QVProductDetail::buildComponents() {
  TWindow* root = getRootWindow();
  m_mainPane = find<TContainer>(root, ownId(0x29));
  // Without the main pane the root stands in as main, and without the scroll pane main stands in
  // as content, so the lookups below still search a parent.
  TComponent* main = m_mainPane.get() ? static_cast<TComponent*>(m_mainPane.get()) : root;
  m_contentPane = find<TScrollPane>(main, ownId(0x26));
  TComponent* content = m_contentPane.get() ? static_cast<TComponent*>(m_contentPane.get()) : main;
  m_headingLabel = find<TLabel>(main, ownId(0x07));
  m_genreButton = find<TButton>(main, ownId(0x20));
  m_focusBox = find<TComponent>(content, ownId(0x08));
  m_icon = find<TImageLabel>(main, ownId(0x09));
  m_titleLabel = find<TLabel>(main, ownId(0x0A));
  m_providerLabel = find<TLabel>(main, ownId(0x0B));
  m_countLabel = find<TLabel>(main, ownId(0x18));
  m_sizeLabel = find<TLabel>(main, ownId(0x0E));
  m_priceLabel = find<TLabel>(main, ownId(0x0F));
  m_starLabel = find<TImageLabel>(main, ownId(0x12));
  m_buyButtons[0] = find<TButton>(main, ownId(0x35));
  m_buyButtons[1] = find<TButton>(main, ownId(0x10));
  m_downloadButtons[0] = find<TButton>(main, ownId(0x34));
  m_downloadButtons[1] = find<TButton>(main, ownId(0x31));
  m_bottomArea = find<TComponent>(main, ownId(0x2A));
  m_infoPanel = find<TContainer>(content, ownId(0x2E));
  // These lookups search inside the info panel only, so if that panel is missing they all stay
  // null.
  m_descriptionLabel = find<TLabel>(m_infoPanel.get(), ownId(0x3B));
  m_adultNotice = find<TComponent>(m_infoPanel.get(), ownId(0x23));
  m_infoExtra = find<TComponent>(m_infoPanel.get(), ownId(0x37));
  m_descriptionParts[0] = find<TComponent>(m_infoPanel.get(), ownId(0x39));
  m_descriptionParts[1] = find<TComponent>(m_infoPanel.get(), ownId(0x3A));
  m_reviewTotalLabels[0] = find<TLabel>(m_infoPanel.get(), ownId(0x3F));
  m_reviewPanel = find<TContainer>(content, ownId(0x1B));
  // Each of the three panels has its own review-total label; showReviews writes the same text into
  // all three.
  m_reviewTotalLabels[1] = find<TLabel>(m_reviewPanel.get(), ownId(0x2D));
  m_reviewRowsList = find<TList>(m_reviewPanel.get(), ownId(0x30));
  m_allReviewsButton = find<TButton>(m_reviewPanel.get(), ownId(0x33));
  m_screenshotPanel = find<TContainer>(content, ownId(0x13));
  m_reviewTotalLabels[2] = find<TLabel>(m_screenshotPanel.get(), ownId(0x2F));
  m_neighbourPanel = find<TContainer>(content, ownId(0x02));
  m_previousLabel = find<TLabel>(m_neighbourPanel.get(), ownId(0x21));
  m_nextLabel = find<TLabel>(m_neighbourPanel.get(), ownId(0x22));
  // Each tab has three components, all found from the root; layoutTabs switches their focus
  // together.
  const int infoTabs[3] = {0x3C, 0x38, 0x16}, reviewTabs[3] = {0x42, 0x40, 0x15}, shotTabs[3] = {0x27, 0x19, 0x25};
  const int captions[3] = {0x3E, 0x2C, 0x28};
  for (int i = 0; i < 3; ++i) {
    m_infoTabs[i] = find<TComponent>(root, ownId(infoTabs[i]));
    m_reviewTabs[i] = find<TComponent>(root, ownId(reviewTabs[i]));
    m_screenshotTabs[i] = find<TComponent>(root, ownId(shotTabs[i]));
    m_reviewCaptions[i] = find<TLabel>(root, ownId(captions[i]));
  }

  // Without a pool, every image and look stays null: lookIf then leaves the looks unchanged, and
  // stars, icons and bullets are set to null images.
  TResourceReader* pool = getResourcePool();
  if (pool) {
    // The index is the rating from 0 to 5, the same way getStarImage and showProduct read it.
    for (int i = 0; i < 6; ++i) m_starImages[i] = pool->getImage(poolId(kDetailStars[i]), true, -1, -1);
    m_iconPlaceholder = pool->getImage(poolId(kIconPlaceholder), true, -1, -1);
    m_noImageIcon = pool->getImage(poolId(kNoImageIcon), true, -1, -1);
    m_reviewBullet = pool->getImage(poolId(kReviewBullet), true, -1, -1);
    // These come from the screen's own resources through ownId; the others come from the pool
    // through poolId.
    m_restrictedIcon = pool->getImage(ownId(0x01), true, -1, -1);
    m_numberLook = pool->getComponentUi(poolId(kNumberLook), true, nullptr);
    m_textLook = pool->getComponentUi(poolId(kTextLook), true, nullptr);
    m_dateLook = pool->getComponentUi(ownId(0x19), true, nullptr);
    m_freeBuyLook = pool->getComponentUi(ownId(0x2C), true, nullptr);
    m_paidBuyLook = pool->getComponentUi(ownId(0x08), true, nullptr);
    if (m_reviewRowsList.get())
      if (TComponentUi* look = pool->getComponentUi(ownId(0x25), true, nullptr)) m_reviewRowsList->setComponentUi(look, true);
  }
  if (m_reviewRowsList.get()) {
    m_reviewRowsList->setItemStyle(TList::STYLE_PLAIN);
    // The rows take no touch (they have no action here), so that a drag over them scrolls the screen.
    m_reviewRowsList->setFocusable(false);
  }
  if (m_headingLabel.get()) {
    lookIf(m_headingLabel.get(), m_textLook.get());
    m_headingLabel->setText(m_heading);
    m_headingLabel->setScrollMode(kHeadingTicker);
  }
  for (TLabel* label : {m_reviewTotalLabels[0].get(), m_reviewTotalLabels[1].get(), m_reviewTotalLabels[2].get(),
                        m_priceLabel.get(), m_sizeLabel.get(), m_countLabel.get(), m_reviewCaptions[2].get()})
    lookIf(label, m_numberLook.get());
  for (TLabel* label : {m_titleLabel.get(), m_descriptionLabel.get(), m_reviewCaptions[0].get(),
                        m_reviewCaptions[1].get()})
    lookIf(label, m_textLook.get());
  // Multiline lets layoutDescription grow the label's height to fit the description.
  if (m_descriptionLabel.get()) m_descriptionLabel->setMultiline(true);
  // Runs over the whole main pane before its focus is turned off; showRestricted makes the main
  // pane focusable again.
  keepKeyPictures(m_mainPane.get());
  setMainPaneFocusable(false);
}

// A rating outside 0-5 gives null instead of indexing past the six images.
TImage* QVProductDetail::getStarImage(int rating) const {
  return rating >= 0 && rating <= 5 ? m_starImages[rating].get() : nullptr;
}

void QVProductDetail::setMainPaneFocusable(bool on) { focusIf(m_mainPane.get(), on); }

// The same five components are switched together, and any that were not found are skipped.
void QVProductDetail::setPanelsFocusable(bool on) {
  for (TComponent* c : {m_focusBox.get(), m_bottomArea.get(), static_cast<TComponent*>(m_infoPanel.get()),
                        static_cast<TComponent*>(m_reviewPanel.get()), static_cast<TComponent*>(m_screenshotPanel.get())})
    focusIf(c, on);
}

// ---- the product's fields -------------------------------------------------------------------------------------

TString QVProductDetail::makeProviderLine(const char* provider, const char* date) const {
  // Measured in the provider label's own font.
  return makeProviderLine(m_providerLabel.get(), provider, date);
}

// The label travels as the context pointer and the lambda casts it back; a null label is measured
// in the default font.
TString QVProductDetail::makeProviderLine(TLabel* label, const char* provider, const char* date) {
  return makeProviderLine(
      provider, date, [](const TString& text, void* context) { return textWidth(static_cast<TLabel*>(context), text); },
      label);
}

// width is called on the whole line and then after each added character, so it decides both
// whether to cut and where.
TString QVProductDetail::makeProviderLine(const char* provider, const char* date, TextWidth width, void* context) {
  char line[64];
  QVLStd_snprintf(line, sizeof line, qv_product_texts::kProviderFormat, provider ? provider : "");
  TString text(line);
  if (width(text, context) > kProviderWhole) {
    // Whole characters one at a time until the line passes the cut width, then "..".
    const int prefix = static_cast<int>(strlen("By "));
    const int length = static_cast<int>(strlen(line));
    // The three spare bytes hold ".." and its terminator even after a line that used all 63 text
    // bytes.
    char cut[sizeof line + 3] = {};
    memcpy(cut, line, static_cast<size_t>(prefix));
    int used = prefix;
    // If no character takes the width past kProviderCut, the whole line is copied and no ".." is
    // added.
    for (int i = prefix; i < length;) {
      int n = charLength(line, i);
      memcpy(cut + used, line + i, static_cast<size_t>(n));
      used += n;
      i += n;
      cut[used] = '\0';
      if (width(TString(cut), context) > kProviderCut) {
        memcpy(cut + used, "..", 3);
        break;
      }
    }
    text = TString(cut);
  }
  // The date is added after any cut, so it is never shortened; a null date gives empty
  // parentheses.
  text += TString(" (");
  text += TString(date ? date : "");
  text += TString(")");
  return text;
}

void QVProductDetail::showProduct() {
  if (m_titleLabel.get()) m_titleLabel->setText(TString(m_title));
  if (m_providerLabel.get()) m_providerLabel->setText(makeProviderLine(m_provider, m_date));
  if (m_countLabel.get()) m_countLabel->setText(TString(QVUtil::formatNumber(m_count)));
  if (m_sizeLabel.get()) m_sizeLabel->setText(TString(QVUtil::formatSize(m_size)));
  char text[64];
  QVLStd_snprintf(text, sizeof text, qv_product_texts::kPriceFormat, QVUtil::formatNumber(m_price));
  if (m_priceLabel.get()) {
    m_priceLabel->setText(TString(text));
    m_priceLabel->setBounds(196, 120, 160, 24);
  }
  // A rating outside 0-5 (or no number at all) keeps the stars shown before.
  char* end = nullptr;
  long rating = std::strtol(m_ratingText, &end, 10);
  if (end != m_ratingText && rating >= 0 && rating <= 5 && m_starLabel.get())
    m_starLabel->setImage(m_starImages[rating].get(), true, false);
  // State 1 shows the download keys, and 0 or 2 show the buy keys with the free or paid look and
  // picture; any other state leaves the keys as they were.
  if (m_purchaseState == 1) {
    showOwnedButtons(true);
  } else if (m_purchaseState == 0 || m_purchaseState == 2) {
    showOwnedButtons(false);
    TResourceReader* pool = getResourcePool();
    TObjectRef<TImage> picture;
    // Without a pool, or without the picture, only the look is changed.
    if (pool) picture = pool->getImage(ownId(m_free ? kFreeKey : kPaidKey), true, -1, -1);
    for (auto& button : m_buyButtons) {
      lookIf(button.get(), m_free ? m_freeBuyLook.get() : m_paidBuyLook.get());
      // The key's picture says it too, whatever the look.
      if (!button.get() || !picture.get()) continue;
      // Each button gets a new background, shared by its normal, focusable and focused states, so
      // the picture stays the same when the key takes focus.
      TObjectRef<TBackground> background(new TBackground());
      background->setImage(picture.get(), TMargin(0, 0, 0, 0));
      background->setType(2);
      for (int state : {TComponent::BG_NORMAL, TComponent::BG_FOCUSABLE, TComponent::BG_FOCUSED})
        button->setBackground(background.get(), state);
    }
  }
}

// The buy keys and the download keys are always shown on opposite sides of owned.
void QVProductDetail::showOwnedButtons(bool owned) {
  for (auto& button : m_buyButtons) showIf(button.get(), !owned);
  for (auto& button : m_downloadButtons) showIf(button.get(), owned);
}

void QVProductDetail::showRestricted() {
  if (m_icon.get()) m_icon->setImage(m_restrictedIcon.get(), true, false);
  // Only stored here; the description label is set from m_description in layoutDescription.
  m_description = TString(qv_product_texts::kRestrictedDescription);
  showIf(m_adultNotice.get(), true);
  showIf(m_infoExtra.get(), false);
  showIf(m_descriptionParts[0].get(), false);
  showIf(m_descriptionParts[1].get(), false);
  focusIf(m_focusBox.get(), false);
  focusIf(m_infoPanel.get(), false);
  // The main pane takes focus while the focus box and the info panel stop taking it.
  setMainPaneFocusable(true);
}

void QVProductDetail::showNoProduct() {
  if (m_icon.get()) m_icon->setImage(m_noImageIcon.get(), true, false);
  // Clears the product id and pointer along with all the text fields; the stars go to image 0 and
  // the buy keys are shown.
  m_productId[0] = '\0';
  m_product = nullptr;
  if (m_titleLabel.get()) m_titleLabel->setText(TString(qv_product_texts::kNoProductTitle));
  if (m_providerLabel.get()) m_providerLabel->setText(TString(qv_product_texts::kNoProductProvider));
  for (TLabel* label : {m_countLabel.get(), m_sizeLabel.get(), m_priceLabel.get(), m_descriptionLabel.get(),
                        m_reviewTotalLabels[0].get(), m_reviewTotalLabels[1].get(), m_reviewTotalLabels[2].get()})
    if (label) label->setText(TString());
  m_description = TString();
  if (m_starLabel.get()) m_starLabel->setImage(m_starImages[0].get(), true, false);
  showOwnedButtons(false);
  focusIf(m_focusBox.get(), false);
  focusIf(m_infoPanel.get(), false);
  showIf(m_descriptionParts[0].get(), false);
  showIf(m_descriptionParts[1].get(), false);
}

void QVProductDetail::layoutDescription() {
  showIf(m_descriptionParts[0].get(), true);
  showIf(m_descriptionParts[1].get(), true);
  TLabel* label = m_descriptionLabel.get();
  if (!label) return;
  TRectangle b = label->getBounds();
  // Auto size with the width fixed and the height allowed from 0 to 32000 lets validate fit the
  // height to the text; auto size is then turned off so the fitted size stays.
  label->setAutoSize(true);
  label->setMaximumBounds(TRectangle(b.getX(), b.getY(), b.getWidth(), 32000));
  label->setMinimumBounds(TRectangle(b.getX(), b.getY(), b.getWidth(), 0));
  label->setText(m_description);
  label->validate();
  label->setAutoSize(false);
  TRectangle laid = label->getBounds();
  // Example: a label at y 10 laid out 200 tall becomes 220 tall, and the info panel becomes 10 +
  // 200 + 20 + 130 = 360 tall, which is under kTallPanel, so layoutTabs hides the bottom area.
  label->setBounds(laid.getX(), laid.getY(), b.getWidth(), laid.getHeight() + 20);
  if (m_infoPanel.get()) {
    TRectangle p = m_infoPanel->getBounds();
    m_infoPanel->setBounds(p.getX(), p.getY(), p.getWidth(), laid.getY() + laid.getHeight() + 20 + 130);
  }
}

// ---- reviews --------------------------------------------------------------------------------------------------

void QVProductDetail::showReviews(QVDetailMessage* reply) {
  // A missing list or reply changes nothing. A negative total is stored in m_reviewTotal, but the
  // method stops before any label or row changes.
  if (!m_reviewList || !reply) return;
  m_reviewTotal = static_cast<QVMessage*>(reply)->getTotalCount();
  if (m_reviewTotal < 0) return;
  char text[160];
  QVLStd_snprintf(text, sizeof text, qv_product_texts::kReviewTotalFormat, m_reviewTotal);
  for (int i = 0; i < 3; ++i)
    if (m_reviewTotalLabels[i].get()) {
      m_reviewTotalLabels[i]->setText(TString(text));
      QVUtil::layoutTextPair(m_reviewCaptions[i].get(), m_reviewTotalLabels[i].get());
    }
  TList* list = m_reviewRowsList.get();
  // Example: a total of 2 gives two rows; a total of 0 hides the list, and the all-reviews key
  // stays hidden too.
  int rows = std::min(m_reviewTotal, static_cast<int>(kReviewRows));
  m_reviewsHeight = 0;
  m_reviewRowCount = 0;
  if (list) {
    if (rows <= 0) {
      list->setVisible(false);
    } else {
      list->setVisible(true);
      // The list is emptied before the rows are added again, so repeated calls do not stack rows.
      if (list->getComponentCount() > 0) list->removeAll();
    }
  }
  for (int i = 0; i < rows; ++i) {
    // If there are fewer records than the total, the rows stop at the first missing record, so
    // m_reviewRowCount and m_reviewsHeight count only filled rows.
    auto* review = i < m_reviewList->getCount() ? m_reviewList->at<QVReviewInfo>(i) : nullptr;
    if (!review) break;
    char first[64], date[32];
    QVLStd_snprintf(first, sizeof first, qv_product_texts::kReviewFirstFormat, review->number, review->writer);
    QVLStd_snprintf(date, sizeof date, "[%s]", review->getDate());
    // Each row slot is built once and kept in m_reviewRows for later calls to reuse. The add order
    // (bullet, number, date, body) gives the child indexes 1 to 3 used below.
    if (m_reviewRows[i].isNull()) {
      TContainer* row = new TContainer();
      m_reviewRows[i] = row;
      row->setBounds(0, m_reviewsHeight, 480, kReviewRowHeight);
      auto* bullet = new TImageLabel();
      bullet->setBounds(36, 14, 14, 24);
      bullet->setImage(m_reviewBullet.get(), true, false);
      row->add(bullet);
      auto* number = new TLabel();
      number->setBounds(56, 14, 200, 26);
      number->setEllipsisEnabled(true);
      number->setAlignment(kReviewAlign);
      lookIf(number, m_numberLook.get());
      row->add(number);
      auto* when = new TLabel();
      when->setBounds(274, 18, 180, 26);
      when->setAlignment(kReviewAlign);
      lookIf(when, m_dateLook.get());
      row->add(when);
      auto* body = new TLabel();
      body->setMultiline(true);
      body->setBounds(36, 46, 424, 80);
      body->setAlignment(kReviewTextAlign);
      lookIf(body, m_textLook.get());
      row->add(body);
    }
    TContainer* row = m_reviewRows[i].get();
    // The position is set on every call because a reused row may now sit at a different height.
    row->setBounds(0, m_reviewsHeight, 480, kReviewRowHeight);
    if (auto* l = dynamic_cast<TLabel*>(row->getComponent(1))) l->setText(TString(first));
    if (auto* l = dynamic_cast<TLabel*>(row->getComponent(2))) l->setText(TString(date));
    if (auto* l = dynamic_cast<TLabel*>(row->getComponent(3))) l->setText(TString(review->getText()));
    // A row still held by an item of the emptied list leaves it before it goes into a new one.
    if (TContainer* item = row->getParent()) item->remove(row);
    if (list) list->addItem(row, 0, -1, true);
    m_reviewsHeight += kReviewRowHeight;
    ++m_reviewRowCount;
  }
  // Example: three rows make the list 444 tall and the review panel 498 tall.
  boundsIf(list, 0, kRowsTop, 480, m_reviewsHeight);
  boundsIf(m_reviewPanel.get(), 0, kPanelTop, 480, m_reviewsHeight + kRowsTop);
  // With more reviews than rows, the key sits 20 below the rows (54 + 444 + 20 = 518 for three
  // filled rows), and the panel grows by 84 to hold it.
  if (m_reviewTotal <= kReviewRows) {
    showIf(m_allReviewsButton.get(), false);
  } else if (m_allReviewsButton.get()) {
    m_allReviewsButton->setBounds(132, kRowsTop + m_reviewsHeight + kReviewBottomGap, 214, 64);
    m_allReviewsButton->setVisible(true);
    boundsIf(m_reviewPanel.get(), 0, kPanelTop, 480, m_reviewsHeight + kRowsTop + 84);
  }
}

// ---- tabs and neighbours --------------------------------------------------------------------------------------

void QVProductDetail::setTab(int tab) {
  // Stores the tab, then redoes the whole layout straight away.
  m_currentTab = tab;
  layoutTabs();
}

void QVProductDetail::layoutTabs() {
  TComponent* panel = nullptr;
  const int tab = m_currentTab;
  // The start tab shows the same info panel as the information tab and differs only in resetting
  // the scroll below.
  const bool info = tab == kTabStart || tab == kTabInformation;
  showIf(m_infoPanel.get(), info);
  showIf(m_reviewPanel.get(), tab == kTabReviews);
  showIf(m_screenshotPanel.get(), tab == kTabScreenshots);
  for (int i = 0; i < 3; ++i) {
    // The current tab's own components stop taking focus, while the other tabs' components stay
    // focusable.
    focusIf(m_infoTabs[i].get(), !info);
    focusIf(m_reviewTabs[i].get(), tab != kTabReviews);
    focusIf(m_screenshotTabs[i].get(), tab != kTabScreenshots);
  }
  if (info) panel = m_infoPanel.get();
  if (tab == kTabReviews) panel = m_reviewPanel.get();
  if (tab == kTabScreenshots) panel = m_screenshotPanel.get();
  // Example: a review panel 498 tall gives top = 252 + 498 + 20 = 770; since it is at least 400
  // tall, the bottom area goes at 770 and the neighbour panel at 854. With no panel, top is 252
  // and the bottom area is hidden.
  int top = heightOf(panel) + kPanelTop + (tab == kTabReviews ? kReviewBottomGap : 0);
  bool bottomShown = panel && heightOf(panel) >= kTallPanel;
  if (m_bottomArea.get()) {
    if (bottomShown) m_bottomArea->setBounds(0, top, 480, kBottomAreaHeight);
    m_bottomArea->setVisible(bottomShown);
  }
  boundsIf(m_neighbourPanel.get(), 0, top + (bottomShown ? kBottomAreaHeight : 0), 480, kNeighbourHeight);
  if (tab == kTabStart && m_contentPane.get()) m_contentPane->setScrollPosition(CJepPoint(0, 0));
  if (m_contentPane.get()) {
    // Layout is flagged before validate so the scroll pane recomputes for the new panel heights.
    m_contentPane->setLayoutNeeded(true);
    m_contentPane->validate();
    m_contentPane->repaint();
  }
}

void QVProductDetail::updateNeighbourTitles() {
  // Both titles are cleared first, so any case that sets neither one shows the default texts.
  m_previousTitle[0] = m_nextTitle[0] = '\0';
  const int count = currentListCount();
  auto copy = [](char* out, const char* text) {
    if (!text) return;
    // A null text leaves the title empty; at most kTitleSize bytes are copied.
    size_t n = strnlen(text, kTitleSize);
    memcpy(out, text, n);
    out[n] = '\0';
  };
  // In item mode the list wraps, so index 0's previous is the last item and the last index's next
  // is item 0; a paged list does not wrap. Example: with four items at index 0, item mode shows
  // titles 3 and 1, and paged mode shows title 1 with the default previous text.
  if (m_entryMode == kModeItems || m_entryMode == kModePagedList) {
    // Item mode with fewer than two items hides the panel and returns before the labels are set,
    // so they keep their old texts.
    if (m_entryMode == kModeItems && count < 2) {
      showIf(m_neighbourPanel.get(), false);
      return;
    }
    showIf(m_neighbourPanel.get(), true);
    QVRecordList* items = m_itemList;
    auto title = [&](int i) -> const char* {
      auto* product = items && i >= 0 && i < count ? items->at<QVProductInfo>(i) : nullptr;
      return product ? product->getTitle() : nullptr;
    };
    if (m_index > 0) copy(m_previousTitle, title(m_index - 1));
    else if (m_index == 0 && m_entryMode == kModeItems) copy(m_previousTitle, title(count - 1));
    if (m_index >= 0 && m_index < count - 1) copy(m_nextTitle, title(m_index + 1));
    else if (m_index == count - 1 && m_entryMode == kModeItems) copy(m_nextTitle, title(0));
  } else if (m_entryMode == kModeBanners) {
    // Banner mode hides the panel but still sets both labels to the defaults; any other mode
    // leaves the panel's visibility as it was.
    showIf(m_neighbourPanel.get(), false);
  }
  if (m_previousLabel.get())
    m_previousLabel->setText(TString(m_previousTitle[0] ? m_previousTitle : qv_product_texts::kDefaultPrevious));
  if (m_nextLabel.get()) m_nextLabel->setText(TString(m_nextTitle[0] ? m_nextTitle : qv_product_texts::kDefaultNext));
}
