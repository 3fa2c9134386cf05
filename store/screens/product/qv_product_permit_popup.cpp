// The handset-not-supported notice: its texts are set on every showing, the
// sentence first, and the information box is placed below the sentence's
// lines. The carrier and model are cut to their 20-byte fields on whole
// characters.
#include "qv_product_permit_popup.h"

#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qvlstd.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_label.h"

// Named rather than anonymous: the screens compile as unity sources, where the other screens have names like
// these of their own.
namespace permit_popup {

// ownId names this popup's components and looks in its own resource file, which the constructor
// loads under kOwn; poolId names looks read through getResourcePool.
constexpr int kOwn = 116;
constexpr int kPool = 118;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kEndStore = ownId(0x03);
constexpr int kMessage = ownId(0x04);
constexpr int kInfo = ownId(0x05);
constexpr int kPhone = ownId(0x07);
constexpr int kClose = ownId(0x09);
constexpr int kCarrier = ownId(0x0A);
constexpr int kModel = ownId(0x0C);

// The looks of the texts, by component.
constexpr struct {
  int component;
  int look;
} kLooks[] = {
    {ownId(0x02), poolId(0x53)}, {kMessage, poolId(0x53)},  {ownId(0x06), poolId(0x0E)}, {kPhone, poolId(0x53)},
    {ownId(0x08), poolId(0x0E)}, {kCarrier, poolId(0x53)}, {ownId(0x0B), poolId(0x0E)}, {kModel, poolId(0x53)},
};

constexpr int kInfoGap = 20;
constexpr int kInfoWidth = 480;
constexpr int kInfoHeight = 254;

constexpr char kCarrierName[] = "MRX";
// "해당 상품"
constexpr char kAnyProduct[] = "\xC7\xD8\xB4\xE7 \xBB\xF3\xC7\xB0";
// "고객님이 소지하신 휴대폰은 '"
constexpr char kSentenceStart[] =
    "\xB0\xED\xB0\xB4\xB4\xD4\xC0\xCC \xBC\xD2\xC1\xF6\xC7\xCF\xBD\xC5 \xC8\xDE\xB4\xEB\xC6\xF9\xC0\xBA '";
// "' 이용이 불가능 합니다. 다른 휴대폰이나 다른 상품을 이용 하시기 바랍니다."
constexpr char kSentenceEnd[] =
    "' \xC0\xCC\xBF\xEB\xC0\xCC \xBA\xD2\xB0\xA1\xB4\xC9 \xC7\xD5\xB4\xCF\xB4\xD9. \xB4\xD9\xB8\xA5 "
    "\xC8\xDE\xB4\xEB\xC6\xF9\xC0\xCC\xB3\xAA \xB4\xD9\xB8\xA5 \xBB\xF3\xC7\xB0\xC0\xBB \xC0\xCC\xBF\xEB "
    "\xC7\xCF\xBD\xC3\xB1\xE2 \xB9\xD9\xB6\xF8\xB4\xCF\xB4\xD9.";

// The text in a field of kFieldSize bytes: at most 19, never half a character.
TString fieldText(const TString& text) {
  // The text is copied into a fixed field and then back into a TString.
  char field[QVProductPermitPopup::kFieldSize];
  QVLStd_copyText(field, sizeof field, text.c_str());
  return TString(field);
}

// The back key and the close key both go through here, so both leave the same way.
void closeWithProductScreen() { QVPageManager::getInstance()->closePages(2, 0); }

}  // namespace permit_popup

// The file is loaded under kOwn, which keeps the ownId tags in step with it.
QVProductPermitPopup::QVProductPermitPopup() { setResource("resources/QVProductPermitPopup.res", permit_popup::kOwn); }
QVProductPermitPopup::~QVProductPermitPopup() = default;

// Actions from any component go to onComponentAction, and closing a kPopupFatal popup goes to
// QVPage::onMessageResult.
const TEventMapEntry* QVProductPermitPopup::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVProductPermitPopup::onComponentAction, -1, -1, kQVAction),
      qvEntry(&QVPage::onMessageResult, kPopupFatal, kPopupFatal, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

void QVProductPermitPopup::setProductTitle(const char* text) { m_productTitle = TString(text ? text : ""); }

void QVProductPermitPopup::onCreate() {
  // Components are looked up before the base onCreate runs; any that are not found stay null, and
  // showTexts checks each of them.
  if (TWindow* root = getRootWindow()) {
    m_info = dynamic_cast<TContainer*>(root->findComponentByTag(permit_popup::kInfo));
    m_phoneLabel = dynamic_cast<TLabel*>(root->findComponentByTag(permit_popup::kPhone));
    m_carrierLabel = dynamic_cast<TLabel*>(root->findComponentByTag(permit_popup::kCarrier));
    m_modelLabel = dynamic_cast<TLabel*>(root->findComponentByTag(permit_popup::kModel));
    m_messageLabel = dynamic_cast<TLabel*>(root->findComponentByTag(permit_popup::kMessage));
    // Each kLooks entry is applied here once; a component or look that is missing is skipped.
    if (TResourceReader* reader = getResourcePool())
      for (const auto& entry : permit_popup::kLooks)
        if (TComponent* c = root->findComponentByTag(entry.component))
          if (TComponentUi* look = reader->getComponentUi(entry.look, true, nullptr)) c->setComponentUi(look, true);
  }
  QVCommonPage::onCreate();
}

void QVProductPermitPopup::onResume() {
  // The texts are rebuilt on every resume, so the model and phone number are read again each time.
  showTexts();
  QVCommonPage::onResume();
}

void QVProductPermitPopup::onClose() { QVCommonPage::onClose(); }
void QVProductPermitPopup::onPause() { QVPage::onPause(); }

bool QVProductPermitPopup::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVProductPermitPopup::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVProductPermitPopup::onSearchButton(TEvent*) { return qv_header::goSearch(); }

bool QVProductPermitPopup::onBackButton(TEvent*) {
  permit_popup::closeWithProductScreen();
  return true;
}

bool QVProductPermitPopup::onComponentAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  if (source->getTag() == permit_popup::kEndStore) qv_header::endStore();
  else if (source->getTag() == permit_popup::kClose) permit_popup::closeWithProductScreen();
  // Returns false in every case, including after ending the store or closing.
  return false;
}

void QVProductPermitPopup::showTexts() {
  m_carrierText = TString(permit_popup::kCarrierName);
  const char* model = QVUtil::getDeviceModelName();
  m_modelText = TString(model ? model : "");
  // The model label first gets the whole name here, and then only the cut field text further down.
  if (!m_modelLabel.isNull()) m_modelLabel->setText(m_modelText);

  // The default is stored in m_productTitle, so later showings keep it too.
  if (m_productTitle.isEmpty()) m_productTitle = TString(permit_popup::kAnyProduct);

  int messageHeight = 0;
  if (!m_messageLabel.isNull()) {
    TString sentence(permit_popup::kSentenceStart);
    sentence += m_productTitle;
    sentence += TString(permit_popup::kSentenceEnd);
    m_messageLabel->setText(sentence);
    // The label is validated before its height is read, so the height reflects the lines of the
    // new sentence.
    m_messageLabel->validate();
    messageHeight = m_messageLabel->getBounds().getHeight();
  }

  const char* phone = QVUtil::formatPhoneNumber(QVUtil::getPhoneNumber());
  if (!m_phoneLabel.isNull()) m_phoneLabel->setText(TString(phone ? phone : ""));
  if (!m_carrierLabel.isNull()) m_carrierLabel->setText(permit_popup::fieldText(m_carrierText));
  if (!m_modelLabel.isNull()) m_modelLabel->setText(permit_popup::fieldText(m_modelText));

  if (!m_info.isNull()) {
    // Example: a sentence 60 tall puts the information box at y 80, 480 wide and 254 tall.
    m_info->setBounds(0, messageHeight + permit_popup::kInfoGap, permit_popup::kInfoWidth, permit_popup::kInfoHeight);
    m_info->repaint();
  }
}
