// The store's popups on the toolkit's message box.
#include "qv_message_popup.h"

#include "qv_ui_parts.h"
#include "qvlstd.h"
#include "t_message_box.h"
#include "t_text_field.h"
#include "t_window_stack.h"

// Null text or a limit of 0 or less yields 0, which makes the fitted text empty.
int QVUi_fitLength(const char* text, int limit) {
  if (!text || limit <= 0) return 0;
  return static_cast<int>(QVLStd_fitText(text, QVLStd_strlen(text), static_cast<size_t>(limit)));
}

namespace {
// The text cut to what the box keeps, on a character boundary.
TString fitted(const char* text, int limit) { return TString(text).substring(0, QVUi_fitLength(text, limit)); }

// The entry field of the PIN types: digits only, masked.
void restrictEntry(TMessageBox* box) {
  // Skipped when the box has no text field in its PIN part.
  if (TTextField* field = dynamic_cast<TTextField*>(box->getPart(TMessageBox::PART_PIN))) {
    field->setInputRestriction(4);
    field->setPasswordMode(true, false);
  }
}
}  // namespace

QVMessagePopup::QVMessagePopup() : m_box(new TMessageBox()) {}

QVMessagePopup::~QVMessagePopup() {
  if (m_box.isNull()) return;
  m_box->close();
  m_box = nullptr;
}

void QVMessagePopup::configure(int id, int type, TString text, bool autoClose, int autoCloseMs, bool useButtonTexts,
                               const char* firstButton, const char* secondButton) {
  if (m_box.isNull()) return;
  m_box->setTag(id);
  m_box->setText(fitted(text.c_str(), kTextLimit));
  m_box->setType(type);
  // Every popup starts at this size; the two PIN types are made 50 pixels taller below.
  m_box->setBounds(20, 65, 200, 130);
  // Applied here so that the option set before configure decides whether the first button is
  // enabled.
  applyOption();
  if (type == 11 || type == 10) {
    restrictEntry(m_box.get());
    // Type 11 keeps the box open when the entry completes; type 10 leaves the box's setting
    // unchanged.
    if (type == 11) m_box->setCloseOnComplete(false);
    m_box->setBounds(20, 65, 200, 180);
  }
  if (useButtonTexts) {
    if (firstButton) m_box->setPartText(TMessageBox::PART_BUTTON1, fitted(firstButton, kButtonTextLimit));
    if (secondButton) m_box->setPartText(TMessageBox::PART_BUTTON2, fitted(secondButton, kButtonTextLimit));
  }
  m_box->setAutoClose(autoClose);
  // Without auto-close the box's earlier close time is left as it is.
  if (autoClose) m_box->setAutoCloseTime(autoCloseMs);
  // The handler is cleared on each configure, so setCaller has to come after configure and before
  // show for the screen to receive the box's events.
  m_box->setNotificationHandler(nullptr);
}

void QVMessagePopup::setCaller(TNotificationHandler* page) {
  if (!m_box.isNull()) m_box->setNotificationHandler(page);
}

void QVMessagePopup::show() {
  if (m_box.isNull()) return;
  TWindowStack* stack = QVUi_windowStack();
  if (!stack) return;
  // Nothing opens when there is no window stack.
  m_box->open(stack, true);
}

void QVMessagePopup::close() {
  if (!m_box.isNull()) m_box->close();
}

// One box serves every popup, so the tag tells which popup is open.
bool QVMessagePopup::isShowing(int id) { return !m_box.isNull() && m_box->isOpen() && m_box->getTag() == id; }

void QVMessagePopup::setText(const TString& text) {
  if (m_box.isNull()) return;
  // The new text is cut to the same limit and painted at once.
  m_box->setText(fitted(text.c_str(), kTextLimit));
  m_box->repaint();
  QVUi_repaintNow();
}

void QVMessagePopup::applyOption() {
  if (m_box.isNull()) return;
  // Only the first button follows the option; the second button is not touched.
  if (TComponent* button = m_box->getPart(TMessageBox::PART_BUTTON1)) {
    button->setEnabled(option);
    button->repaint();
  }
}
