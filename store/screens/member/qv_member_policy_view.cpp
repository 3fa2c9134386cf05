// The document screen: the counter "n / 12", the heading and text of the
// document page 11 chose, and previous and next turning round at either end;
// each turn sets the page's resource string and scrolls back to the top.
#include "qv_member_policy_view.h"

#include "qv_event_table.h"
#include "qv_page_manager.h"
#include "qv_screen_host.h"
#include "qvlstd.h"
#include "resource_reader.h"
#include "t_label.h"
#include "t_scroll_pane.h"

namespace member_policy_view {

constexpr int kOwn = 109;
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }

constexpr int kEndStore = ownId(0x03);
constexpr int kPrivacyHeading = ownId(0x05);
constexpr int kScroll = ownId(0x06);
constexpr int kBack = ownId(0x07);
constexpr int kPrevious = ownId(0x09);
constexpr int kTermsHeading = ownId(0x0C);
constexpr int kPrivacyText = ownId(0x0F);
constexpr int kNext = ownId(0x11);
constexpr int kCounter = ownId(0x12);
constexpr int kTermsText = ownId(0x16);

// The resource strings of the pages, by document.
constexpr int kPageStrings[2][QVMemberPolicyView::kPageCount] = {
    {ownId(0x11), ownId(0x12), ownId(0x13), ownId(0x14), ownId(0x15), ownId(0x16), ownId(0x17), ownId(0x18),
     ownId(0x19), ownId(0x1A), ownId(0x1B), ownId(0x1C)},
    {ownId(0x08), ownId(0x0D), ownId(0x0F), ownId(0x10), ownId(0x1D), ownId(0x1E), ownId(0x1F), ownId(0x20),
     ownId(0x21), ownId(0x22), ownId(0x23), ownId(0x24)},
};

// Null-tolerant, so components missing from the resource file are skipped.
void show(TComponent* component, bool on) {
  if (component) component->setVisible(on);
}

}  // namespace member_policy_view

namespace mpv = member_policy_view;

QVMemberPolicyView::QVMemberPolicyView() { setResource("resources/QVMemberPolicyView.res", mpv::kOwn); }
QVMemberPolicyView::~QVMemberPolicyView() = default;

const TEventMapEntry* QVMemberPolicyView::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {qvEntry(&QVMemberPolicyView::onAction, -1, -1, kQVAction),
                                              qvTableEnd()};
  return kTable;
}

void QVMemberPolicyView::onCreate() {
  if (TWindow* root = getRootWindow()) {
    m_scroll = dynamic_cast<TScrollPane*>(root->findComponentByTag(mpv::kScroll));
    m_termsHeading = root->findComponentByTag(mpv::kTermsHeading);
    m_termsText = dynamic_cast<TLabel*>(root->findComponentByTag(mpv::kTermsText));
    m_privacyHeading = root->findComponentByTag(mpv::kPrivacyHeading);
    m_privacyText = dynamic_cast<TLabel*>(root->findComponentByTag(mpv::kPrivacyText));
    m_counter = dynamic_cast<TLabel*>(root->findComponentByTag(mpv::kCounter));
  }
  QVPage::onCreate();
}

void QVMemberPolicyView::onResume() {
  // Every resume starts again at the first page and sets visibility for the document chosen by
  // setDocument.
  m_pageIndex = 0;
  showCounter();
  showDocument();
  QVPage::onResume();
}

bool QVMemberPolicyView::onAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case mpv::kPrevious:
      // Previous wraps around: from index 0 it goes to 11, and the counter reads "12 / 12".
      m_pageIndex = m_pageIndex <= 0 ? kPageCount - 1 : m_pageIndex - 1;
      showCounter();
      showPageText();
      break;
    case mpv::kNext:
      // Next wraps around: from index 11 it goes to 0, and the counter reads "1 / 12".
      m_pageIndex = m_pageIndex >= kPageCount - 1 ? 0 : m_pageIndex + 1;
      showCounter();
      showPageText();
      break;
    case mpv::kBack:
      // Back closes this screen with argument 1 rather than ending the store.
      QVPageManager::getInstance()->closePage(1);
      break;
    case mpv::kEndStore:
      if (QVScreenHost* host = QVScreenHost::get()) host->shutdown();
      break;
    default:
      break;
  }
  return false;
}

void QVMemberPolicyView::showCounter() {
  if (!m_counter) return;
  char text[16];
  // The counter is one-based, so index 0 shows "1 / 12"; 16 bytes is enough for two two-digit
  // numbers.
  QVLStd_snprintf(text, sizeof text, "%d / %d", m_pageIndex + 1, kPageCount);
  m_counter->setText(TString(text));
  m_counter->repaint();
}

void QVMemberPolicyView::showDocument() {
  // Exactly one heading and text pair is visible. setDocument keeps m_document at 0 or 1, and
  // anything other than kTerms shows the privacy pair.
  const bool terms = m_document == kTerms;
  mpv::show(m_termsHeading, terms);
  mpv::show(m_termsText, terms);
  mpv::show(m_privacyHeading, !terms);
  mpv::show(m_privacyText, !terms);
  if (TWindow* root = getRootWindow()) root->repaint();
}

void QVMemberPolicyView::showPageText() {
  TLabel* text = m_document == kTerms ? m_termsText : m_privacyText;
  TResourceReader* reader = getResourcePool();
  // The range check keeps the kPageStrings lookup in bounds; the row is always 0 or 1 because
  // setDocument allows only those values.
  if (text && reader && m_pageIndex >= 0 && m_pageIndex < kPageCount) {
    TString page;
    reader->getString(page, mpv::kPageStrings[m_document][m_pageIndex], false);
    text->setText(page);
  }
  // The pane returns to the top so each turned page is read from its beginning, and this happens
  // even when no text was set.
  if (m_scroll) {
    m_scroll->setScrollPosition(CJepPoint(0, 0));
    m_scroll->repaint();
  }
}
