// The product screen's screenshots tab: the kind-30 list of the product's screenshots, their images in one batch,
// laid out two by two in four labels. A reply announcing more than four screenshots shows the first four; an
// image index past the four labels is dropped.
#include "qv_product_detail_ex.h"

#include <algorithm>

#include "qv_event_table.h"
#include "qv_message.h"
#include "qv_messages.h"
#include "qv_page_manager.h"
#include "qv_protocol.h"
#include "qv_records.h"
#include "qvutil.h"
#include "resource_reader.h"
#include "t_label.h"
#include "t_message_box.h"

namespace {

// The screenshots panel sits at y 252 and spans the 480-pixel width; each shot label is 158 by
// 211, rows are 233 apart, and the two columns start at x 73 and 252.
constexpr int kShotPanelTop = 252;
constexpr int kShotWidth = 158;
constexpr int kShotHeight = 211;
constexpr int kShotStep = 233;
constexpr int kHeadingGap = 22;
constexpr int kEmptyPanelHeight = 73;
constexpr int kShotAlign = 18;
// Key value that, only while a screenshot request is in progress, drops the request and closes
// page 1.
constexpr int kShotClearKey = 3;
// Results of the network popup: 3 sends the screenshot request again, 4 gives up and shows the
// no-screenshot picture.
constexpr int kShotRetry = 3;
constexpr int kShotGiveUp = 4;
constexpr int kShotColumns[2] = {73, 252};

// Nulls the slot after releasing it, so isComplete and a second release both see nullptr and do
// nothing.
template <class T>
void releaseShotSlot(T*& slot) {
  if (slot) QVRequestManager::releaseMessage(slot);
  slot = nullptr;
}

// Whether a message holds its complete reply: state 3, or 4 for image requests.
bool isComplete(const QVMessage* message) {
  if (!message) return false;
  const bool image = message->kind == qvproto::kImageRequest || message->kind == qvproto::kImageBatch;
  return message->state == (image ? 4 : 3);
}

}  // namespace

// Resource group 114 is the one ownId builds on; the labels are made once here and reused by every
// layout, which only detaches and re-adds them.
QVProductDetailEx::QVProductDetailEx() {
  setResource("resources/QVProductDetail.res", 114);
  for (auto& label : m_shotLabels) label = new TImageLabel();
}

// Releases the messages first, while the labels still exist.
QVProductDetailEx::~QVProductDetailEx() {
  releaseScreenshotMessages();
  for (auto& label : m_shotLabels) label = nullptr;
}

const TEventMapEntry* QVProductDetailEx::getEventMap() {
  // Component events of any tag go to onShotComponentEvent, popups 3260 to 3294 to
  // onShotPopupResult, and the search field's end to the search bar page.
  static constexpr TEventMapEntry kTable[] = {
      qvEntry(&QVProductDetailEx::onShotComponentEvent, -1, -1, kQVAction),
      qvEntry(&QVSearchBarPage::onSearchSubmit, QVSearchBarPage::kSearchField, kQVEntryFinished),
      qvEntry(&QVProductDetailEx::onShotPopupResult, 3260, 3294, kQVPopupClosed),
      QV_HEADER_ENTRIES,
      qvTableEnd()};
  return kTable;
}

// Runs before the base onCreate; the heading found here gives the top offset of every screenshot
// layout.
void QVProductDetailEx::onCreate() {
  TWindow* root = getRootWindow();
  if (root) {
    if (auto* panel = dynamic_cast<TContainer*>(root->findComponentByTag(ownId(0x13)))) panel->setAutoSize(true);
    m_shotHeading = root->findComponentByTag(ownId(0x14));
  }
  if (TResourceReader* pool = getResourcePool()) {
    // The placeholder comes from the shared pool, while the no-screenshot picture comes from this
    // screen's own resources.
    m_shotPlaceholder = pool->getImage(poolId(0x6A), true, -1, -1);
    m_noShotPicture = pool->getImage(ownId(0x1E), true, -1, -1);
  }
  QVProductDetail::onCreate();
}

// Drops the screenshot replies and detaches the labels before the base closes the screen.
void QVProductDetailEx::onClose() {
  releaseScreenshotMessages();
  removeScreenshotLabels();
  QVProductDetail::onClose();
}

// Outside the two screenshot states the key goes to the base handler unchanged.
bool QVProductDetailEx::handleKey(TEvent* event) {
  if (event && event->getKeyValue() == kShotClearKey &&
      (m_requestState == kScreenshotList || m_requestState == kScreenshotImages)) {
    QVRequestManager::getInstance()->clearListener();
    hideLoading();
    QVPageManager::getInstance()->closePage(1);
    return true;
  }
  return QVProductDetail::handleKey(event);
}

// Resends whichever screenshot request the state names; every other state is resent by the base.
void QVProductDetailEx::resendRequest() {
  if (m_requestState == kScreenshotList) {
    requestScreenshots();
  } else if (m_requestState == kScreenshotImages) {
    requestScreenshotImages();
  } else {
    QVProductDetail::resendRequest();
  }
}

// Null for an index outside the label array.
TImageLabel* QVProductDetailEx::getScreenshotLabel(int index) const {
  return index >= 0 && index < kScreenshots ? m_shotLabels[index].get() : nullptr;
}

// ---- events ---------------------------------------------------------------------------------------------------

bool QVProductDetailEx::onShotComponentEvent(TEvent* event) {
  // Whatever case is taken, the event still goes to the base onComponentEvent at the end.
  TComponent* source = event ? event->getComponent() : nullptr;
  if (!source) return false;
  QVRequestManager* requests = QVRequestManager::getInstance();
  switch (source->getTag()) {
    // Both tags drop the screenshot replies and labels and clear the listener before the base
    // handles them.
    case ownId(0x05):
    case ownId(0x06):
      releaseScreenshotMessages();
      removeScreenshotLabels();
      requests->clearListener();
      m_requestState = kFreePayment;
      break;
    case ownId(0x31):
      requests->clearListener();
      m_requestState = kFreePayment;
      break;
    case ownId(0x16):
    case ownId(0x28):
      requests->clearListener();
      hideLoading();
      break;
    // Opening the screenshots tab reuses the replies only when both are complete and no image is
    // pending. For example, a finished list with an image batch still at state 3 asks again,
    // starting from the list.
    case ownId(0x19):
    case ownId(0x27): {
      QVRecordList* images = m_shotImageMessage ? m_shotImageMessage->getItemList() : nullptr;
      m_currentTab = kTabScreenshots;
      if (!isComplete(m_shotMessage) || !isComplete(m_shotImageMessage) || QVUtil::hasPendingImages(images)) {
        requestScreenshots();
      } else {
        layoutTabs();
      }
      break;
    }
    default:
      break;
  }
  return onComponentEvent(event);
}

bool QVProductDetailEx::onShotPopupResult(TEvent* event) {
  TComponent* box = event ? event->getComponent() : nullptr;
  // Only the network popup in a screenshot state is handled here; a result other than 3 or 4 just
  // hides the loading popup.
  if (box && box->getTag() == kPopupNetwork &&
      (m_requestState == kScreenshotList || m_requestState == kScreenshotImages)) {
    auto* messageBox = dynamic_cast<TMessageBox*>(box);
    const int result = messageBox ? messageBox->getResult() : 0;
    hideLoading();
    if (result == kShotRetry) {
      resendRequest();
    } else if (result == kShotGiveUp) {
      QVRequestManager::getInstance()->clearListener();
      showNoScreenshot();
    }
    return onMessageResult(event);
  }
  return onPopupResult(event);
}

// ---- requests -------------------------------------------------------------------------------------------------

void QVProductDetailEx::releaseScreenshotMessages() {
  // The list is read from the previews reply, so it is cleared whenever that reply is released.
  releaseShotSlot(m_shotMessage);
  releaseShotSlot(m_shotImageMessage);
  m_shotList = nullptr;
}

void QVProductDetailEx::requestScreenshots() {
  // The state is set before the message is made, so a retry or the clear key sees it even if
  // creation fails.
  m_requestState = kScreenshotList;
  releaseShotSlot(m_shotMessage);
  m_shotList = nullptr;
  m_shotMessage = QVRequestManager::createMessage(qvproto::kPreviews);
  if (!m_shotMessage) return;
  m_shotMessage->setProductId(m_productId);
  QVRequestManager* requests = QVRequestManager::getInstance();
  setRequestWord(1);
  requests->setListener(this, m_shotMessage);
  if (!requests->send(m_shotMessage)) showRequestFailed();
}

void QVProductDetailEx::requestScreenshotImages() {
  m_requestState = kScreenshotImages;
  releaseShotSlot(m_shotImageMessage);
  // An absent or empty list shows the no-screenshot picture and sends nothing.
  if (!m_shotList || m_shotList->getCount() == 0) {
    showNoScreenshot();
    return;
  }
  m_shotImageMessage = QVRequestManager::createImageRequestForList(m_shotList);
  if (!m_shotImageMessage) return;
  QVRequestManager* requests = QVRequestManager::getInstance();
  setRequestWord(1);
  requests->setListener(this, m_shotImageMessage);
  if (!requests->send(m_shotImageMessage)) showRequestFailed();
}

void QVProductDetailEx::setShotPanelsFocusable(bool on) { setPanelsFocusable(on); }

void QVProductDetailEx::onRequestEvent(int event, void* context) {
  auto* message = static_cast<QVMessage*>(context);
  // A batch image reply counts as this screen's only while the image state is current and an image
  // request exists.
  const bool mine = message && (message == m_shotMessage || message == m_shotImageMessage ||
                                (m_shotImageMessage && message->kind == qvproto::kImageBatch &&
                                 (m_requestState == kScreenshotImages)));
  // Replies of other tabs or other requests go wholly to the base screen.
  if (m_currentTab != kTabScreenshots || !mine) {
    QVProductDetail::onRequestEvent(event, context);
    return;
  }
  QVRequestManager* requests = QVRequestManager::getInstance();
  switch (event) {
    case QVRequestManager::kPosted:
      // Only the list's posting lays out the placeholder and takes the focus away; posting of the
      // image request changes nothing and returns before the page handler.
      if (m_requestState == kScreenshotList) {
        layoutEmptyScreenshots();
        showLoading(0);
        layoutTabs();
        setShotPanelsFocusable(false);
      }
      return;
    case QVRequestManager::kAccepted: {
      // An accepted image request is left to the page handler below.
      if (message != m_shotMessage) break;
      auto* previews = dynamic_cast<QVPreviewListMessage*>(m_shotMessage);
      m_shotList = previews ? previews->getPreviewList() : nullptr;
      m_shotCount = m_shotList ? m_shotList->getCount() : 0;
      if (m_shotCount <= 0) {
        requests->clearListener();
        showNoScreenshot();
        hideLoading();
        setShotPanelsFocusable(true);
        break;
      }
      // Six screenshots lay out four labels, while images are still asked for the whole list;
      // indices 4 and 5 are skipped when they arrive.
      layoutScreenshots(std::min(m_shotCount, static_cast<int>(kScreenshots)));
      layoutTabs();
      requestScreenshotImages();
      break;
    }
    case QVRequestManager::kImageStep: {
      QVRecordList* images = message->getItemList();
      const int count = images ? images->getCount() : 0;
      int first = 0, last = count - 1;
      // A batch reply carries one image, whose index is the page count; any other reply covers all
      // items. With six items and index 2, only label 2 changes and the wait goes on.
      if (message->kind == qvproto::kImageBatch) first = last = message->getPageCount();
      // An empty list gives first 0 and last -1, so it shows the no-screenshot picture and the
      // check below ends the wait.
      if (first < 0 || first >= count) {
        showNoScreenshot();
      } else {
        for (int i = first; i <= last; ++i) {
          if (i >= kScreenshots) continue;
          auto* item = images->at<QVImageItem>(i);
          TImage* image = item ? item->getImage() : nullptr;
          // The flag passed last is true only for a real image; a missing one shows the
          // no-screenshot picture.
          m_shotLabels[i]->setImage(image ? image : m_noShotPicture.get(), true, image != nullptr);
          m_shotLabels[i]->repaint();
        }
      }
      // The wait ends only once the last index arrives, even when it is past the four labels.
      if (last >= count - 1) {
        requests->clearListener();
        hideLoading();
        setShotPanelsFocusable(true);
      }
      break;
    }
    case QVRequestManager::kNotAccepted:
    case QVRequestManager::kFailed:
    case QVRequestManager::kRefused:
      setShotPanelsFocusable(true);
      requests->clearListener();
      showNoScreenshot();
      hideLoading();
      break;
    case QVRequestManager::kCancelled:
      // A cancelled image request leaves the labels already filled.
      if (message->kind != qvproto::kImageRequest) showNoScreenshot();
      requests->clearListener();
      hideLoading();
      setShotPanelsFocusable(true);
      break;
    default:
      break;
  }
  QVPage::onRequestEvent(event, context);
}

// ---- layout ---------------------------------------------------------------------------------------------------

void QVProductDetailEx::removeScreenshotLabels() {
  // Labels are detached, not deleted; one without a parent is skipped.
  for (auto& label : m_shotLabels)
    if (TContainer* parent = label->getParent()) parent->remove(label.get());
}

void QVProductDetailEx::layoutEmptyScreenshots() {
  TContainer* panel = m_screenshotPanel.get();
  removeScreenshotLabels();
  // With a 30-pixel heading, top is 52 and the panel below is 285 high.
  const int top = (m_shotHeading.get() ? m_shotHeading->getBounds().getHeight() : 0) + kHeadingGap;
  m_shotLabels[0]->setBounds(0, top, 480, kShotHeight);
  m_shotLabels[0]->setAlignment(kShotAlign);
  m_shotLabels[0]->setImage(m_shotPlaceholder.get(), true, false);
  // The label is set up even without a panel, but then nothing is added or repainted.
  if (!panel) return;
  panel->add(m_shotLabels[0].get());
  panel->setBounds(0, kShotPanelTop, 480, top + kShotStep);
  panel->repaint();
}

void QVProductDetailEx::showNoScreenshot() {
  TContainer* panel = m_screenshotPanel.get();
  removeScreenshotLabels();
  // The same layout as layoutEmptyScreenshots, with the no-screenshot picture instead of the
  // placeholder.
  const int top = (m_shotHeading.get() ? m_shotHeading->getBounds().getHeight() : 0) + kHeadingGap;
  m_shotLabels[0]->setBounds(0, top, 480, kShotHeight);
  m_shotLabels[0]->setAlignment(kShotAlign);
  m_shotLabels[0]->setImage(m_noShotPicture.get(), true, false);
  if (!panel) return;
  panel->add(m_shotLabels[0].get());
  panel->setBounds(0, kShotPanelTop, 480, top + kShotStep);
  panel->repaint();
}

void QVProductDetailEx::layoutScreenshots(int count) {
  TContainer* panel = m_screenshotPanel.get();
  // Clamped to 0 through 4; zero leaves the panel 73 high with no labels.
  count = std::max(0, std::min(count, static_cast<int>(kScreenshots)));
  removeScreenshotLabels();
  const int top = (m_shotHeading.get() ? m_shotHeading->getBounds().getHeight() : 0) + kHeadingGap;
  if (panel) panel->setBounds(0, kShotPanelTop, 480, kEmptyPanelHeight);
  m_shotHeight = kEmptyPanelHeight;
  for (int i = 0; i < count; ++i) {
    TImageLabel* label = m_shotLabels[i].get();
    // A lone shot is centred: (480 - 158) / 2 = 161.
    if (count == 1) label->setBounds(161, top, kShotWidth, kShotHeight);
    else label->setBounds(kShotColumns[i % 2], top + (i / 2) * kShotStep, kShotWidth, kShotHeight);
    label->setAlignment(kShotAlign);
    label->setImage(m_shotPlaceholder.get(), true, false);
    if (panel) panel->add(label);
    // Each even index starts a row, so three shots give 73 + 233 + 233 = 539; the panel is marked
    // for layout, not repainted.
    if (i % 2 == 0) {
      m_shotHeight += kShotStep;
      if (panel) {
        panel->setBounds(0, kShotPanelTop, 480, m_shotHeight);
        panel->setLayoutNeeded(true);
      }
    }
  }
}
