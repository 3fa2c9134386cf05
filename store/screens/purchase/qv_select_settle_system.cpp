// The payment method screen: every showing hides the payment panels and asks
// for the member's coupons again; the reply (or its failure) lays out one
// radio row per coupon, the amount line and the panel that fits the price.
// The rows are built afresh on each reply, the earlier ones dropped.
#include "qv_select_settle_system.h"

#include "component_ui.h"
#include "qv_event_table.h"
#include "qv_payment_looks.h"
#include "qv_header_actions.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_payment_texts.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qv_ui_parts.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_background.h"
#include "t_check_box.h"
#include "t_image.h"
#include "t_label.h"
#include "t_message_box.h"
#include "t_window_stack.h"

// Named rather than anonymous: the screens compile as unity sources, where the other screens have names like
// these of their own.
namespace settle_system {

// kOwn numbers this screen's own components and kRadioLook; kPool numbers a resource pool from
// which the looks and the box pictures of the amount line are read.
constexpr int kOwn = 125;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kCouponArea = ownId(0x02);
constexpr int kScrollArea = ownId(0x03);
constexpr int kSizeCaption = ownId(0x05);
constexpr int kTitleCaption = ownId(0x06);
constexpr int kNotice = ownId(0x08);
constexpr int kNoticeLine = ownId(0x09);
constexpr int kPanelFrom1000 = ownId(0x0A);
constexpr int kPanelBelow1000 = ownId(0x0C);
constexpr int kPriceCaption = ownId(0x0D);
constexpr int kPayBelow1000 = ownId(0x0F);
constexpr int kCancelBelow1000 = ownId(0x10);
constexpr int kCancelFrom1000 = ownId(0x13);
constexpr int kLowerArea = ownId(0x14);
constexpr int kPayFrom1000 = ownId(0x15);
constexpr int kEndStore = ownId(0x19);
constexpr int kTitle = ownId(0x20);
constexpr int kSize = ownId(0x21);
constexpr int kPrice = ownId(0x22);
constexpr int kRadioLook = ownId(0x11);

constexpr int kTextLook = poolId(0x0E);
constexpr int kAmountLook = poolId(0x10);
constexpr int kStrongLook = poolId(0x53);
constexpr int kBoxTop = poolId(0x21);
constexpr int kBoxBody = poolId(0x20);
constexpr int kBoxBottom = poolId(0x1E);

// The two popup ids that onPopupResult handles; the event map sends popups 3260 to 3274 straight
// to onMessageResult.
constexpr int kCancelPopup = 0;
constexpr int kOtherPopup = 2;
constexpr int kSmallModel = 147;
constexpr int kAlignMiddleLeft = 17;
constexpr int kAlignRight = 20;
constexpr int kAlignAmount = 18;
// One megabyte in bytes; sizes below it are printed as tenths in layoutCoupons.
constexpr int kOneMb = 1048576;

// "%d원 할인"
constexpr char kDiscountFormat[] = "%d\xBF\xF8 \xC7\xD2\xC0\xCE";
// "할인쿠폰 적용 후 결제금액은 "
constexpr char kAmountLead[] =
    "\xC7\xD2\xC0\xCE\xC4\xED\xC6\xF9 \xC0\xFB\xBF\xEB \xC8\xC4 \xB0\xE1\xC1\xA6\xB1\xDD\xBE\xD7\xC0\xBA ";
// "쿠폰 적용 후 결제금액은"
constexpr char kAmountLeadSmall[] = "\xC4\xED\xC6\xF9 \xC0\xFB\xBF\xEB \xC8\xC4 \xB0\xE1\xC1\xA6\xB1\xDD\xBE\xD7\xC0\xBA";
// "%d원"
constexpr char kWonFormat[] = "%d\xBF\xF8";
// " 입니다."
constexpr char kAmountTail[] = " \xC0\xD4\xB4\xCF\xB4\xD9.";
// "할인쿠폰을 사용하여 구매하신 후 해당\n상품을 환불할 경우 해당 쿠폰은 다시 사용\n할 수 없습니다."
constexpr char kRefundNote[] =
    "\xC7\xD2\xC0\xCE\xC4\xED\xC6\xF9\xC0\xBB \xBB\xE7\xBF\xEB\xC7\xCF\xBF\xA9 \xB1\xB8\xB8\xC5\xC7\xCF\xBD\xC5 "
    "\xC8\xC4 \xC7\xD8\xB4\xE7\n\xBB\xF3\xC7\xB0\xC0\xBB \xC8\xAF\xBA\xD2\xC7\xD2 \xB0\xE6\xBF\xEC \xC7\xD8\xB4\xE7 "
    "\xC4\xED\xC6\xF9\xC0\xBA \xB4\xD9\xBD\xC3 \xBB\xE7\xBF\xEB\n\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
// "할인쿠폰을 사용하여 구매하신 후\n해당상품을 환불할 경우 해당 쿠폰은\n다시 사용할 수 없습니다."
constexpr char kRefundNoteSmall[] =
    "\xC7\xD2\xC0\xCE\xC4\xED\xC6\xF9\xC0\xBB \xBB\xE7\xBF\xEB\xC7\xCF\xBF\xA9 \xB1\xB8\xB8\xC5\xC7\xCF\xBD\xC5 "
    "\xC8\xC4\n\xC7\xD8\xB4\xE7\xBB\xF3\xC7\xB0\xC0\xBB \xC8\xAF\xBA\xD2\xC7\xD2 \xB0\xE6\xBF\xEC \xC7\xD8\xB4\xE7 "
    "\xC4\xED\xC6\xF9\xC0\xBA\n\xB4\xD9\xBD\xC3 \xBB\xE7\xBF\xEB\xC7\xD2 \xBC\xF6 \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.";
QVRequestManager* requests() { return QVRequestManager::getInstance(); }

// The small handset's layout is chosen by comparing the device model id with kSmallModel.
bool smallModel() { return QVLStd_getDeviceModelId() == kSmallModel; }

using qv_payment_looks::setLook;

// One row, either of the usual or the small handset's bounds.
struct Bounds {
  int x, y, w, h;
};

// Labels are never focusable, so focus inside the coupon rows moves between the radio buttons
// only. An align value of 0 keeps the label's default alignment.
TLabel* addLabel(TResourceReader* pool, TContainer* parent, Bounds b, const char* text, int align, int lookId) {
  TObjectRef<TLabel> label(new TLabel());
  label->setBounds(b.x, b.y, b.w, b.h);
  label->setText(TString(text));
  if (align) label->setAlignment(align);
  setLook(pool, label.get(), lookId);
  label->setFocusable(false);
  parent->add(label.get());
  return label.get();
}

// The label is added even when the pool or the image is missing, so the pieces around it keep
// their positions. With asBackground, the image goes on a TBackground that the label carries;
// otherwise it becomes the label's own image.
TImageLabel* addImage(TResourceReader* pool, TContainer* parent, Bounds b, int imageId, bool asBackground) {
  TObjectRef<TImageLabel> label(new TImageLabel());
  label->setBounds(b.x, b.y, b.w, b.h);
  label->setFocusable(false);
  if (pool)
    if (TImage* image = pool->getImage(imageId, true, -1, -1)) {
      if (asBackground) {
        TObjectRef<TBackground> background(new TBackground());
        background->setType(2);
        background->setImage(image, TMargin());
        background->setImageMode(2);
        label->setBackground(background.get(), 0);
      } else {
        label->setImage(image, true, true);
      }
    }
  parent->add(label.get());
  return label.get();
}

// The leading digits of a text as a number (0 without any).
int leadingNumber(const char* text) {
  int n = 0;
  for (const char* p = text; p && *p >= '0' && *p <= '9' && n < 100000000; ++p) n = n * 10 + (*p - '0');
  return n;
}

}  // namespace settle_system

QVSelectSettleSystem::QVSelectSettleSystem() { setResource("resources/QVSelectSettleSystem.res", settle_system::kOwn); }

// Closed screens have left the request manager already: the message alone goes.
QVSelectSettleSystem::~QVSelectSettleSystem() { QVRequestManager::releaseMessage(m_couponMessage); }

const TEventMapEntry* QVSelectSettleSystem::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVSelectSettleSystem::onAction, -1, -1, kQVAction),
      qvEntry(&QVSelectSettleSystem::onPopupResult, settle_system::kCancelPopup, settle_system::kCancelPopup,
              kQVPopupClosed),
      qvEntry(&QVSelectSettleSystem::onPopupResult, settle_system::kOtherPopup, settle_system::kOtherPopup,
              kQVPopupClosed),
      qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// The product is kept even when the call fails. A price below 1 or a size below 1 returns false
// and leaves the earlier m_size unchanged.
bool QVSelectSettleSystem::setProduct(QVProductInfo* product, int size) {
  if (!product) return false;
  m_product = product;
  if (product->getPrice() < 1 || size < 1) return false;
  m_size = size;
  return true;
}

// This returns null when there is no message, or when it is not a coupon-list message.
QVCouponListMessage* QVSelectSettleSystem::getCouponMessage() const {
  return dynamic_cast<QVCouponListMessage*>(m_couponMessage);
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVSelectSettleSystem::onCreate() {
  // The labels are looked up inside the scroll area when one is found, and in the whole window
  // otherwise.
  TResourceReader* pool = getResourcePool();
  if (TWindow* root = getRootWindow()) {
    m_scrollArea = dynamic_cast<TContainer*>(root->findComponentByTag(settle_system::kScrollArea));
    TContainer* from = m_scrollArea.isNull() ? static_cast<TContainer*>(root) : m_scrollArea.get();
    m_couponArea = dynamic_cast<TContainer*>(from->findComponentByTag(settle_system::kCouponArea));
    m_titleLabel = dynamic_cast<TLabel*>(from->findComponentByTag(settle_system::kTitle));
    m_sizeLabel = dynamic_cast<TLabel*>(from->findComponentByTag(settle_system::kSize));
    m_priceLabel = dynamic_cast<TLabel*>(from->findComponentByTag(settle_system::kPrice));
    m_noticeText = dynamic_cast<TLabel*>(from->findComponentByTag(settle_system::kNotice));
    settle_system::setLook(pool, root->findComponentByTag(settle_system::kTitleCaption), settle_system::kTextLook);
  }
  QVCommonPage::onCreate();
}

// Both payment panels and the lower area stay hidden until a coupon reply, or its failure, is laid
// out; showPanels shows them again.
void QVSelectSettleSystem::onResume() {
  if (TWindow* root = getRootWindow())
    for (int tag : {settle_system::kPanelBelow1000, settle_system::kPanelFrom1000, settle_system::kLowerArea})
      if (TComponent* panel = root->findComponentByTag(tag)) panel->setVisible(false);
  requestCoupons();
  QVCommonPage::onResume();
}

void QVSelectSettleSystem::onClose() {
  releaseCoupons();
  QVCommonPage::onClose();
}

void QVSelectSettleSystem::onPause() { QVPage::onPause(); }

bool QVSelectSettleSystem::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVSelectSettleSystem::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVSelectSettleSystem::onSearchButton(TEvent*) { return qv_header::goSearch(); }

// Back only asks the cancel question and returns false. The page closes only when onPopupResult
// gets answer 3.
bool QVSelectSettleSystem::onBackButton(TEvent*) {
  showMessage(settle_system::kCancelPopup, 3, TString(qv_payment_texts::kCancelQuestion), this, false, 0, false, 0);
  return false;
}

// Both pay buttons open page 30, whichever panel is showing.
bool QVSelectSettleSystem::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  const int tag = source->getTag();
  if (tag == settle_system::kPayBelow1000 || tag == settle_system::kPayFrom1000) {
    QVPageManager::getInstance()->openPage(30);
  } else if (tag == settle_system::kCancelBelow1000 || tag == settle_system::kCancelFrom1000) {
    showMessage(settle_system::kCancelPopup, 3, TString(qv_payment_texts::kCancelQuestion), this, false, 0, false, 0);
  } else if (tag == settle_system::kEndStore) {
    qv_header::endStore();
  } else if (tag >= kRadioTag && tag < kRadioTag + m_couponCount) {
    // Only the rows built: a tag past the last row (a stray component of that number) is no coupon.
    onCouponSelected();
  }
  return false;
}

bool QVSelectSettleSystem::onPopupResult(TEvent* event) {
  TComponent* box = event ? event->getComponent() : nullptr;
  if (!box) return false;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  // onMessageResult runs before the page closes, so the popup is handled while the page is still
  // open.
  if (box->getTag() == settle_system::kCancelPopup && messageBox && messageBox->getResult() == 3) {
    onMessageResult(event);
    QVPageManager::getInstance()->closePage(1);
    return true;
  }
  if (box->getTag() == settle_system::kOtherPopup) hideMessage();
  return onMessageResult(event);
}

// ---- the coupons ---------------------------------------------------------------------------------------------

void QVSelectSettleSystem::releaseCoupons() {
  // m_couponsRead is cleared even when there is no message, so a layout run before the next reply
  // shows no coupons.
  m_couponsRead = false;
  if (!m_couponMessage) return;
  // A reply still under way finds no listener and leaves the released message alone.
  settle_system::requests()->clearListener();
  QVRequestManager::releaseMessage(m_couponMessage);
  m_couponMessage = nullptr;
}

// Each request starts from a newly created message. The product id is sent empty when no product
// is set.
void QVSelectSettleSystem::requestCoupons() {
  releaseCoupons();
  m_couponMessage = QVRequestManager::createMessage(qvproto::kCouponList);
  auto* message = getCouponMessage();
  if (!message) return;
  message->setProductId(m_product ? m_product->getId() : "");
  settle_system::requests()->setListener(this, message);
  if (!settle_system::requests()->send(message)) showRequestFailed();
}

// kPosted only shows the loading strip. Any other event ends the request, and the screen is laid
// out even on failure: the panels then appear without coupon rows.
void QVSelectSettleSystem::onRequestEvent(int event, void* context) {
  if (event == QVRequestManager::kPosted) {
    showLoading(0);
  } else {
    settle_system::requests()->clearListener();
    hideLoading();
    m_couponsRead = event == QVRequestManager::kAccepted;
    if (!m_couponArea.isNull()) m_couponArea->setVisible(true);
    layoutCoupons();
  }
  QVPage::onRequestEvent(event, context);
}

// The amount never falls below 0. With a price of 1200, a discount of 300 gives 900, and a
// discount of 1500 gives 0.
void QVSelectSettleSystem::computeAmount(int discount) {
  const int price = m_product ? m_product->getPrice() : 0;
  m_discount = discount;
  m_amount = discount > price ? 0 : price - discount;
}

void QVSelectSettleSystem::layoutCoupons() {
  using settle_system::Bounds;
  TResourceReader* pool = getResourcePool();
  QVCouponListMessage* message = getCouponMessage();
  const bool small = settle_system::smallModel();
  // Only a reply that was read counts its coupons; the rows stop at the first missing record.
  int count = message && m_couponsRead ? message->getCouponCount() : 0;
  QVRecordList* list = message ? message->getCouponList() : nullptr;
  if (count > 0 && list)
    for (int i = 0; i < count; ++i)
      if (!list->at<QVCouponInfo>(i)) count = i;
  m_couponCount = count;
  // The rows and the amount line from an earlier reply are removed before the new ones are built.
  if (!m_couponArea.isNull() && m_couponArea->getComponentCount() > 0) m_couponArea->removeAll();

  // The full price is the amount to pay until a coupon row sets a discount, so with no coupons
  // m_amount equals the price.
  computeAmount(0);
  if (count > 0 && !m_couponArea.isNull()) {
    // 40 pixels for each row, plus 204 for the amount line and the note box below them: 3 coupons
    // give a height of 324. showPanels places the panels below this height.
    m_couponArea->setBounds(0, 270, 480, 40 * count + 204);
    TObjectRef<TContainer> rows(new TContainer());
    rows->setTag(kRowsTag);
    rows->setBounds(0, 0, 406, 40 * count);
    rows->setFocusable(true);
    char text[96];
    for (int i = 0; i < count; ++i) {
      const QVCouponInfo* coupon = list->at<QVCouponInfo>(i);
      TObjectRef<TRadioButton> radio(new TRadioButton());
      radio->setTag(kRadioTag + i);
      radio->setBounds(24, 40 * i + 6, 28, 28);
      radio->setFocusable(true);
      settle_system::setLook(pool, radio.get(), settle_system::kRadioLook);
      rows->add(radio.get());
      // Only the first radio starts selected, which matches m_selectedCoupon being set to 0 below.
      if (i == 0) radio->setSelected(true);
      TLabel* name = settle_system::addLabel(pool, rows.get(),
                                             small ? Bounds{30, 20 * i + 1, 67, 18} : Bounds{60, 40 * i + 2, 182, 36},
                                             coupon->getName(), settle_system::kAlignMiddleLeft,
                                             settle_system::kTextLook);
      name->setEllipsisEnabled(true);
      const char* until = QVUtil::formatUntilDate(coupon->getSecondDate());
      settle_system::addLabel(pool, rows.get(), small ? Bounds{97, 20 * i + 1, 55, 18} : Bounds{242, 40 * i + 2, 86, 36},
                              until ? until : "", settle_system::kAlignRight, settle_system::kTextLook);
      // The discount text starts with the %d amount, and the label is tagged so that
      // onCouponSelected can read the number back with leadingNumber.
      QVLStd_snprintf(text, sizeof text, settle_system::kDiscountFormat, coupon->getAmount());
      settle_system::addLabel(pool, rows.get(), small ? Bounds{150, 20 * i + 1, 75, 18} : Bounds{330, 40 * i + 2, 120, 36},
                              text, settle_system::kAlignRight, settle_system::kAmountLook)
          ->setTag(kDiscountTag + i);
    }
    m_couponArea->add(rows.get());
    // The first row is the one selected, so it is the one paid with until the user picks another (an index
    // kept from an earlier showing would pay with a coupon the screen no longer shows as chosen).
    m_selectedCoupon = 0;
    const QVCouponInfo* chosen = list->at<QVCouponInfo>(0);
    int discount = 0;
    if (chosen) {
      // The first coupon's amount is printed and read back the same way onCouponSelected reads a
      // row's label, so both give the same discount for the same row.
      QVLStd_snprintf(text, sizeof text, "%d", chosen->getAmount());
      discount = settle_system::leadingNumber(text);
    }
    computeAmount(discount);
    addAmountLine(m_couponArea.get(), count);
  }

  if (!m_noticeText.isNull()) {
    m_noticeText->setMultiline(true);
    m_noticeText->setText(TString(qv_payment_texts::kChargeNoticeSpaced));
    m_noticeText->setBounds(26, 12, 428, 352);
  }
  if (TWindow* root = getRootWindow())
    if (TComponent* line = root->findComponentByTag(settle_system::kNoticeLine)) line->setBounds(26, 364, 428, 12);

  char text[96];
  if (m_product) {
    if (!m_titleLabel.isNull()) m_titleLabel->setText(TString(m_product->getTitle()));
    const char* price = QVUtil::formatNumber(m_product->getPrice());
    QVLStd_snprintf(text, sizeof text, qv_payment_texts::kWonText, price ? price : "");
    if (!m_priceLabel.isNull()) m_priceLabel->setText(TString(text));
  }
  // Example: 524288 bytes gives 5242880 / 1048576 = 5, printed as "0.5 MB". Sizes of one megabyte
  // and more go through formatSize.
  if (m_size < settle_system::kOneMb) {
    // Tenths of a megabyte: the size is below one, so ten times it stays in range.
    QVLStd_snprintf(text, sizeof text, "0.%d MB", m_size * 10 / settle_system::kOneMb);
  } else {
    const char* size = QVUtil::formatSize(m_size);
    QVLStd_copyText(text, sizeof text, size ? size : "");
  }
  if (!m_sizeLabel.isNull()) m_sizeLabel->setText(TString(text));

  if (TWindow* root = getRootWindow()) {
    for (int tag : {settle_system::kPrice, settle_system::kPriceCaption, settle_system::kSizeCaption})
      settle_system::setLook(pool, root->findComponentByTag(tag), settle_system::kStrongLook);
    for (int tag : {settle_system::kTitleCaption, settle_system::kTitle, settle_system::kSize})
      settle_system::setLook(pool, root->findComponentByTag(tag), settle_system::kTextLook);
  }
  // The panels are placed only after the coupon area's height is settled, because showPanels reads
  // that height.
  showPanels();
  repaintAll();
}

// The line starts just below the last row (y0 = 40 * count). Its note box reaches y0 + 192, which
// is inside the area's height of 40 * count + 204.
void QVSelectSettleSystem::addAmountLine(TContainer* area, int count) {
  using settle_system::Bounds;
  TResourceReader* pool = getResourcePool();
  const bool small = settle_system::smallModel();
  const int y0 = 40 * count;
  settle_system::addLabel(pool, area, Bounds{24, y0 + 10, 270, 40},
                          small ? settle_system::kAmountLeadSmall : settle_system::kAmountLead, 0,
                          settle_system::kTextLook);
  char text[32];
  // The amount label is tagged so that onCouponSelected can rewrite it in place when another row
  // is chosen.
  QVLStd_snprintf(text, sizeof text, settle_system::kWonFormat, m_amount);
  settle_system::addLabel(pool, area, small ? Bounds{147, y0 + 5, 42, 20} : Bounds{304, y0 + 10, 66, 40}, text,
                          small ? settle_system::kAlignRight : settle_system::kAlignAmount, settle_system::kAmountLook)
      ->setTag(kAmountTag);
  settle_system::addLabel(pool, area, small ? Bounds{185, y0 + 5, 40, 20} : Bounds{370, y0 + 10, 70, 40},
                          settle_system::kAmountTail, 0, settle_system::kTextLook);
  settle_system::addImage(pool, area, Bounds{20, y0 + 50, 428, 12}, settle_system::kBoxTop, false);
  settle_system::addImage(pool, area, Bounds{20, y0 + 60, 428, 120}, settle_system::kBoxBody, true);
  settle_system::addImage(pool, area, Bounds{20, y0 + 180, 428, 12}, settle_system::kBoxBottom, false);
  settle_system::addLabel(pool, area, Bounds{40, y0 + 60, 428, 120},
                          small ? settle_system::kRefundNoteSmall : settle_system::kRefundNote, 0,
                          settle_system::kTextLook)
      ->setMultiline(true);
}

// A price below 1000 shows the lower panel, 280 high, at h + 264, with the lower area right after
// it at h + 544. Otherwise the upper panel, 178 high, ends at h + 442, where the lower area
// starts.
void QVSelectSettleSystem::showPanels() {
  TWindow* root = getRootWindow();
  if (!root || !m_product) return;
  const int h = m_couponArea.isNull() ? 0 : m_couponArea->getBounds().getHeight();
  TComponent* lower = root->findComponentByTag(settle_system::kLowerArea);
  TComponent* below = root->findComponentByTag(settle_system::kPanelBelow1000);
  TComponent* from = root->findComponentByTag(settle_system::kPanelFrom1000);
  const bool cheap = m_product->getPrice() < 1000;
  if (lower) lower->setBounds(0, h + (cheap ? 544 : 442), 480, 390);
  if (cheap && below) below->setBounds(0, h + 264, 480, 280);
  if (!cheap && from) from->setBounds(0, h + 264, 480, 178);
  if (below) below->setVisible(cheap);
  if (from) from->setVisible(!cheap);
  if (lower) lower->setVisible(true);
}

// The discount comes from the chosen row's label text, not from the coupon record. Only the amount
// label is rewritten; the rest of the layout stays as it is.
void QVSelectSettleSystem::onCouponSelected() {
  TContainer* rows = m_couponArea.isNull() ? nullptr
                                           : dynamic_cast<TContainer*>(m_couponArea->findComponentByTag(kRowsTag));
  if (!rows) return;
  // The focused row; a touch may leave the focus where it was, so then the row whose button is selected.
  TComponent* chosen = rows->getFocusedComponent();
  if (!dynamic_cast<TRadioButton*>(chosen))
    for (int i = 0; i < m_couponCount; ++i)
      if (auto* radio = dynamic_cast<TRadioButton*>(rows->findComponentByTag(kRadioTag + i)))
        if (radio->isSelected()) chosen = radio;
  if (!chosen) return;
  const int index = chosen->getTag() - kRadioTag;
  // Tags outside the rows that were built are ignored, so m_selectedCoupon always names a row that
  // is shown.
  if (index < 0 || index >= m_couponCount) return;
  m_selectedCoupon = index;
  auto* discountLabel = dynamic_cast<TLabel*>(rows->findComponentByTag(kDiscountTag + index));
  computeAmount(discountLabel ? settle_system::leadingNumber(discountLabel->getText().c_str()) : 0);
  if (m_couponCount >= 1)
    if (auto* amount = dynamic_cast<TLabel*>(m_couponArea->findComponentByTag(kAmountTag))) {
      char text[32];
      QVLStd_snprintf(text, sizeof text, settle_system::kWonFormat, m_amount);
      amount->setText(TString(text));
    }
  repaintAll();
}

// The cached renderings of the rows and the area are dropped first, so that changed selections and
// amounts are drawn again. The scroll area is then repainted and the window stack's dirty regions
// are redrawn.
void QVSelectSettleSystem::repaintAll() {
  // The rows' pictures were cached when first painted.
  if (!m_couponArea.isNull()) {
    if (auto* rows = dynamic_cast<TContainer*>(m_couponArea->findComponentByTag(kRowsTag))) rows->dropCachedRendering();
    m_couponArea->dropCachedRendering();
  }
  if (!m_scrollArea.isNull()) m_scrollArea->repaint();
  if (TWindowStack* stack = QVUi_windowStack()) stack->repaintDirty(true);
}
