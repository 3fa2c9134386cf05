/*
 * The identity form shared by the two confirmation screens. create finds its fields by local ids
 * in the screen's package and styles them. check trims and validates the name and the two number
 * parts into fixed buffers, and request sends those buffers in a real-name message with the page
 * as listener. The screen calls requestStarted on the posted event and requestEnded on every later
 * one; clear and the destructor wipe the kept name and number.
 */
#include "qv_identity_form.h"

#include <strings.h>

#include <cstring>

#include "qv_identity_texts.h"
#include "qv_messages.h"
#include "qv_payment_looks.h"
#include "qv_page.h"
#include "qv_protocol.h"
#include "qv_request_manager.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_text_field.h"
#include "t_window.h"

namespace identity_form {

constexpr int kPool = 118;
constexpr int kFieldLook = QVPage::resourceId(kPool, 0x75);
constexpr int kRowLook = QVPage::resourceId(kPool, 0x0E);
constexpr int kPopupName = 3276;
constexpr int kPopupNumber = 3277;
constexpr int kStyleOk = 1;
constexpr int kPopupMs = 2000;

void popup(QVPage* page, int id, const char* text) {
  page->showMessage(id, kStyleOk, TString(text), page, true, kPopupMs, false, 0);
}

TString trimmedText(const TObjectRef<TTextField>& field) {
  return field.isNull() ? TString() : field->getText().trim();
}

}  // namespace identity_form

// The message is released and the number wiped even when the screen never called clear.
QVIdentityForm::~QVIdentityForm() {
  releaseMessage();
  explicit_bzero(m_identity, sizeof m_identity);
}

int QVIdentityForm::localId(int local) const { return QVPage::resourceId(m_package, local); }

void QVIdentityForm::create(QVPage* page, TWindow* root, int package) {
  // The package is stored before the root check, so localId works even when no root window is
  // given.
  m_package = package;
  if (!root) return;
  m_form = dynamic_cast<TContainer*>(root->findComponentByTag(localId(0x02)));
  m_nameField = dynamic_cast<TTextField*>(root->findComponentByTag(localId(0x08)));
  m_numberRow = dynamic_cast<TContainer*>(root->findComponentByTag(localId(0x0C)));
  m_front = dynamic_cast<TTextField*>(root->findComponentByTag(localId(0x09)));
  m_back = dynamic_cast<TTextField*>(root->findComponentByTag(localId(0x0A)));
  TResourceReader* reader = page ? page->getResourcePool() : nullptr;
  // Each found field asks the pool for its own look (local 0x75). A missing pool or look skips
  // only the look; the cursor and mode settings still apply.
  for (TTextField* field : {m_nameField.get(), m_front.get(), m_back.get()}) {
    if (!field) continue;
    if (TComponentUi* look = reader ? reader->getComponentUi(identity_form::kFieldLook, true, nullptr) : nullptr)
      field->setComponentUi(look, true);
    field->setInPlaceEditingAlways(true);
    field->setCursorBlink(true);
    field->setAlwaysShowCursor(false);
    field->setShowsModeOnSoftkeyComp(true);
  }
  for (TTextField* field : {m_front.get(), m_back.get()})
    if (field) field->setHintText(TString(identity_texts::kIdentityHint));
  // The field shows no stars for text it could take in other modes: digits only, then stars.
  qv_payment_looks::maskDigits(m_back.get());
  if (TComponent* row = root->findComponentByTag(localId(0x06)))
    if (TComponentUi* look = reader ? reader->getComponentUi(identity_form::kRowLook, true, nullptr) : nullptr)
      row->setComponentUi(look, true);
}

bool QVIdentityForm::check(QVPage* page) {
  const TString name = identity_form::trimmedText(m_nameField);
  if (name.isEmpty()) {
    identity_form::popup(page, identity_form::kPopupName, identity_texts::kNameAgain);
    return false;
  }
  // The name is kept before the number is checked, so a failed number check still leaves the new
  // name in m_name.
  QVLStd_copyText(m_name, sizeof m_name, name.c_str());
  const TString front = identity_form::trimmedText(m_front);
  const TString back = identity_form::trimmedText(m_back);
  // Lengths count after trimming: a front typed with surrounding spaces still passes if six
  // characters remain, while 5 or 8 characters in either part fail.
  if (front.length() != kFrontLength || back.length() != kBackLength) {
    identity_form::popup(page, identity_form::kPopupNumber, identity_texts::kIdentityAgain);
    return false;
  }
  // Example: a 6-character front and a 7-character back fill 13 bytes, and the terminator goes to
  // index 13 of the 16-byte buffer.
  std::memcpy(m_identity, front.c_str(), kFrontLength);
  std::memcpy(m_identity + kFrontLength, back.c_str(), kBackLength);
  m_identity[kFrontLength + kBackLength] = '\0';
  return true;
}

void QVIdentityForm::request(QVPage* page) {
  // Any earlier message is released first, so the form holds at most one. If no message can be
  // made, nothing is sent and no popup shows.
  releaseMessage();
  m_message = dynamic_cast<QVRealNameMessage*>(QVRequestManager::createMessage(qvproto::kRealName));
  if (!m_message) return;
  m_message->setName(m_name);
  m_message->setIdentityNumber(m_identity);
  QVRequestManager* requests = QVRequestManager::getInstance();
  requests->setListener(page, m_message);
  if (!requests->send(m_message)) page->showRequestFailed();
}

void QVIdentityForm::releaseMessage() {
  if (m_message) QVRequestManager::releaseMessage(m_message);
  m_message = nullptr;
}

void QVIdentityForm::requestStarted(QVPage* page) {
  page->showLoading(0);
  if (!m_form.isNull()) m_form->setFocusable(false);
}

void QVIdentityForm::requestEnded(QVPage* page) {
  // The listener is cleared on every ending event; each new request sets it again before sending.
  QVRequestManager::getInstance()->clearListener();
  page->hideLoading();
  if (!m_form.isNull()) m_form->setFocusable(true);
}

void QVIdentityForm::autoAdvance() {
  if (m_front.isNull() || m_back.isNull() || m_numberRow.isNull()) return;
  // Both tests are needed. Typing the sixth digit at the end moves the focus on, while a six-digit
  // front edited with the cursor at position 3 keeps it.
  if (identity_form::trimmedText(m_front).length() == kFrontLength && m_front->getCursorPosition() == kFrontLength)
    m_numberRow->setFocusedComponent(m_back.get());
}

void QVIdentityForm::clear() {
  // explicit_bzero keeps the wipe from being dropped as a store that is never read again.
  explicit_bzero(m_identity, sizeof m_identity);
  explicit_bzero(m_name, sizeof m_name);
  for (TTextField* field : {m_nameField.get(), m_front.get(), m_back.get()})
    if (field) field->setText(TString());
}
