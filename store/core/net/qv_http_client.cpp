/*
 * Runs one HTTP/1.0 exchange at a time over either transport. setUrl, openRequest, addHeader and
 * setBody fill a single shared block: the request line in slot 0, the headers in the slots after
 * it, and the body. sendRequest assembles that block into send_ and hands it to trySend. After a
 * whole send the slots are cleared and reused for the response, which take feeds to
 * QVHttpResponse. Socket and timer callbacks find their client through current() and ignore any
 * client that is no longer it; every path ends in report, which runs once.
 */
#include "qv_http_client.h"

#include <cstdio>
#include <cstring>

#include "qvlstd.h"
#include "qvutil.h"

namespace {

// One exchange at a time in the whole program: its request and response share one block.
struct Shared {
  char url[QVHttpClient::kUrlMax + 1];
  char method[QVHttpClient::kMethodMax + 1];
  int lineCount;
  unsigned char requestBody[QVHttpResponse::kBodyMax];
  int bodyLength;
  QVHttpResponse response;
};

Shared& shared() {
  // Made on first use and never freed; the response alone holds 16 KiB of line slots and the 300
  // KiB body buffer.
  static Shared* s = new Shared();
  return *s;
}

// The last client constructed; callbacks compare their user pointer against it, so a callback for
// a deleted or replaced client does nothing.
QVHttpClient* g_current = nullptr;

}  // namespace

QVHttpClient::QVHttpClient() { g_current = this; }

QVHttpClient::~QVHttpClient() {
  // An older client going away leaves a newer one's place alone.
  if (g_current == this) g_current = nullptr;
}

QVHttpClient* QVHttpClient::current() { return g_current; }
unsigned char* QVHttpClient::bodyBuffer() { return shared().response.bodyBuffer(); }
QVHttpResponse& QVHttpClient::response() { return shared().response; }

void QVHttpClient::setResultTarget(QVHttpResultTarget* target, void* message) {
  target_ = target;
  message_ = message;
  // The expected length starts unknown for each exchange until noteStatus sets it.
  if (target_) target_->lastExpectedLength = -1;
}

void QVHttpClient::setUrl(const char* text) {
  Shared& s = shared();
  // Resetting the response also zeroes the line slots, so no header of an earlier request
  // survives.
  s.response.reset();
  std::memset(s.url, 0, sizeof s.url);
  std::memset(s.method, 0, sizeof s.method);
  s.bodyLength = 0;
  QVLStd_copyText(s.url, sizeof s.url, text ? text : "");
  // Slot 0 is left for the request line that openRequest writes; headers start at slot 1.
  s.lineCount = 1;
}

int QVHttpClient::openRequest(int connection, const char* method, const void* body, int length) {
  Shared& s = shared();
  if (connection < 1) {
    report(nullptr, 0, QVHTTP_NO_CONNECTION);
    return QVLSTD_BAD_HANDLE;
  }
  // This body limit is the body buffer's; the whole request must still fit the 2048-byte send
  // buffer, which assemble checks.
  if (!method || !*method || std::strlen(method) > kMethodMax || length > QVHttpResponse::kBodyMax || length < 0) {
    report(nullptr, 0, QVHTTP_BAD_OPEN);
    return QVLSTD_INVALID;
  }
  QVLStd_copyText(s.method, sizeof s.method, method);
  char path[kUrlMax + 1];
  const char* target = s.url;
  // A GET names only the path of its URL.
  if (std::strcmp(method, "GET") == 0 && std::strstr(s.url, "://")) {
    // When getUrlPath fails or yields nothing the target becomes "/"; other methods send the URL
    // as set.
    if (!QVUtil::getUrlPath(s.url, path, sizeof path)) path[0] = 0;
    if (!path[0]) std::strcpy(path, "/");
    target = path;
  }
  int n = std::snprintf(s.response.slot(0), QVHttpResponse::kLineSize, "%s %s HTTP/1.0\r\n", method, target);
  // n at or over 1024 means snprintf cut the line; "GET / HTTP/1.0\r\n" is 16 bytes.
  if (n < 0 || n >= QVHttpResponse::kLineSize) {
    report(nullptr, 0, QVHTTP_REQUEST_TOO_LONG);
    return QVLSTD_INVALID;
  }
  // Without a body the length stays as setUrl or an earlier setBody left it.
  if (body && length > 0) {
    std::memcpy(s.requestBody, body, static_cast<size_t>(length));
    s.bodyLength = length;
  }
  return QVLSTD_OK;
}

int QVHttpClient::addHeader(int connection, const char* name, const char* value) {
  Shared& s = shared();
  if (connection < 1) {
    report(nullptr, 0, QVHTTP_NO_HEADER_CONNECTION);
    return QVLSTD_BAD_HANDLE;
  }
  // Only slots 1 to 15 take headers, so a 16th header is refused like an over-long line.
  int n = s.lineCount < QVHttpResponse::kLines
              ? std::snprintf(s.response.slot(s.lineCount), QVHttpResponse::kLineSize, "%s: %s\r\n", name ? name : "",
                              value ? value : "")
              : -1;
  if (n < 0 || n >= QVHttpResponse::kLineSize) {
    report(nullptr, 0, QVHTTP_REQUEST_TOO_LONG);
    return -7;
  }
  ++s.lineCount;
  return QVLSTD_OK;
}

void QVHttpClient::setBody(int, const void* data, int length) {
  Shared& s = shared();
  // Null data or a non-positive length clears the body rather than failing.
  if (!data || length <= 0) {
    s.bodyLength = 0;
    return;
  }
  if (length > QVHttpResponse::kBodyMax) length = QVHttpResponse::kBodyMax;
  // memmove allows the data to overlap the shared body buffer.
  std::memmove(s.requestBody, data, static_cast<size_t>(length));
  s.bodyLength = length;
}

int QVHttpClient::assemble() {
  Shared& s = shared();
  std::memset(send_, 0, sizeof send_);
  size_t total = 0;
  for (int i = 0; i < s.lineCount; ++i) total += std::strlen(s.response.slot(i));
  // The blank line ending the head is added only when there are header lines; otherwise the body
  // follows the request line directly.
  if (s.lineCount > 1) total += 2;
  total += static_cast<size_t>(s.bodyLength) + 2;
  // A 16-byte request line, one 9-byte header, the blank 2, a 10-byte body and the final 2 make 39
  // bytes, far under 2048.
  if (total > sizeof send_) {
    sendLength_ = 0;
    report(nullptr, 0, QVHTTP_REQUEST_TOO_LONG);
    return QVHTTP_REQUEST_TOO_LONG;
  }
  size_t at = 0;
  auto put = [&](const void* data, size_t n) {
    std::memcpy(send_ + at, data, n);
    at += n;
  };
  for (int i = 0; i < s.lineCount; ++i) put(s.response.slot(i), std::strlen(s.response.slot(i)));
  if (s.lineCount > 1) put("\r\n", 2);
  put(s.requestBody, static_cast<size_t>(s.bodyLength));
  // The CRLF after the body is part of what the servers expect; Content-length counts the body alone.
  put("\r\n", 2);
  sendLength_ = static_cast<int>(at);
  return sendLength_;
}

void QVHttpClient::noteStatus() {
  if (!target_) return;
  // Called when the head has just been read, so the target sees this exchange's status and
  // Content-Length (-1 when none).
  target_->lastHttpStatus = response().status();
  target_->lastExpectedLength = response().expected();
}

void QVHttpClient::report(const unsigned char* data, int length, int error) {
  // Only the first outcome is delivered; later failures from callbacks or closes are dropped.
  if (reported_) return;
  reported_ = true;
  // The request's copy of the body (identity or card data) does not outlive the exchange.
  Shared& s = shared();
  std::memset(s.requestBody, 0, static_cast<size_t>(s.bodyLength));
  s.bodyLength = 0;
  std::memset(send_, 0, sizeof send_);
  // Target and message are copied first because the target may delete this client during the call.
  QVHttpResultTarget* target = target_;
  void* message = message_;
  if (target) target->onHttpResult(data, length, error, message);
}

// One byte at a time keeps the head reader from swallowing body bytes; the body then comes in
// 1024-byte chunks.
int QVHttpClient::wanted() { return response().inHead() ? 1 : QVHttpResponse::kChunk; }

QVHttpResponse::Step QVHttpClient::take(const char* data, int n) {
  QVHttpResponse& r = response();
  QVHttpResponse::Step step;
  if (n <= 0) {
    step = r.peerEnded();
  } else if (r.inHead()) {
    // Only the first byte is used, matching wanted asking for one while in the head.
    step = r.headByte(data[0]);
    // The head just ended, accepted or not, so its status and length go to the target.
    if (!r.inHead()) noteStatus();
  } else {
    step = r.bodyBytes(data, n);
  }
  return step;
}

int QVHttpClient::sendRequest(int connection) {
  if (connection < 1) {
    report(nullptr, 0, QVHTTP_NO_CONNECTION);
    return QVLSTD_BAD_HANDLE;
  }
  // assemble has already reported its failure.
  if (assemble() < 0) return QVHTTP_REQUEST_TOO_LONG;
  return trySend(false);
}

// Sending once the request is built: the line slots now take the response.
static void clearLinesForResponse() {
  Shared& s = shared();
  // The request already sits in send_, so the slots can take the response.
  s.response.reset();
  s.lineCount = 0;
}

// ---- plain transport ----

QVPlainTransport::~QVPlainTransport() {
  // The silence timer and a pending lookup are stopped so neither fires for this object once it is
  // gone.
  stopSilence();
  QVLStd_cancelLookup();
  if (connection_ > 0) QVLStd_socketClose(connection_);
}

int QVPlainTransport::createSocket(int kind, int) {
  int s = QVLStd_socketCreate(2, kind);
  // A failed create marks the connection as none (-100).
  connection_ = s > 0 ? s : -100;
  return s;
}

int QVPlainTransport::connect(int connection, const char* host, int port, QVConnectCallback callback, void* user) {
  if (connection < 1 || !host) return QVLSTD_BAD_HANDLE;
  connectCallback_ = callback;
  connectUser_ = user;
  port_ = port;
  uint32_t address = 0;
  if (QVLStd_inetAddress(host, &address) == QVLSTD_OK) {
    int rc = QVLStd_socketConnect(connection, address, QVLStd_htons(static_cast<uint16_t>(port)), onConnected, this);
    return rc;
  }
  // A name: looked up off the main thread; the connect follows.
  int rc = QVLStd_lookupHost(host, onLookup, this);
  // A lookup that starts is returned as pending; the connect result follows through onLookup and
  // connectTo.
  return rc == QVLSTD_OK ? QVLSTD_PENDING_SOCKET : rc;
}

void QVPlainTransport::onLookup(uint32_t address, int result, void* user) {
  auto* self = static_cast<QVPlainTransport*>(user);
  // A lookup finishing after this client was deleted or replaced is ignored.
  if (self != QVHttpClient::current()) return;
  if (result != QVLSTD_OK) {
    if (self->connectCallback_) self->connectCallback_(result, self->connectUser_);
    return;
  }
  self->connectTo(address);
}

void QVPlainTransport::connectTo(uint32_t address) {
  int rc = QVLStd_socketConnect(connection_, address, QVLStd_htons(static_cast<uint16_t>(port_)), onConnected, this);
  // Pending means onConnected delivers the result later; any other code is delivered now.
  if (rc == QVLSTD_PENDING_SOCKET) return;
  if (connectCallback_) connectCallback_(rc, connectUser_);
}

void QVPlainTransport::onConnected(int, int result, void* user) {
  auto* self = static_cast<QVPlainTransport*>(user);
  if (self != QVHttpClient::current()) return;
  if (self->connectCallback_) self->connectCallback_(result, self->connectUser_);
}

int QVPlainTransport::trySend(bool retry) {
  int n = QVLStd_socketSend(connection_, send_, sendLength_);
  // Only the first blocked send waits for onWritable; the retry does not wait again.
  if (n == QVLSTD_PENDING_SOCKET && !retry) {
    QVLStd_socketSetSendCallback(connection_, onWritable, this);
    return QVLSTD_PENDING_SOCKET;
  }
  // Only a complete send counts; a partial one fails with -1008.
  if (n == sendLength_) {
    clearLinesForResponse();
    return startReceiving(connection_);
  }
  fail(retry && n < 0 ? QVHTTP_RESEND_FAILED : QVHTTP_SENT_SHORT);
  return QVLSTD_FAIL;
}

void QVPlainTransport::onWritable(int, int result, void* user) {
  auto* self = static_cast<QVPlainTransport*>(user);
  if (self != QVHttpClient::current()) return;
  if (result != QVLSTD_OK) {
    self->fail(QVHTTP_RESEND_FAILED);
    return;
  }
  self->trySend(true);
}

int QVPlainTransport::startReceiving(int) {
  // The wait count restarts with each exchange.
  waits_ = 0;
  receiving_ = true;
  readSome();
  return QVLSTD_OK;
}

void QVPlainTransport::readSome() {
  QVHttpResponse& r = response();
  for (;;) {
    char chunk[QVHttpResponse::kChunk];
    int n = QVLStd_socketRecv(connection_, chunk, wanted());
    if (n == QVLSTD_PENDING_SOCKET) {
      // Only waits during the head are counted, across callbacks: the 21st pending read before the
      // head is whole fails with -1018; body waits rely on the silence timer.
      if (r.inHead() && ++waits_ > kMaxWaits) {
        waits_ = 0;
        fail(QVHTTP_TOO_MANY_WAITS);
        return;
      }
      waitForData();
      return;
    }
    // Data arrived, so the silence timer is deleted; the next wait makes a new one and counts 20 s
    // afresh.
    stopSilence();
    // A failed read ends the response as the peer's end does.
    QVHttpResponse::Step step = take(chunk, n);
    if (step == QVHttpResponse::kFailed) {
      fail(r.failure());
      return;
    }
    if (step == QVHttpResponse::kComplete) {
      finish();
      return;
    }
  }
}

void QVPlainTransport::waitForData() {
  if (!silence_) silence_ = QVLStd_timerCreate(onSilence);
  if (silence_ > 0) QVLStd_timerStart(silence_, kSilenceMs, this);
  // The read callback re-enters readSome when data comes.
  QVLStd_socketSetReadCallback(connection_, onReadable, this);
}

void QVPlainTransport::onReadable(int, int result, void* user) {
  auto* self = static_cast<QVPlainTransport*>(user);
  if (self != QVHttpClient::current()) return;
  if (result != QVLSTD_OK) {
    self->stopSilence();
    self->fail(QVHTTP_NO_RESPONSE);
    return;
  }
  self->readSome();
}

void QVPlainTransport::onSilence(int, void* user) {
  auto* self = static_cast<QVPlainTransport*>(user);
  if (self != QVHttpClient::current()) return;
  self->stopSilence();
  // 20 s without data since the last wait fail the exchange with -1027.
  self->fail(QVHTTP_SILENT);
}

void QVPlainTransport::stopSilence() {
  if (silence_ > 0) QVLStd_timerDelete(silence_);
  silence_ = 0;
}

void QVPlainTransport::fail(int code) {
  // The socket closes before the report because the target may delete this client inside it.
  close(connection_);
  report(nullptr, 0, code);
}

void QVPlainTransport::finish() {
  close(connection_);
  QVHttpResponse& r = response();
  // The body may be shorter than expected() when the peer ended early; the target's
  // lastExpectedLength lets it judge.
  report(r.body(), r.received(), 0);
}

int QVPlainTransport::close(int connection) {
  stopSilence();
  int rc = connection > 0 ? QVLStd_socketClose(connection) : QVLSTD_OK;
  // Marking the connection gone keeps the destructor from closing it again.
  connection_ = -100;
  receiving_ = false;
  return rc;
}

// ---- secure transport ----

QVSecureTransport::~QVSecureTransport() {
  // Nothing is delivered for a client that goes: its close starts no delivery and a started one is deleted.
  pending_ = false;
  if (connection_ > 0) QVLStd_secureSocketClose(connection_);
  // A delivery still waiting on its timer is deleted so it never reaches the report.
  if (delivery_ > 0) QVLStd_timerDelete(delivery_);
}

int QVSecureTransport::createSocket(int kind, int) {
  // onSocketEvent gets every event of this socket and finds its client through current().
  int s = QVLStd_secureSocketCreate(2, kind, onSocketEvent);
  connection_ = s > 0 ? s : -100;
  return s;
}

int QVSecureTransport::connect(int connection, const char* host, int port, QVConnectCallback callback, void* user) {
  connectCallback_ = callback;
  connectUser_ = user;
  // When pending, the result arrives later as event 0 in onSocketEvent.
  return QVLStd_secureSocketConnect(connection, host, port, this);
}

int QVSecureTransport::trySend(bool retry) {
  int n = QVLStd_secureSocketSend(connection_, send_, sendLength_);
  // A blocked first send returns pending and waits for event 1, which retries.
  if (n == QVLSTD_PENDING && !retry) return QVLSTD_PENDING;
  if (n == sendLength_) {
    clearLinesForResponse();
    return startReceiving(connection_);
  }
  finishWith(retry && n < 0 ? QVHTTP_RESEND_FAILED : QVHTTP_SENT_SHORT);
  return QVLSTD_FAIL;
}

int QVSecureTransport::startReceiving(int) {
  readSome();
  return QVLSTD_OK;
}

void QVSecureTransport::readSome() {
  QVHttpResponse& r = response();
  for (;;) {
    char chunk[QVHttpResponse::kChunk];
    int n = QVLStd_secureSocketRecv(connection_, chunk, wanted());
    if (n == QVLSTD_PENDING) return;  // event 2 follows
    QVHttpResponse::Step step = take(chunk, n);
    // What was found wrong with a response once its head was read is one failure here.
    if (step == QVHttpResponse::kFailed) {
      // Only a peer end before the head keeps -1010; a bad head, a status other than 200 or an
      // oversized body all become -1025.
      finishWith(r.failure() == QVHTTP_NO_RESPONSE && r.inHead() ? QVHTTP_NO_RESPONSE : QVHTTP_SECURE_FAILED);
      return;
    }
    if (step == QVHttpResponse::kComplete) {
      finishWith(0);
      return;
    }
  }
}

void QVSecureTransport::onSocketEvent(int event, int, int result, void*) {
  // The user pointer is unused; when the current client is a plain transport or none, the cast
  // gives null and the event is dropped.
  auto* self = dynamic_cast<QVSecureTransport*>(QVHttpClient::current());
  if (!self) return;
  switch (event) {
    case 0:
      if (self->connectCallback_) self->connectCallback_(result, self->connectUser_);
      break;
    case 1:
      // A successful wait retries the send, which fails rather than waiting a second time.
      if (result != QVLSTD_OK) self->finishWith(QVHTTP_RESEND_FAILED);
      else self->trySend(true);
      break;
    case 2: {
      // Whether the head was whole picks between the header and body failure codes.
      bool head = self->response().inHead();
      if (result == QVLSTD_OK) self->readSome();
      else if (result == QVLSTD_UNREACHABLE) self->finishWith(head ? QVHTTP_HEADER_TIMEOUT : QVHTTP_BODY_TIMEOUT);
      else self->finishWith(head ? QVHTTP_HEADER_FAILED : QVHTTP_BODY_FAILED);
      break;
    }
    case 3:
      // connection_ is cleared here, not in close.
      self->connection_ = -100;
      // Only a finished exchange starts the 200 ms delivery timer, and only once.
      if (self->pending_ && self->delivery_ <= 0) {
        self->delivery_ = QVLStd_timerCreate(onDelivery);
        if (self->delivery_ > 0) QVLStd_timerStart(self->delivery_, kDeliveryMs, self);
      }
      break;
    default:
      break;
  }
}

void QVSecureTransport::finishWith(int code) {
  // The outcome is stored, not reported; onDelivery sends it after the close's event 3.
  pending_ = true;
  pendingCode_ = code;
  close(connection_);
}

void QVSecureTransport::onDelivery(int id, void* user) {
  auto* self = static_cast<QVSecureTransport*>(user);
  // The timer is deleted first, even for a stale client, since each delivery uses it once.
  QVLStd_timerDelete(id);
  // An id that no longer matches belongs to an earlier delivery and is ignored.
  if (self != QVHttpClient::current() || self->delivery_ != id) return;
  self->delivery_ = 0;
  self->pending_ = false;
  QVHttpResponse& r = self->response();
  if (self->pendingCode_ == 0) self->report(r.body(), r.received(), 0);
  else self->report(nullptr, 0, self->pendingCode_);
}

int QVSecureTransport::close(int connection) {
  // connection_ is left as it is; event 3 clears it.
  if (connection <= 0) return QVLSTD_OK;
  return QVLStd_secureSocketClose(connection);
}
