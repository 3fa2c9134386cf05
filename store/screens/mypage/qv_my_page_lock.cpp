// My page's settings tab: the store lock turned on and off and its PIN set or changed through text-entry popups.
// The PIN goes only to the store utilities (QVUtil::setLockPin, verifyLockPin); an entry is wiped from the popup's
// field as soon as it is read, and the first entry of a new PIN as soon as its repetition was compared.
#include "qv_message_popup.h"
#include "qv_my_page.h"
#include "qv_my_page_ids.h"
#include "qv_my_page_texts.h"
#include "qv_request_manager.h"
#include "qvutil.h"
#include "t_background.h"
#include "t_label.h"
#include "t_message_box.h"
#include "t_scroll_pane.h"
#include "t_text_field.h"

using namespace qv_my_page_ids;
namespace texts = qv_my_page_texts;

namespace my_page_lock {

// The entry of a popup's text part, read and wiped from the field; false when the part is not a text field.
bool takeEntry(TMessageBox* box, TString& entry) {
  // Part 8 of the box is taken as the text field. The field is emptied right after its text is
  // copied, so the entry remains only in the caller's string.
  auto* field = box ? dynamic_cast<TTextField*>(box->getPart(8)) : nullptr;
  if (!field) return false;
  entry = field->getText();
  field->setText(TString());
  return true;
}

}  // namespace my_page_lock

void QVMyPage::wipeFirstPinEntry() { m_firstPinEntry.clear(); }

void QVMyPage::showPopup(int id, int type, const char* text, int autoCloseMs, int delayMs) {
  // Auto-close is switched on only when a positive time is given.
  showMessage(id, type, TString(text), this, autoCloseMs > 0, autoCloseMs, false, delayMs);
}

bool QVMyPage::matchesStoredPin(const TString& text) { return QVUtil::verifyLockPin(text.c_str()); }

void QVMyPage::showSettingsPanel() {
  // When settings are already showing, nothing is cancelled or redrawn.
  if (!m_settingsPanel.isNull() && m_settingsPanel->isVisible()) return;
  // Any pending request is cancelled, its loading indicator hidden and the request listener
  // cleared before the list panel is hidden.
  QVRequestManager::getInstance()->cancel();
  hideLoading();
  QVRequestManager::getInstance()->clearListener();
  if (!m_tabBar.isNull() && !m_tabImages[kSettingsTab].isNull()) {
    TObjectRef<TBackground> background(new TBackground());
    background->setImage(m_tabImages[kSettingsTab].get(), TMargin(0, 0, 0, 0));
    background->setType(2);
    m_tabBar->setBackground(background.get(), 1);
    m_tabBar->repaint();
  }
  if (!m_listPanel.isNull()) {
    m_listPanel->setVisible(false);
    m_listPanel->setFocusable(false);
  }
  if (!m_settingsPanel.isNull()) {
    m_settingsPanel->setVisible(true);
    m_settingsPanel->setFocusable(true);
  }
  // The lock reads as on only when the lock file exists and the lock is enabled.
  showLockState(QVUtil::hasLockFile() && QVUtil::isLockEnabled());
  if (!m_main.isNull()) m_main->repaint();
}

void QVMyPage::showLockState(bool on) {
  m_lockFlag = on ? 1 : 0;
  if (m_lockImageLabel.isNull()) return;
  m_lockImageLabel->setImage(m_lockImages[on ? 0 : 1].get(), true, false);
  m_lockImageLabel->repaint();
}

void QVMyPage::saveLockState() {
  // Both stores get their value from m_lockFlag, so showLockState has to run before this to set
  // it.
  QVUtil::setLockFlag(m_lockFlag == 1 ? "1" : "0");
  QVUtil::saveLockInfo(m_lockFlag == 1 ? 1 : 0);
}

void QVMyPage::startLockOn() {
  // When the lock is already on, no popup is shown. With a stored PIN the user only confirms it;
  // without one, a new PIN is entered twice, starting from an empty first entry.
  if (m_lockFlag == 1) return;
  m_lockDialogState = kLockNewPin;
  wipeFirstPinEntry();
  if (QVUtil::hasLockPin()) showEntryPopup(kPopupLockPin, texts::kEnterPin);
  else showEntryPopup(kPopupNewPin, texts::kSetPinFirst);
}

void QVMyPage::turnLockOff() {
  // Turning the lock off asks for no PIN; the flag is written, shown and saved.
  if (m_lockFlag == 0) return;
  QVUtil::setLockFlag("0");
  showLockState(false);
  saveLockState();
}

void QVMyPage::startPinChange() {
  if (QVUtil::hasLockPin()) showEntryPopup(kPopupCurrentPin, texts::kEnterCurrentPin);
  else showPopup(kPopupNoPinToChange, 1, texts::kNoPinToChange);
}

void QVMyPage::onNewPinEntered(const TString& entry) {
  // Any length other than 4 is refused first. The length popup's result then brings back the
  // current stage's prompt, leaving the state and any first entry as they are.
  if (entry.length() != kPinLength) {
    showPopup(kPopupNewPinLength, 1, texts::kFourDigits);
    return;
  }
  if (m_lockDialogState == kLockNewPin) {
    m_lockDialogState = kLockRepeatPin;
    m_firstPinEntry = entry;
    showEntryPopup(kPopupNewPin, texts::kRepeatPin);
  } else if (m_lockDialogState == kLockRepeatPin) {
    // A mismatch leaves the state at kLockRepeatPin and keeps the first entry, so the next entry
    // is compared against it again.
    if (entry.equals(m_firstPinEntry)) {
      QVUtil::setLockPin(m_firstPinEntry.c_str());
      wipeFirstPinEntry();
      QVUtil::setLockFlag("1");
      m_lockDialogState = kLockIdle;
      // The lock is shown as on and saved only when this popup's result arrives, in
      // onLockPopupResult.
      showPopup(kPopupLockDone, 1, texts::kPinSet);
    } else {
      showEntryPopup(kPopupNewPin, texts::kRepeatMismatch);
    }
  }
}

void QVMyPage::onLockPinEntered(const TString& entry) {
  if (entry.length() != kPinLength) {
    showPopup(kPopupLockPinLength, 1, texts::kFourDigits);
  } else if (matchesStoredPin(entry)) {
    QVUtil::setLockFlag("1");
    showPopup(kPopupLockDone, 1, texts::kLockOnDone);
  } else {
    // A wrong PIN asks again, with no limit on the number of tries.
    showEntryPopup(kPopupLockPin, texts::kWrongPin);
  }
}

void QVMyPage::onChangePinEntered(int popup, const TString& entry) {
  // m_pinChangeState only picks which length popup to show; the stage itself is chosen by the
  // popup id.
  if (entry.length() != kPinLength) {
    if (m_pinChangeState == kChangeCurrent) showPopup(kPopupCurrentPinLength, 1, texts::kFourDigits);
    else showPopup(kPopupChangedPinLength, 1, texts::kFourDigits, 2000, 1);
    return;
  }
  if (popup == kPopupChangedPin) {
    // The new PIN is stored after a single entry, without asking for a repetition.
    QVUtil::setLockPin(entry.c_str());
    m_pinChangeState = kChangeCurrent;
    showPopup(kPopupPinChanged, 1, texts::kPinChanged, 2000, 1);
  } else if (matchesStoredPin(entry)) {
    m_pinChangeState = kChangeNew;
    showEntryPopup(kPopupChangedPin, texts::kEnterNewPin);
  } else {
    showEntryPopup(kPopupCurrentPin, texts::kWrongCurrentPin);
  }
}

bool QVMyPage::onLockPopupResult(TEvent* event) {
  TComponent* box = event ? event->getComponent() : nullptr;
  auto* messageBox = dynamic_cast<TMessageBox*>(box);
  if (!messageBox) return false;
  const int id = box->getTag();
  // A result of 1 counts as confirmation; anything else counts as cancel.
  const bool ok = messageBox->getResult() == 1;
  TString entry;
  switch (id) {
    case kPopupNewPin:
    case kPopupNewPinAgain:
    case kPopupLockPin:
    case kPopupCurrentPin:
    case kPopupChangedPin: {
      // The entry is read and wiped from the field before hideMessage is called.
      const bool hasField = my_page_lock::takeEntry(messageBox, entry);
      hideMessage();
      if (!ok) {
        // Cancelling either PIN change prompt restarts the change at the current PIN. Cancelling a
        // lock prompt leaves m_lockDialogState as it was.
        if (id == kPopupCurrentPin || id == kPopupChangedPin) m_pinChangeState = kChangeCurrent;
        return true;
      }
      // An entry popup without a text field changes nothing.
      if (!hasField) return true;
      if (id == kPopupLockPin) onLockPinEntered(entry);
      else if (id == kPopupCurrentPin || id == kPopupChangedPin) onChangePinEntered(id, entry);
      else onNewPinEntered(entry);
      // The local copy of the entry is cleared as soon as it has been handled.
      entry.clear();
      return true;
    }
    case kPopupLockDone:
      // Returning false lets the base page handle these result popups as well.
      showLockState(true);
      saveLockState();
      return false;
    case kPopupPinChanged:
      saveLockState();
      return false;
    case kPopupNewPinLength:
      hideMessage();
      if (m_lockDialogState == kLockNewPin) showEntryPopup(kPopupNewPin, texts::kSetPinFirst);
      else if (m_lockDialogState == kLockRepeatPin) showEntryPopup(kPopupNewPin, texts::kRepeatPin);
      return true;
    case kPopupLockPinLength:
      hideMessage();
      // The retry after a lock PIN of the wrong length uses the repeat prompt text.
      showEntryPopup(kPopupLockPin, texts::kRepeatPin);
      return true;
    case kPopupCurrentPinLength:
      hideMessage();
      showEntryPopup(kPopupCurrentPin, texts::kEnterCurrentPin);
      return true;
    case kPopupChangedPinLength:
      hideMessage();
      showEntryPopup(kPopupChangedPin, texts::kEnterNewPin);
      return true;
    default:
      return false;
  }
}
