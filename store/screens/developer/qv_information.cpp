/*
 * Shows the store's version and build date. On creation it finds the body container, then the two
 * text fields inside it, and writes the class constants into them once.
 */
#include "qv_information.h"

#include "qv_event_table.h"
#include "t_container.h"
#include "t_text_field.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace information {
constexpr int kOwn = 133;
// Tags are package-qualified: the screen's package 133 combined with each component's local id.
constexpr int kBody = QVPage::resourceId(kOwn, 0x02);
constexpr int kVersionField = QVPage::resourceId(kOwn, 0x05);
constexpr int kBuildDateField = QVPage::resourceId(kOwn, 0x06);
}  // namespace information

QVInformation::QVInformation() { setResource("resources/QVInformation.res", information::kOwn); }
QVInformation::~QVInformation() = default;

const TEventMapEntry* QVInformation::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), QV_HEADER_ENTRIES, qvTableEnd()};
  return kTable;
}

void QVInformation::onCreate() {
  using namespace information;
  if (TWindow* root = getRootWindow()) m_body = dynamic_cast<TContainer*>(root->findComponentByTag(kBody));
  // Fields are searched only inside the body; without a body both stay null and nothing is
  // written, though the base creation still runs.
  if (!m_body.isNull()) {
    m_buildDateField = dynamic_cast<TTextField*>(m_body->findComponentByTag(kBuildDateField));
    m_versionField = dynamic_cast<TTextField*>(m_body->findComponentByTag(kVersionField));
  }
  if (!m_buildDateField.isNull()) m_buildDateField->setText(TString(kBuildDate));
  if (!m_versionField.isNull()) m_versionField->setText(TString(kVersion));
  QVCommonPage::onCreate();
}
