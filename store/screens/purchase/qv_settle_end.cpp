// The card end screen: filled from the purchase on every showing; the card
// number reads as its first six digits and ten stars in four groups of four.
#include "qv_settle_end.h"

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
namespace settle_end {

// Resource ids of this screen are built from kOwn and a local number through QVPage::resourceId;
// kOwn also goes to setResource in the constructor, so the two must stay in step.
constexpr int kOwn = 122;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kEndStore = ownId(0x03);
constexpr int kTitle = ownId(0x13);
constexpr int kPrice = ownId(0x14);
constexpr int kCard = ownId(0x16);
constexpr int kNotice = ownId(0x19);
constexpr int kCompany = ownId(0x1A);
constexpr int kApproval = ownId(0x20);
constexpr int kDownload = ownId(0x21);
// Key value that closes the end screens in handleKey; every other key is left to the caller.
constexpr int kKeyClear = 3;
// Buffer sizes including the terminator: at most 20 characters of the approval and 40 of the
// company name are kept.
constexpr int kApprovalSize = 21;
constexpr int kCompanySize = 41;

using qv_payment_looks::setLook;

}  // namespace settle_end

QVSettleEnd::QVSettleEnd() { setResource("resources/QVSettleEnd.res", settle_end::kOwn); }
QVSettleEnd::~QVSettleEnd() = default;

const TEventMapEntry* QVSettleEnd::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVSettleEnd::onAction, -1, -1, kQVAction),
                                              qvEntry(&QVPurchaseEndPage::onPopupResult, 3260, 3280, kQVPopupClosed),
                                              QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

// The buffer of kShownDigits + 1 holds six characters and the terminator, so a copy bounded by its
// size keeps at most the first six; a null text is stored as empty.
void QVSettleEnd::setCardNumber(const char* text) {
  char shown[kShownDigits + 1];
  QVLStd_copyText(shown, sizeof shown, text ? text : "");
  m_cardNumber = TString(shown);
}

// As with the card number, a null text is stored as empty and the copy is bounded by the buffer's
// size.
void QVSettleEnd::setApprovalText(const char* text) {
  char kept[settle_end::kApprovalSize];
  QVLStd_copyText(kept, sizeof kept, text ? text : "");
  m_approvalText = TString(kept);
}

void QVSettleEnd::setCardCompanyText(const char* text) {
  char kept[settle_end::kCompanySize];
  QVLStd_copyText(kept, sizeof kept, text ? text : "");
  m_cardCompanyText = TString(kept);
}

// Labels are looked up once, before the base class's onCreate; without a root window they stay
// null, which onResume checks before each use.
void QVSettleEnd::onCreate() {
  using namespace settle_end;
  if (TWindow* root = getRootWindow()) {
    m_titleLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kTitle));
    m_priceLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kPrice));
    m_cardLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kCard));
    m_approvalLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kApproval));
    m_noticeLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kNotice));
    m_companyLabel = dynamic_cast<TLabel*>(root->findComponentByTag(kCompany));
  }
  QVCommonPage::onCreate();
}

// Everything is rebuilt from the stored fields on each showing, so setters called before the page
// shows again take effect here.
void QVSettleEnd::onResume() {
  using namespace settle_end;
  char text[128];
  showTitleAndPrice(m_titleLabel.get(), m_priceLabel.get());
  // The six kept characters get ten stars appended, e.g. "123456" becomes "123456**********",
  // sixteen characters, before formatCardNumber lays them out; a null result shows as empty.
  QVLStd_snprintf(text, sizeof text, "%s**********", m_cardNumber.c_str());
  const char* card = QVUtil::formatCardNumber(text);
  if (!m_cardLabel.isNull()) m_cardLabel->setText(TString(card ? card : ""));
  // kCardCompany is a format taking the company name as its string argument; the 128-byte buffer
  // bounds the result.
  QVLStd_snprintf(text, sizeof text, qv_payment_texts::kCardCompany, m_cardCompanyText.c_str());
  if (!m_companyLabel.isNull()) m_companyLabel->setText(TString(text));
  if (!m_approvalLabel.isNull()) m_approvalLabel->setText(m_approvalText);
  TResourceReader* pool = getResourcePool();
  if (TWindow* root = getRootWindow()) {
    // Looks are reapplied on every showing: the five value labels get pool look 0x0E, tags 0x09
    // and 0x07 get look 0x53, and tag 0x08 gets look 0x11.
    for (int tag : {kTitle, kPrice, kCard, kApproval, kCompany})
      setLook(pool, root->findComponentByTag(tag), poolId(0x0E));
    for (int tag : {ownId(0x09), ownId(0x07)}) setLook(pool, root->findComponentByTag(tag), poolId(0x53));
    setLook(pool, root->findComponentByTag(ownId(0x08)), poolId(0x11));
    // The notice gets its look first, then is made multiline before the fixed charge notice text
    // is set.
    if (!m_noticeLabel.isNull()) {
      setLook(pool, m_noticeLabel.get(), poolId(0x0E));
      m_noticeLabel->setMultiline(true);
      m_noticeLabel->setText(TString(qv_payment_texts::kChargeNotice));
    }
    root->repaint();
  }
  QVCommonPage::onResume();
}

// Only the clear key is handled: it closes three screens and returns true; a null event or any
// other key returns false.
bool QVSettleEnd::handleKey(TEvent* event) {
  if (!event || event->getKeyValue() != settle_end::kKeyClear) return false;
  closeThreeScreens();
  return true;
}

// The download button hands the pressed component to startDownload and the end-store button leaves
// the store; every action returns false.
bool QVSettleEnd::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  if (source->getTag() == settle_end::kDownload) startDownload(source);
  else if (source->getTag() == settle_end::kEndStore) qv_header::endStore();
  return false;
}
