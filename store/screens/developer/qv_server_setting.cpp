/*
 * Lets a developer choose the server mode: tapping a mode's radio button or its caption sets it on
 * the QVHttpSession singleton, and showMode then selects that mode's button and writes the store
 * and descriptor addresses the session reports. onCreate finds the body and its five components
 * once and shows the current mode before the base creation.
 */
#include "qv_server_setting.h"

#include <cstdio>

#include "qv_event_table.h"
#include "qv_http_session.h"
#include "qvlstd.h"
#include "t_check_box.h"
#include "t_container.h"
#include "t_text_field.h"

namespace server_setting {
constexpr int kOwn = 132;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int kBody = ownId(0x02);
// Each mode has both a button and a caption, and modeOfTag maps both to the same mode.
constexpr int kDevelopButton = ownId(0x04), kStagingButton = ownId(0x05), kCommercialButton = ownId(0x0e);
constexpr int kDevelopCaption = ownId(0x0a), kStagingCaption = ownId(0x0c), kCommercialCaption = ownId(0x0d);
constexpr int kStoreField = ownId(0x06);
constexpr int kDescriptorField = ownId(0x07);
// What the descriptor address ends with: the product id follows it.
constexpr const char* kProductQuery = "?P=";

// Any other tag gives 0, which onEvent takes as no mode chosen; e.g. kStoreField gives 0 and the
// event is left alone.
int modeOfTag(int tag) {
  switch (tag) {
    case kDevelopButton:
    case kDevelopCaption:
      return QVHttpSession::kDevelop;
    case kStagingButton:
    case kStagingCaption:
      return QVHttpSession::kStaging;
    case kCommercialButton:
    case kCommercialCaption:
      return QVHttpSession::kCommercial;
    default:
      return 0;
  }
}
}  // namespace server_setting

QVServerSetting::QVServerSetting() { setResource("resources/QVServerSetting.res", server_setting::kOwn); }
QVServerSetting::~QVServerSetting() = default;

const TEventMapEntry* QVServerSetting::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVServerSetting::onEvent, -1, -1, kQVAction),
                                              qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed),
                                              QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

void QVServerSetting::onCreate() {
  using namespace server_setting;
  if (TWindow* root = getRootWindow()) m_body = dynamic_cast<TContainer*>(root->findComponentByTag(kBody));
  if (!m_body.isNull()) {
    m_develop = dynamic_cast<TRadioButton*>(m_body->findComponentByTag(kDevelopButton));
    m_staging = dynamic_cast<TRadioButton*>(m_body->findComponentByTag(kStagingButton));
    m_commercial = dynamic_cast<TRadioButton*>(m_body->findComponentByTag(kCommercialButton));
    m_storeField = dynamic_cast<TTextField*>(m_body->findComponentByTag(kStoreField));
    m_descriptorField = dynamic_cast<TTextField*>(m_body->findComponentByTag(kDescriptorField));
  }
  showMode();
  QVCommonPage::onCreate();
}

bool QVServerSetting::onEvent(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  int mode = source ? server_setting::modeOfTag(source->getTag()) : 0;
  if (mode == 0) return false;
  // The mode changes before showMode reads it back, so the screen shows the mode just set.
  QVHttpSession::getInstance()->setServerMode(mode);
  showMode();
  return false;
}

void QVServerSetting::showMode() {
  QVHttpSession* session = QVHttpSession::getInstance();
  const int mode = session->getServerMode();
  // Any mode other than development or staging selects the commercial button; a null reference
  // leaves the radio group as it was.
  TRadioButton* selected = mode == QVHttpSession::kDevelop   ? m_develop.get()
                           : mode == QVHttpSession::kStaging ? m_staging.get()
                                                             : m_commercial.get();
  if (selected) selected->setSelected(true);
  // The addresses the session uses in this mode: the store over the secure channel; the descriptor over the
  // secure channel on Wi-Fi, except in development mode, which asks the development server's plain one.
  char store[QVHttpSession::kUrlMax + 1];
  // The %s copy cuts an address longer than kUrlMax characters.
  std::snprintf(store, sizeof store, "%s", session->endpointUrl(QVHttpSession::kStore, true));
  // E.g. staging on Wi-Fi asks the secure descriptor address, staging on any other network the
  // plain one, and development always the plain one.
  const bool secureDescriptor = mode != QVHttpSession::kDevelop && QVLStd_getNetworkKind() == QVLSTD_NET_WIFI;
  // Seven bytes over kUrlMax leave room for the three-character product query and the zero.
  char descriptor[QVHttpSession::kUrlMax + 8];
  std::snprintf(descriptor, sizeof descriptor, "%s%s", session->endpointUrl(QVHttpSession::kDescriptor, secureDescriptor),
                server_setting::kProductQuery);
  if (!m_storeField.isNull()) m_storeField->setText(TString(store));
  if (!m_descriptorField.isNull()) m_descriptorField->setText(TString(descriptor));
  // Repainting the body shows the new selection and addresses; without a body nothing repaints.
  if (!m_body.isNull()) m_body->repaint();
}
