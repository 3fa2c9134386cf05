// The store-lock prompt: the PIN is asked 700 ms after the page shows; the right PIN puts the home page in the
// prompt's place, a wrong one asks again, and the third wrong one shows the end notice and ends the store three
// seconds later. Cancel ends the store at once. The entry never leaves the check: the field is emptied as soon as
// it has been read.
#include "qv_lock_popup_page.h"

#include "qv_event_table.h"
#include "qv_page_manager.h"
#include "qv_screen_host.h"
#include "qvutil.h"
#include "t_component.h"
#include "t_event.h"
#include "t_message_box.h"
#include "t_text_field.h"

namespace lock_prompt {

constexpr int kOwn = 140;
constexpr int kEndNoticeId = QVPage::resourceId(kOwn, 0x02);

// "[Kivo store]\n잠금설정이 되어있습니다.\n비밀번호를 입력해 주세요."
constexpr char kAsk[] =
    "[Kivo store]\n\xC0\xE1\xB1\xDD\xBC\xB3\xC1\xA4\xC0\xCC \xB5\xC7\xBE\xEE\xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.\n"
    "\xBA\xF1\xB9\xD0\xB9\xF8\xC8\xA3\xB8\xA6 \xC0\xD4\xB7\xC2\xC7\xD8 \xC1\xD6\xBC\xBC\xBF\xE4.";
// "[Kivo store]\n비밀번호가 틀렸습니다.\n비밀번호를 입력해 주세요."
constexpr char kWrong[] =
    "[Kivo store]\n\xBA\xF1\xB9\xD0\xB9\xF8\xC8\xA3\xB0\xA1 \xC6\xB2\xB7\xC8\xBD\xC0\xB4\xCF\xB4\xD9.\n"
    "\xBA\xF1\xB9\xD0\xB9\xF8\xC8\xA3\xB8\xA6 \xC0\xD4\xB7\xC2\xC7\xD8 \xC1\xD6\xBC\xBC\xBF\xE4.";
// "[Kivo store]\n비밀번호 입력 오류3회\nKivo store를 종료합니다."
constexpr char kThreeErrors[] =
    "[Kivo store]\n\xBA\xF1\xB9\xD0\xB9\xF8\xC8\xA3 \xC0\xD4\xB7\xC2 \xBF\xC0\xB7\xF9" "3\xC8\xB8\n"
    "Kivo store\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xD5\xB4\xCF\xB4\xD9.";

}  // namespace lock_prompt

QVLockPopupPage::QVLockPopupPage() { setResource("resources/QVLockPopupPage.res", lock_prompt::kOwn); }
QVLockPopupPage::~QVLockPopupPage() = default;

const TEventMapEntry* QVLockPopupPage::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVLockPopupPage::onPromptResult, kPopupPrompt, kPopupPrompt, kQVPopupClosed),
      qvEntry(&QVLockPopupPage::onPromptResult, kPopupThreeErrors, kPopupThreeErrors, kQVPopupClosed),
      qvEntry(&QVLockPopupPage::onPromptResult, kPopupQuitStore, kPopupQuitStore, kQVPopupClosed),
      qvTableEnd()};
  return kTable;
}

void QVLockPopupPage::onCreate() {
  if (TWindow* root = getRootWindow()) m_endNotice = root->findComponentByTag(lock_prompt::kEndNoticeId);
  if (!m_endNotice.isNull()) m_endNotice->setVisible(false);
  QVPage::onCreate();
}

void QVLockPopupPage::onResume() {
  m_attemptCount = 1;
  showMessage(kPopupPrompt, kStyleEntry, TString(lock_prompt::kAsk), this, false, 0, false, kPromptDelayMs);
}

bool QVLockPopupPage::takeEntryMatches(TEvent* event) {
  auto* box = dynamic_cast<TMessageBox*>(event ? event->getComponent() : nullptr);
  auto* field = box ? dynamic_cast<TTextField*>(box->getPart(kEntryPart)) : nullptr;
  if (!field) return false;
  bool matches = false;
  {
    TString entry = field->getText();
    matches = QVUtil::verifyLockPin(entry.c_str());
  }
  field->setText(TString(""));
  return matches;
}

bool QVLockPopupPage::onPromptResult(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  auto* box = dynamic_cast<TMessageBox*>(source);
  if (!box || box->getTag() != kPopupPrompt) return onMessageResult(event);
  const int choice = box->getResult();
  if (choice == kChoiceCancel) {
    if (QVScreenHost* host = QVScreenHost::get()) host->terminate();
    return onMessageResult(event);
  }
  if (choice != kChoiceOk) return onMessageResult(event);
  if (takeEntryMatches(event)) {
    QVPageManager::getInstance()->replacePage(kHomePage);
    return onMessageResult(event);
  }
  hideMessage();
  if (m_attemptCount < kMaxAttempts) {
    ++m_attemptCount;
    showMessage(kPopupPrompt, kStyleEntry, TString(lock_prompt::kWrong), this, false, 0, false, 0);
    return true;
  }
  // Shown once the prompt's box has finished closing: a box opened inside its own close never starts its
  // auto-close time.
  showMessage(kPopupThreeErrors, 1, TString(lock_prompt::kThreeErrors), this, true, kEndDelayMs, false, 1);
  if (!m_endNotice.isNull()) {
    m_endNotice->setVisible(true);
    m_endNotice->repaint();
  }
  return true;
}
