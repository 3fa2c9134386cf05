/*
 * A small screen whose container, two labels and two fields are found by tag at creation. On each
 * resume the container gets a behaviour and the focus, so each key it receives comes back as a
 * kind-4 component event that the table routes to onKey, where a pressed second soft key closes
 * the page. Popup closes from 3260 to 3274 go straight to QVPage::onMessageResult.
 */
#include "qv_download_gpos.h"

#include "qv_event_table.h"
#include "qv_page_manager.h"
#include "t_container.h"
#include "t_text_field.h"

namespace download_gpos {
constexpr int kOwn = 138;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int kBody = ownId(0x02);
constexpr int kField = ownId(0x08);
constexpr int kExtra = ownId(0x09);
constexpr int kFirstLabel = ownId(0x0F);
constexpr int kSecondLabel = ownId(0x10);
// The component event a container with a behaviour raises for a key it is handed.
constexpr int kKeyHandedOn = 4;
}  // namespace download_gpos

QVDownloadGpos::QVDownloadGpos() { setResource("resources/QVDownloadGpos.res", download_gpos::kOwn); }
QVDownloadGpos::~QVDownloadGpos() = default;

const TEventMapEntry* QVDownloadGpos::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVDownloadGpos::onKey, download_gpos::kBody, download_gpos::kKeyHandedOn),
      qvEntry(&QVPage::onMessageResult, 3260, 3274, kQVPopupClosed), qvTableEnd()};
  return kTable;
}

void QVDownloadGpos::onCreate() {
  using namespace download_gpos;
  if (TWindow* root = getRootWindow()) {
    // A component that is missing, or of another type where a cast is made, leaves its reference
    // null; the later steps check for that.
    m_body = dynamic_cast<TContainer*>(root->findComponentByTag(kBody));
    m_firstLabel = root->findComponentByTag(kFirstLabel);
    m_secondLabel = root->findComponentByTag(kSecondLabel);
    m_field = dynamic_cast<TTextField*>(root->findComponentByTag(kField));
    m_extra = root->findComponentByTag(kExtra);
  }
  if (!m_field.isNull()) m_field->setShowsModeOnSoftkeyComp(true);
  QVPage::onCreate();
}

void QVDownloadGpos::onResume() {
  if (!m_body.isNull()) {
    m_body->setHasBehavior(true);
    m_body->requestFocus(0);
  }
}

bool QVDownloadGpos::onKey(TEvent* event) {
  // The key event rides in the component event's parameter.
  auto* key = event ? reinterpret_cast<TEvent*>(event->getComponentEventParam()) : nullptr;
  // Only a pressed SOFT2 counts; other keys and other key event types pass through, and the answer
  // is false either way.
  if (key && key->getType() == TEvent::KEY_EVENT && key->getKeyEventType() == TEvent::KEY_PRESSED &&
      key->getKeyValue() == JEP_KEY_SOFT2)
    QVPageManager::getInstance()->closePage(1);
  return false;
}
