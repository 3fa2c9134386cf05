/*
 * Creates protocol messages, sends them through the HTTP session with itself as the result target,
 * and turns each result into an event for a single listener. A record message is serialised and
 * posted. An image message becomes a batch that fetches one missing image at a time, and the
 * arrival or failure of each one starts the next. Cached images are delivered through the
 * manager's own timer so they arrive like a fetch. `m_current` and `m_cancelled` decide whether a
 * batch keeps going after each step.
 */
#include "qv_request_manager.h"

#include "qv_buffer.h"
#include "qv_http_client.h"
#include "qv_http_response.h"
#include "qv_http_session.h"
#include "qv_image_cache.h"
#include "qv_messages.h"
#include "qv_records.h"
#include "qvlstd.h"
#include "qvutil.h"

namespace {

QVRequestManager* g_manager = nullptr;

void addAll(QVImageMessage* message, const QVRecordList* list) {
  if (!list) return;
  for (int i = 0; i < list->getCount(); ++i) message->addItem(list->at<QVItemInfo>(i));
}

}  // namespace

QVRequestManager* QVRequestManager::getInstance() {
  if (!g_manager) g_manager = new QVRequestManager();
  return g_manager;
}

void QVRequestManager::destroyInstance() {
  delete g_manager;
  g_manager = nullptr;
}

QVRequestManager::QVRequestManager() : TTimer(false), m_member(new QVMemberInfo()) {
  setRunnable(this);
  // Registers the member record with all messages and registers itself as the session's delivery
  // owner, so a session cancel also stops a pending cached delivery. The destructor undoes both.
  QVMessage::setMemberRecord(m_member);
  QVHttpSession::getInstance()->setDeliveryOwner(this);
}

QVRequestManager::~QVRequestManager() {
  resetTimer();
  QVHttpSession::getInstance()->setDeliveryOwner(nullptr);
  QVMessage::setMemberRecord(nullptr);
  delete m_member;
}

QVMessage* QVRequestManager::createMessage(int kind) {
  // Refuses kind 16 and any kind outside 0 to 33 before calling the factory.
  if (kind == 16 || kind < 0 || kind > 33) return nullptr;
  QVMessage* m = QVMessageFactory::create(kind);
  if (m) m->kind = kind;
  return m;
}

void QVRequestManager::releaseMessage(QVMessage* message) { delete message; }

QVMessage* QVRequestManager::createImageRequest(const QVItemInfo* item) {
  auto* m = static_cast<QVImageMessage*>(createMessage(qvproto::kImageRequest));
  if (m && item) m->addItem(item);
  return m;
}

QVMessage* QVRequestManager::createImageRequestForList(const QVRecordList* list) {
  return createImageRequestForList(list, nullptr);
}

QVMessage* QVRequestManager::createImageRequestForList(const QVRecordList* first, const QVRecordList* second) {
  auto* m = static_cast<QVImageMessage*>(createMessage(qvproto::kImageRequest));
  if (!m) return nullptr;
  addAll(m, first);
  addAll(m, second);
  return m;
}

void QVRequestManager::setListener(QVRequestListener* listener, void* context) {
  m_listener = listener;
  m_context = context;
}

void QVRequestManager::clearListener() {
  m_listener = nullptr;
  m_context = nullptr;
  m_current = nullptr;
}

void QVRequestManager::tell(int event, void* context) {
  if (m_listener) m_listener->onRequestEvent(event, context);
}

int QVRequestManager::send(QVMessage* message) {
  if (!message) return 0;
  QVWriteBuffer buffer(1024);
  m_cancelled = false;
  QVHttpSession* session = QVHttpSession::getInstance();
  // An image request starts a batch from its first item and is not serialised.
  if (message->kind == qvproto::kImageRequest) return loadImages(message, 0, 0);
  if (message->writeRequest(&buffer) < 0) return 0;
  if (m_listener) {
    message->state = qvproto::kSent;
    tell(kPosted, m_context);
  }
  // Any exchange in flight is closed before this one starts. The session copies the body, so the
  // local buffer can go when this returns.
  session->cancel();
  m_current = message;
  // The secure channel is used for another carrier, Wi-Fi, or a message that asks for it.
  bool secure = QVUtil::isOtherCarrier() || QVLStd_getNetworkKind() == QVLSTD_NET_WIFI || message->useSecureChannel();
  if (secure) session->postSecure(buffer.data(), buffer.size(), this, message);
  else session->postPlain(buffer.data(), buffer.size(), this, message);
  return 1;
}

int QVRequestManager::loadImages(QVMessage* message, int first, int last) {
  if (!message) return 0;
  // A batch of its own from `first`, as a send starts one from the first item:
  // the message is made current so that each image that arrives fetches the
  // next, also after an earlier batch of it was cancelled.
  if (message->kind == qvproto::kImageRequest) message->kind = qvproto::kImageBatch;
  m_cancelled = false;
  QVHttpSession::getInstance()->cancel();
  m_current = message;
  return runImages(message, first, last);
}

int QVRequestManager::runImages(QVMessage* message, int first, int last) {
  QVRecordList* items = message ? message->getItemList() : nullptr;
  if (!items || items->getCount() == 0) return 0;
  int count = items->getCount();
  // A `last` of 0 or past the end means through the end, so with 5 items it becomes 4.
  if (last == 0 || last >= count) last = count - 1;
  for (int i = first; i <= last; ++i) {
    auto* item = items->at<QVImageItem>(i);
    if (!item) continue;
    // Finds the first item without data and sets it as the current page. An item with no URL only
    // gives a step event and the loop moves on.
    if (item->getValue() == 0) {
      message->setPageCount(i);
      if (item->getImageUrl()[0]) {
        message->state = qvproto::kSent;
        int n = QVImageCache::getInstance()->read(item->getId(), item->getItemKind(), item->getImageUrl(),
                                                  QVHttpClient::bodyBuffer(), QVHttpClient::bodyBufferSize());
        if (n > 0) {
          // The cached bytes stay in the client's shared body buffer until the timer delivers them
          // with the message as its parameter.
          m_cached = QVHttpClient::bodyBuffer();
          m_cachedLength = n;
          resetTimer();
          setTimer(kDeliveryMs, message);
        } else {
          QVHttpSession::getInstance()->fetchImage(item->getImageUrl(), this, message);
        }
        return 1;
      }
      tell(kImageStep, m_context);
    } else if (i == last) {
      tell(kImageStep, m_context);
      break;
    }
  }
  return 1;
}

void QVRequestManager::onTimer(void* parameter) {
  const unsigned char* data = m_cached;
  int length = m_cachedLength;
  m_cached = nullptr;
  m_cachedLength = 0;
  // A length of -1 turns off the cut-short check in `onHttpResult`.
  lastExpectedLength = -1;  // a cached image is whole
  onHttpResult(data, length, 0, parameter);
}

void QVRequestManager::stopDelivery() {
  resetTimer();
  m_cached = nullptr;
  m_cachedLength = 0;
}

void QVRequestManager::onHttpResult(const unsigned char* data, int length, int error, void* context) {
  // Closes the finished exchange first, so the listener or the next batch step can start another
  // one.
  QVHttpSession::getInstance()->cancel();
  m_lastError = error;
  if (!m_listener) return;
  auto* message = static_cast<QVMessage*>(context);
  if (!message) {
    // A result with no message and no error is recorded as -1002, the value of
    // `QVSESSION_REFUSED`.
    if (error == 0) m_lastError = -1002;
    tell(kFailed, m_context);
    return;
  }
  message->state = qvproto::kArrived;
  bool batch = message->kind == qvproto::kImageBatch;
  // A body the peer's end cut before its announced length is never taken: an image fails as a lost one does, a
  // record is refused.
  const bool cutShort = error == 0 && lastExpectedLength >= 0 && length < lastExpectedLength;
  // A cut image becomes a no-response error, so a batch skips it as a lost one. A single image
  // request then fails.
  if (cutShort && (batch || message->kind == qvproto::kImageRequest)) error = m_lastError = QVHTTP_NO_RESPONSE;
  if (cutShort && error == 0) {
    message->state = qvproto::kUnreadable;
    tell(kNotAccepted, m_context);
    return;
  }
  if (error != 0) {
    if (batch) {
      message->state = qvproto::kImageComplete;
      tell(kImageStep, m_context);
      // A failed image does not stop the batch, which carries on from the next item unless the
      // listener left or another message became current.
      if (m_listener && m_current == message) runImages(message, message->getPageCount() + 1, 0);
    } else {
      tell(kFailed, m_context);
    }
    return;
  }
  if (!data || length < 1) {
    m_lastError = -1010;
    tell(kFailed, m_context);
    return;
  }
  QVReadBuffer reply(data, length);
  int answer = message->readReply(&reply);
  m_lastResult = message->result;
  m_lastStatus = message->status;
  // -74 from `readReply` is reported as refused and -1 as not accepted.
  if (answer == -74) {
    message->state = qvproto::kRefused;
    tell(kRefused, m_context);
  } else if (answer == -1) {
    message->state = qvproto::kUnreadable;
    tell(kNotAccepted, m_context);
  } else if (message->kind == qvproto::kImageRequest) {
    message->state = qvproto::kImageComplete;
    tell(kImageStep, m_context);
  } else if (batch) {
    QVImageCache::getInstance()->store(message);
    message->state = qvproto::kImageComplete;
    tell(kImageStep, m_context);
    // The listener may have cancelled or left from within the event.
    if (m_listener && m_current == message && !m_cancelled) runImages(message, message->getPageCount() + 1, 0);
  } else {
    message->state = qvproto::kComplete;
    tell(kAccepted, m_context);
  }
}

void QVRequestManager::cancel() {
  // This flag stops a batch result already under way from fetching the next image.
  m_cancelled = true;
  QVHttpSession::getInstance()->cancel();
  if (!m_listener) return;
  if (!m_context) {
    tell(kCancelled, nullptr);
    return;
  }
  auto* message = static_cast<QVMessage*>(m_context);
  if (message->kind == qvproto::kImageBatch) {
    // The kind is set back to image request, so a later `send` starts the batch afresh through
    // `loadImages`.
    message->kind = qvproto::kImageRequest;
    tell(kImageStep, m_context);
  } else {
    tell(kCancelled, m_context);
  }
}

void QVRequestManager::resend() {
  if (m_listener && m_current) send(m_current);
}
