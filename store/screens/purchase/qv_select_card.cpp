// Page 17: the picture buttons carry the marks of the selection, the drop-down
// list's companies follow the eight picture ones (index 8 on), and the chosen
// company's name goes to page 18 before it opens. The instalment plan is shown
// and read but reaches no request: the payment request has no field for it.
#include "qv_select_card.h"

#include <cstdio>

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_input_my_info.h"
#include "qv_page_manager.h"
#include "qv_records.h"
#include "qv_select_settle_system.h"
#include "resource_reader.h"
#include "t_combo_box.h"
#include "t_label.h"
#include "t_message_box.h"

namespace select_card {

// kOwn is this screen's resource set; ownId joins it with a local number to give component tags
// and image ids.
constexpr int kOwn = 121;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }

constexpr int kTitle = ownId(0x0B);
constexpr int kPrice = ownId(0x0C);
constexpr int kCardBox = ownId(0x2D);
constexpr int kPlanBox = ownId(0x2E);
constexpr int kNext = ownId(0x2B);
constexpr int kCancel = ownId(0x2C);
constexpr int kClose = ownId(0x03);
constexpr int kSelectedMark = ownId(0x12);
constexpr int kUnselectedMark = ownId(0x11);
// The picture buttons and their twins (the company names under them), by card index.
constexpr int kButtons[QVSelectCard::kPictureCards] = {ownId(0x10), ownId(0x11), ownId(0x12), ownId(0x13),
                                                       ownId(0x14), ownId(0x15), ownId(0x16), ownId(0x20)};
// A press on a company name under a picture selects the same index as a press on the picture
// itself (see onAction).
constexpr int kTwins[QVSelectCard::kPictureCards] = {ownId(0x21), ownId(0x22), ownId(0x23), ownId(0x24),
                                                     ownId(0x25), ownId(0x26), ownId(0x27), ownId(0x28)};
constexpr int kCancelPopup = 3274;
constexpr int kStyleQuestion = 3;
// This is the result of the cancel question that closes pages in onPopup; any other result does
// nothing.
constexpr int kYes = 3;
// The two drop-down heights, set in onCreate.
constexpr int kCardBoxHeight = 220;
constexpr int kPlanBoxHeight = 132;
constexpr int kListStyle = 2;
// The drop-down's first company has the index after the picture ones.
constexpr int kListOffset = 7;

// "구매를 취소하시겠습니까?"
constexpr char kCancelQuestion[] = "\xB1\xB8\xB8\xC5\xB8\xA6 \xC3\xEB\xBC\xD2\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?";
// ": %s"
constexpr char kTitleFormat[] = ": %s";
// ": %d원"
constexpr char kPriceFormat[] = ": %d\xBF\xF8";
// "========"
constexpr char kNone[] = "========";
// "우리카드"
constexpr char kWoori[] = "\xBF\xEC\xB8\xAE\xC4\xAB\xB5\xE5";
// "하나카드"
constexpr char kHana[] = "\xC7\xCF\xB3\xAA\xC4\xAB\xB5\xE5";
// "시티카드"
constexpr char kCiti[] = "\xBD\xC3\xC6\xBC\xC4\xAB\xB5\xE5";
// "수협카드"
constexpr char kSuhyup[] = "\xBC\xF6\xC7\xF9\xC4\xAB\xB5\xE5";
// "광주카드"
constexpr char kGwangju[] = "\xB1\xA4\xC1\xD6\xC4\xAB\xB5\xE5";
// "일시불"
constexpr char kLump[] = "\xC0\xCF\xBD\xC3\xBA\xD2";
// "3개월"
constexpr char kThree[] = "3\xB0\xB3\xBF\xF9";
// "6개월"
constexpr char kSix[] = "6\xB0\xB3\xBF\xF9";
// "비씨카드"
constexpr char kBc[] = "\xBA\xF1\xBE\xBE\xC4\xAB\xB5\xE5";
// "국민카드"
constexpr char kKookmin[] = "\xB1\xB9\xB9\xCE\xC4\xAB\xB5\xE5";
// "현대카드"
constexpr char kHyundai[] = "\xC7\xF6\xB4\xEB\xC4\xAB\xB5\xE5";
// "삼성카드"
constexpr char kSamsung[] = "\xBB\xEF\xBC\xBA\xC4\xAB\xB5\xE5";
// "신한카드"
constexpr char kShinhan[] = "\xBD\xC5\xC7\xD1\xC4\xAB\xB5\xE5";
// "롯데카드"
constexpr char kLotte[] = "\xB7\xD4\xB5\xA5\xC4\xAB\xB5\xE5";
// "저축은행"
constexpr char kSavings[] = "\xC0\xFA\xC3\xE0\xC0\xBA\xC7\xE0";
// "외환카드"
constexpr char kKeb[] = "\xBF\xDC\xC8\xAF\xC4\xAB\xB5\xE5";

// The order is the card index. Entries 0 to 7 follow kButtons, and 8 to 12 follow the drop-down's
// items 1 to 5 in the order onCreate adds them (item 0 is kNone), so drop-down item i is card i +
// 7: item 1 gives 8, kWoori.
constexpr const char* kCardNames[] = {kBc,   kKookmin, kHyundai, kSamsung, kShinhan, kLotte,   kSavings,
                                      kKeb,  kWoori,   kHana,    kCiti,    kSuhyup,  kGwangju};

QVPageManager* pages() { return QVPageManager::getInstance(); }

}  // namespace select_card


QVSelectCard::QVSelectCard() { setResource("resources/QVSelectCard.res", select_card::kOwn); }
QVSelectCard::~QVSelectCard() = default;

// Actions go to onAction. Closing the cancel question goes to onPopupResult, and the header
// entries go to the button handlers below.
const TEventMapEntry* QVSelectCard::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVSelectCard::onAction, -1, -1, kQVAction),
      qvEntry(&QVSelectCard::onPopupResult, select_card::kCancelPopup, select_card::kCancelPopup, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// The bound is the table's own length, 13 entries, so an index of -1 or 13 returns an empty text
// and setCardName never gets a null.
const char* QVSelectCard::cardName(int index) {
  if (index < 0 || index >= static_cast<int>(sizeof select_card::kCardNames / sizeof select_card::kCardNames[0])) return "";
  return select_card::kCardNames[index];
}

// Components are found by tag. Any that are missing, or that are not of the cast type, stay null
// references, and later code checks them before use.
void QVSelectCard::onCreate() {
  if (TWindow* root = getRootWindow()) {
    m_titleLabel = dynamic_cast<TLabel*>(root->findComponentByTag(select_card::kTitle));
    m_priceLabel = dynamic_cast<TLabel*>(root->findComponentByTag(select_card::kPrice));
    for (int i = 0; i < kPictureCards; ++i) m_cards[i] = dynamic_cast<TImageLabel*>(root->findComponentByTag(select_card::kButtons[i]));
    m_cardBox = dynamic_cast<TComboBox*>(root->findComponentByTag(select_card::kCardBox));
    m_planBox = dynamic_cast<TComboBox*>(root->findComponentByTag(select_card::kPlanBox));
  }
  if (TResourceReader* reader = getResourcePool()) {
    m_selectedMark = reader->getImage(select_card::kSelectedMark, true, -1, -1);
    m_unselectedMark = reader->getImage(select_card::kUnselectedMark, true, -1, -1);
  }
  if (!m_cardBox.isNull()) {
    // Item 0 is the kNone placeholder; next() treats index 0 as "no drop-down choice".
    for (const char* item : {select_card::kNone, select_card::kWoori, select_card::kHana, select_card::kCiti, select_card::kSuhyup, select_card::kGwangju}) m_cardBox->addItem(TString(item));
    m_cardBox->setSelectedIndex(0);
    m_cardBox->setDropHeight(select_card::kCardBoxHeight);
    m_cardBox->setItemStyle(select_card::kListStyle);
  }
  if (!m_planBox.isNull()) {
    for (const char* item : {select_card::kLump, select_card::kThree, select_card::kSix}) m_planBox->addItem(TString(item));
    m_planBox->setSelectedIndex(0);
    m_planBox->setDropHeight(select_card::kPlanBoxHeight);
    m_planBox->setItemStyle(select_card::kListStyle);
  }
  QVCommonPage::onCreate();
}

// The product is taken from page 16 on every showing, and the selection goes back to the first
// picture card, so a choice made before the page was left is not kept.
void QVSelectCard::onResume() {
  auto* settle = dynamic_cast<QVSelectSettleSystem*>(select_card::pages()->getPage(16));
  m_product = settle ? settle->getProduct() : nullptr;
  m_selectedCard = 0;
  m_title = TString(m_product ? m_product->getTitle() : "");
  fill();
  QVCommonPage::onResume();
}

void QVSelectCard::fill() {
  // The picture marks are drawn from m_selectedCard alone, so after onResume only button 0 shows
  // the selected mark.
  for (int i = 0; i < kPictureCards; ++i) showMark(i, i == m_selectedCard);
  char text[160];
  if (!m_titleLabel.isNull()) {
    // snprintf truncates either text to the 160 bytes of the buffer; without a product the price
    // is printed as 0.
    std::snprintf(text, sizeof text, select_card::kTitleFormat, m_title.c_str());
    m_titleLabel->setText(TString(text));
  }
  if (!m_priceLabel.isNull()) {
    std::snprintf(text, sizeof text, select_card::kPriceFormat, m_product ? m_product->getPrice() : 0);
    m_priceLabel->setText(TString(text));
  }
}

// An index outside 0 to 7, or a button that was not found, is ignored. If the mark image is
// missing, the button keeps its old picture but is still repainted.
void QVSelectCard::showMark(int index, bool selected) {
  if (index < 0 || index >= kPictureCards || m_cards[index].isNull()) return;
  TImage* mark = selected ? m_selectedMark : m_unselectedMark;
  if (mark) m_cards[index]->setImage(mark, false, true);
  m_cards[index]->repaint();
}

// The old button is unmarked before the new one is marked, so picking the card already chosen
// leaves it marked.
void QVSelectCard::selectCard(int index) {
  showMark(m_selectedCard, false);
  showMark(index, true);
  m_selectedCard = index;
}

// A drop-down choice other than item 0 overrides the picture card. Picture 3 with item 2 gives
// card 9, while item 0 keeps card 3.
void QVSelectCard::next() {
  if (!m_cardBox.isNull()) {
    const int item = m_cardBox->getSelectedIndex();
    if (item > 0) m_selectedCard = item + select_card::kListOffset;
  }
  if (!m_planBox.isNull()) (void)m_planBox->getSelectedIndex();
  // The name is handed over before page 18 opens, so it is in place when that page shows. If page
  // 18 is not a QVInputMyInfo, the page opens without a name.
  if (auto* cardData = dynamic_cast<QVInputMyInfo*>(select_card::pages()->getPage(18))) cardData->setCardName(cardName(m_selectedCard));
  select_card::pages()->openPage(18);
}

// Every path returns false, so the action is never marked as consumed here.
bool QVSelectCard::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  const int tag = source->getTag();
  // Both tag tables are searched by the same index; a match returns at once, so the buttons below
  // are not checked.
  for (int i = 0; i < kPictureCards; ++i)
    if (tag == select_card::kButtons[i] || tag == select_card::kTwins[i]) {
      selectCard(i);
      return false;
    }
  if (tag == select_card::kNext) next();
  else if (tag == select_card::kCancel) showMessage(select_card::kCancelPopup, select_card::kStyleQuestion, TString(select_card::kCancelQuestion), this, false, 0, false, 0);
  else if (tag == select_card::kClose) select_card::pages()->closePage(1);
  return false;
}

// An event without a message box still reaches onMessageResult, which closes the popup in any
// case.
bool QVSelectCard::onPopupResult(TEvent* event) {
  auto* box = dynamic_cast<TMessageBox*>(event ? event->getComponent() : nullptr);
  if (box) onPopup(box->getTag(), box->getResult());
  return onMessageResult(event);
}

// Only a kYes answer to the cancel question acts, by closing pages with closePages(2, 1). Every
// other id and result is ignored.
void QVSelectCard::onPopup(int id, int result) {
  if (id == select_card::kCancelPopup && result == select_card::kYes) select_card::pages()->closePages(2, 1);
}

bool QVSelectCard::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVSelectCard::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVSelectCard::onSearchButton(TEvent*) { return qv_header::goSearch(); }
// Back closes one page at once, while the cancel button asks first.
bool QVSelectCard::onBackButton(TEvent*) {
  select_card::pages()->closePage(1);
  return true;
}
