// The notice detail: one kind-23 request for each notice shown. The notice to
// ask for comes from the list the notice list showed; the reply's record fills
// the title, the date label (made anew for every reply) and the body. A
// cancelled or refused request leaves the "no notice" view.
#include "qv_notice_detail.h"

#include "component_ui.h"
#include "qv_event_table.h"
#include "qv_header_actions.h"
#include "qv_list_screen.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_multi_font_label.h"
#include "qv_notice_texts.h"
#include "qv_protocol.h"
#include "qv_records.h"
#include "qv_request_manager.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_label.h"

// Named rather than anonymous: the screens compile as unity sources.
namespace notice_detail {

constexpr int kOwn = 135;
constexpr int kPool = 118;
// Tags of the screen's own resource and of the shared pool are built from two different resource
// numbers.
constexpr int ownId(int local) { return QVPage::resourceId(kOwn, local); }
constexpr int poolId(int local) { return QVPage::resourceId(kPool, local); }

constexpr int kPanel = ownId(0x02);
constexpr int kScrollArea = ownId(0x03);
constexpr int kTitle = ownId(0x0A);
constexpr int kEndStore = ownId(0x0B);
constexpr int kPrevious = ownId(0x0F);
constexpr int kNext = ownId(0x10);
constexpr int kBody = ownId(0x13);
constexpr int kBodyLook = poolId(0x0E);

constexpr int kWhite = 0xFFFFFF;
// Size kind passed to addText for each part of the date label.
constexpr int kMiddleSize = 0;  // any size kind but 8 and 16: 24 pixels
constexpr int kDateTicker = 3;

QVRequestManager* requests() { return QVRequestManager::getInstance(); }

}  // namespace notice_detail

QVNoticeDetail::QVNoticeDetail() { setResource("resources/QVNoticeDetail.res", notice_detail::kOwn); }

// Closed screens have left the request manager already: the message alone goes.
QVNoticeDetail::~QVNoticeDetail() { QVRequestManager::releaseMessage(m_request); }

const TEventMapEntry* QVNoticeDetail::getEventMap() {
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVNoticeDetail::onComponentAction, -1, -1, kQVAction),
      qvEntry(&QVNoticeDetail::onPopupResult, 3260, 3274, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

void QVNoticeDetail::setNotice(QVMessage* noticeMessage, int index) {
  m_noticeMessage = noticeMessage;
  m_index = index;
}

// ---- the page contract ----------------------------------------------------------------------------------------

void QVNoticeDetail::onCreate() {
  if (TWindow* root = getRootWindow()) {
    m_panel = dynamic_cast<TContainer*>(root->findComponentByTag(notice_detail::kPanel));
    m_titleLabel = dynamic_cast<TLabel*>(root->findComponentByTag(notice_detail::kTitle));
    m_body = dynamic_cast<TLabel*>(root->findComponentByTag(notice_detail::kBody));
    m_scrollArea = root->findComponentByTag(notice_detail::kScrollArea);
  }
  m_notices = m_noticeMessage ? m_noticeMessage->getSecondList() : nullptr;
  // The index is checked against the notice list; out of range, or with no list at all, m_notice
  // stays null and onResume requests nothing.
  m_notice = m_notices && m_index >= 0 && m_index < m_notices->getCount() ? m_notices->at<QVNoticeInfo>(m_index)
                                                                         : nullptr;
  if (!m_panel.isNull()) m_panel->setFocusable(false);
  if (!m_titleLabel.isNull()) {
    // The title is placed by code, with an ellipsis for long titles, instead of keeping its
    // resource bounds.
    m_titleLabel->setBounds(68, 16, 210, 40);
    m_titleLabel->setEllipsisEnabled(true);
  }
  if (!m_body.isNull()) {
    if (TResourceReader* reader = getResourcePool())
      if (TComponentUi* look = reader->getComponentUi(notice_detail::kBodyLook, true, nullptr))
        m_body->setComponentUi(look, true);
    m_body->setMultiline(true);
  }
  // The scroll area takes focus instead of the panel, which is made unfocusable above.
  if (!m_scrollArea.isNull()) m_scrollArea->setFocusable(true);
  QVCommonPage::onCreate();
}

void QVNoticeDetail::onResume() {
  if (m_notice) requestNotice();
  QVCommonPage::onResume();
}

void QVNoticeDetail::onClose() {
  releaseRequest();
  QVCommonPage::onClose();
}

void QVNoticeDetail::onPause() { QVPage::onPause(); }

void QVNoticeDetail::onRetry() {
  hideMessage();
  requestNotice();
}

bool QVNoticeDetail::onHomeButton(TEvent*) { return qv_header::goHome(); }
bool QVNoticeDetail::onMyPageButton(TEvent*) { return qv_header::goMyPage(); }
bool QVNoticeDetail::onSearchButton(TEvent*) { return qv_header::goSearch(); }

bool QVNoticeDetail::onBackButton(TEvent*) {
  QVPageManager::getInstance()->closePage(1);
  return true;
}

bool QVNoticeDetail::onComponentAction(TEvent* event) {
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  switch (source->getTag()) {
    case notice_detail::kEndStore:
      qv_header::endStore();
      break;
    case notice_detail::kPrevious:
      showPreviousNotice();
      break;
    case notice_detail::kNext:
      showNextNotice();
      break;
    default:
      break;
  }
  // Returns false for every tag, whether handled or not.
  return false;
}

bool QVNoticeDetail::onPopupResult(TEvent* event) {
  const qv_list_screen::PopupResult popup = qv_list_screen::popupResult(event);
  // Result 3 of the network popup asks again; result 4 of it, or result 1 of the protocol popup,
  // shows the no-notice view.
  if (popup.id == kPopupNetwork && popup.result == 3) requestNotice();
  else if ((popup.id == kPopupNetwork && popup.result == 4) || (popup.id == kPopupProtocol && popup.result == 1))
    showNoNotice();
  return onMessageResult(event);
}

// ---- stepping through the list ---------------------------------------------------------------------------------

void QVNoticeDetail::showPreviousNotice() {
  if (!m_notices || m_notices->getCount() < 1) return;
  // Stepping wraps at both ends; e.g. with 5 notices, previous from index 0 goes to 4 and next
  // from 4 goes to 0.
  stepTo(m_index < 1 ? m_notices->getCount() - 1 : m_index - 1);
}

void QVNoticeDetail::showNextNotice() {
  if (!m_notices || m_notices->getCount() < 1) return;
  stepTo(m_index >= m_notices->getCount() - 1 ? 0 : m_index + 1);
}

void QVNoticeDetail::stepTo(int index) {
  m_index = index;
  m_notice = m_notices->at<QVNoticeInfo>(index);
  // A null record at the new index keeps the notice shown before and sends nothing.
  if (m_notice) requestNotice();
}

// ---- the request ---------------------------------------------------------------------------------------------

void QVNoticeDetail::releaseRequest() {
  if (!m_request) return;
  // A reply still under way finds no listener and leaves the released message alone.
  notice_detail::requests()->clearListener();
  QVRequestManager::releaseMessage(m_request);
  m_request = nullptr;
  m_detail = nullptr;
}

void QVNoticeDetail::requestNotice() {
  // Any earlier request is released first, so a reply to it cannot fill the screen.
  releaseRequest();
  m_request = QVRequestManager::createMessage(qvproto::kNotice);
  auto* message = dynamic_cast<QVNoticeMessage*>(m_request);
  // When the message has the wrong type or no notice is chosen, the created message stays in
  // m_request unsent until the next release.
  if (!message || !m_notice) return;
  message->setNoticeId(m_notice->id);
  notice_detail::requests()->setListener(this, message);
  if (!notice_detail::requests()->send(message)) showRequestFailed();
}

void QVNoticeDetail::onRequestEvent(int event, void* context) {
  switch (event) {
    case QVRequestManager::kPosted:
      showLoading(0);
      break;
    case QVRequestManager::kNotAccepted:
      notice_detail::requests()->clearListener();
      hideLoading();
      break;
    case QVRequestManager::kFailed: {
      auto* message = static_cast<QVMessage*>(context);
      // A failed request is reset unless it is an image request or an image batch.
      if (message && message->kind != qvproto::kImageRequest && message->kind != qvproto::kImageBatch)
        message->reset();
      notice_detail::requests()->clearListener();
      hideLoading();
      break;
    }
    case QVRequestManager::kAccepted:
      showDetail();
      notice_detail::requests()->clearListener();
      if (!m_panel.isNull()) m_panel->repaint();
      hideLoading();
      break;
    case QVRequestManager::kCancelled:
      // A cancel shows the no-notice view; the listener and the loading popup are left as they
      // are.
      showNoNotice();
      break;
    default:
      break;
  }
  // The base sees every event after the screen's own handling.
  QVPage::onRequestEvent(event, context);
}

// ---- the notice ----------------------------------------------------------------------------------------------

void QVNoticeDetail::showDetail() {
  auto* message = dynamic_cast<QVNoticeMessage*>(m_request);
  m_detail = message ? message->getNotice() : nullptr;
  // When the reply has no notice record, the labels keep what they showed before.
  if (!m_detail) return;
  buildDateLabel();
  if (!m_titleLabel.isNull()) m_titleLabel->setText(TString(m_detail->getTitle()));
  if (!m_body.isNull()) m_body->setText(TString(m_detail->body));
}

void QVNoticeDetail::showNoNotice() {
  if (!m_titleLabel.isNull()) {
    m_titleLabel->setText(TString(qv_notice_texts::kNoNotice));
    m_titleLabel->repaint();
  }
  if (!m_body.isNull()) {
    m_body->setText(TString(""));
    m_body->repaint();
  }
}

void QVNoticeDetail::buildDateLabel() {
  if (m_panel.isNull()) return;
  // The previous date label is removed before a new one is made, so the panel holds at most one.
  if (!m_dateLabel.isNull()) m_panel->remove(m_dateLabel.get());
  m_dateLabel = new QVMultiFontLabel();
  m_dateLabel->setFocusable(false);
  m_dateLabel->setBounds(282, 4, 70, 48);
  m_panel->add(m_dateLabel.get());
  m_dateLabel->setScrollMode(notice_detail::kDateTicker);
  // The label shows the date, formatted with '-' as separator, between parentheses, in white and
  // the middle size.
  m_dateLabel->addText(TString("("), notice_detail::kWhite, notice_detail::kMiddleSize, 0);
  m_dateLabel->addText(TString(QVUtil::formatDate(m_detail->getDate(), '-')), notice_detail::kWhite,
                       notice_detail::kMiddleSize, 0);
  m_dateLabel->addText(TString(")"), notice_detail::kWhite, notice_detail::kMiddleSize, 0);
}
