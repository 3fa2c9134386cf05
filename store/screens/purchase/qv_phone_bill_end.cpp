// The phone-bill end screen: filled from the purchase on every showing.
#include "qv_phone_bill_end.h"

#include "component_ui.h"
#include "qv_event_table.h"
#include "qv_payment_looks.h"
#include "qv_header_actions.h"
#include "qv_payment_texts.h"
#include "qv_records.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_label.h"

// Named rather than anonymous: the screens compile as unity sources, where the other screens have names like
// these of their own.
namespace phone_bill_end {

// kOwn picks this screen's resource file, and poolId draws looks from the shared kPool.
constexpr int kOwn = 113;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kEndStore = ownId(0x03);
constexpr int kBody = ownId(0x16);
constexpr int kTitle = ownId(0x20);
constexpr int kPrice = ownId(0x21);
constexpr int kPhone = ownId(0x22);
constexpr int kCarrier = ownId(0x0F);
constexpr int kOrderId = ownId(0x24);
constexpr int kNotice = ownId(0x10);
constexpr int kNoticeBox = ownId(0x11);
constexpr int kCaptionBox = ownId(0x08);
constexpr int kDownload = ownId(0x25);
constexpr int kRowLook = ownId(0x0B);
constexpr int kKeyClear = 3;

using qv_payment_looks::setLook;

}  // namespace phone_bill_end

QVPhoneBillEnd::QVPhoneBillEnd() { setResource("resources/QVPhoneBillEnd.res", phone_bill_end::kOwn); }
QVPhoneBillEnd::~QVPhoneBillEnd() = default;

const TEventMapEntry* QVPhoneBillEnd::getEventMap() {
  // Popups 3260 to 3280 go to the onPopupResult declared on QVPurchaseEndPage, not to a handler of
  // this class.
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPhoneBillEnd::onAction, -1, -1, kQVAction),
                                              qvEntry(&QVPurchaseEndPage::onPopupResult, 3260, 3280, kQVPopupClosed),
                                              QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

// The product is kept before the text check, so a null text still sets it. Returns true only with
// a text and a price above 0: price 1000 gives true, while price 0 gives false but still keeps the
// text and order id.
bool QVPhoneBillEnd::setPurchase(QVProductInfo* product, const char* text, const char* replyOrderId) {
  if (!product) return false;
  m_product = product;
  if (!text) return false;
  // A coupon that covered the whole price leaves a price of 0: the answer says so, but the order is kept all the
  // same, or the order notice of the download would go without it.
  m_orderIdText = TString(text);
  m_replyOrderId = replyOrderId;
  return product->getPrice() > 0;
}

void QVPhoneBillEnd::onCreate() {
  using namespace phone_bill_end;
  TResourceReader* pool = getResourcePool();
  if (TWindow* root = getRootWindow()) {
    m_body = dynamic_cast<TContainer*>(root->findComponentByTag(kBody));
    if (!m_body.isNull()) {
      // Labels are searched inside the body container rather than the whole window; the notice
      // text is fixed here once, and the purchase labels are filled in onResume.
      m_titleLabel = dynamic_cast<TLabel*>(m_body->findComponentByTag(kTitle));
      m_priceLabel = dynamic_cast<TLabel*>(m_body->findComponentByTag(kPrice));
      m_phoneLabel = dynamic_cast<TLabel*>(m_body->findComponentByTag(kPhone));
      m_carrierLabel = dynamic_cast<TLabel*>(m_body->findComponentByTag(kCarrier));
      m_orderIdLabel = dynamic_cast<TLabel*>(m_body->findComponentByTag(kOrderId));
    }
    if (auto* notice = dynamic_cast<TLabel*>(root->findComponentByTag(kNotice))) {
      setLook(pool, notice, poolId(0x53));
      notice->setMultiline(true);
      notice->setText(TString(qv_payment_texts::kChargeNotice));
    }
    if (auto* box = dynamic_cast<TContainer*>(root->findComponentByTag(kNoticeBox)))
      setLook(pool, box->findComponentByTag(kCaptionBox), poolId(0x53));
  }
  QVCommonPage::onCreate();
}

void QVPhoneBillEnd::onResume() {
  using namespace phone_bill_end;
  // Filled on each resume from the stored product and text and the handset's current phone and
  // carrier; null strings become empty.
  showTitleAndPrice(m_titleLabel.get(), m_priceLabel.get());
  const char* phone = QVUtil::formatPhoneNumber(QVUtil::getPhoneNumber());
  if (!m_phoneLabel.isNull()) m_phoneLabel->setText(TString(phone ? phone : ""));
  const char* carrier = QVUtil::getCarrierName();
  if (!m_carrierLabel.isNull()) m_carrierLabel->setText(TString(carrier ? carrier : ""));
  if (!m_orderIdLabel.isNull()) m_orderIdLabel->setText(m_orderIdText);
  TResourceReader* pool = getResourcePool();
  if (TWindow* root = getRootWindow()) {
    // Looks are set again on each resume; setLook skips any tag that is not found.
    for (int tag : {ownId(0x0D), kTitle, kPrice, kPhone, kCarrier, kOrderId})
      setLook(pool, root->findComponentByTag(tag), kRowLook);
    for (int tag : {ownId(0x06), ownId(0x09)}) setLook(pool, root->findComponentByTag(tag), poolId(0x53));
    setLook(pool, root->findComponentByTag(kCaptionBox), poolId(0x11));
  }
  if (!m_body.isNull()) m_body->repaint();
  QVCommonPage::onResume();
}

bool QVPhoneBillEnd::handleKey(TEvent* event) {
  if (!event || event->getKeyValue() != phone_bill_end::kKeyClear) return false;
  // While a message is up, the clear key is taken as handled without closing anything.
  if (isMessageShown()) return true;
  closeThreeScreens();
  return true;
}

// Returns false whether or not a tag matched.
bool QVPhoneBillEnd::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  if (source->getTag() == phone_bill_end::kDownload) startDownload(source);
  else if (source->getTag() == phone_bill_end::kEndStore) qv_header::endStore();
  return false;
}
