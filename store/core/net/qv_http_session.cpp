/*
 * Runs one HTTP exchange at a time for the store through a singleton that keeps the request state
 * between asynchronous callbacks. A request picks its URL from the server mode and the endpoint
 * kind, and `begin` makes a new plain or secure client for it. `bringUp` then opens the data
 * network, `onNetwork` opens the socket, the connect callback calls `send` with the headers, and
 * `report` passes any failure to the result target. One timer slot covers each waiting step and
 * each new timer replaces the last one. The static callbacks ignore calls for a destroyed session
 * and for a closed client.
 */
#include "qv_http_session.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "qv_messages.h"
#include "qv_records.h"
#include "qvlstd.h"
#include "qvlstd_settings.h"
#include "qvutil.h"

namespace {

// Session timer ids.
constexpr int kTimerNetwork = 1, kTimerSocket = 2, kTimerFirstSend = 3, kTimerRetry = 4, kTimerWifi = 5;

const char kModeFile[] = "info/ServerMode.dat";
const char kModeTemporary[] = "info/ServerMode.dat.new";
const char kFreePortFile[] = "info/freePort.dat";
const char* const kModeTexts[] = {"SERVER_MODE_DEVELOP", "SERVER_MODE_STAGING", "SERVER_MODE_COMMERCE"};

// An endpoint's settings and defaults in one server mode. The settings are
// named as the downloader names its own: the mode's prefix, the kind, then
// "Host", "Port" or "SecurePort".
struct Defaults {
  const char* host;
  int port, securePort;
};
const char* const kKindNames[QVHttpSession::kEndpoints] = {"Store", "Alternate", "Payment", "Descriptor",
                                                           "Provisioning"};
const char* const kPaths[QVHttpSession::kEndpoints] = {"/shop_client/scproxy.zel", "/shop_smile/scproxy.zel",
                                                       "/userpoc/purchase/mrxPayShop.zel", "/INTF/buy.jsp",
                                                       "/INTF/provision.jsp"};
const char* const kModePrefix[3] = {"Develop", "Staging", ""};
// [mode - 1][kind]
const Defaults kDefaults[3][QVHttpSession::kEndpoints] = {
    {{"devshop.kivo.mrx", 9020, 446}, {"devshop.kivo.mrx", 9020, 446}, {"devshop.kivo.mrx", 80, 443},
     {"devbuy.kivo.mrx", 7004, 9104}, {"devbuy.kivo.mrx", 7004, 9104}},
    {{"stshop.kivo.mrx", 8201, 446}, {"stshop.kivo.mrx", 8201, 446}, {"stpay.kivo.mrx", 80, 443},
     {"stbuy.kivo.mrx", 7004, 9104}, {"stbuy.kivo.mrx", 7004, 9104}},
    {{"shop.kivo.mrx", 8204, 444}, {"shop.kivo.mrx", 8204, 444}, {"pay.kivo.mrx", 80, 443},
     {"buy.kivo.mrx", 7004, 9104}, {"buy.kivo.mrx", 7004, 9104}},
};
const int kFreePorts[3] = {8201, 8201, 8301};

// Any value other than development or staging maps to the commercial row, index 2.
int modeIndex(int mode) { return mode == QVHttpSession::kDevelop ? 0 : mode == QVHttpSession::kStaging ? 1 : 2; }

// Accepts only letters, digits, dots and hyphens, and rejects an empty string, so a setting cannot
// add a scheme, a port or a path to the URL.
bool isHostText(const char* text) {
  if (!*text) return false;
  for (const char* c = text; *c; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.' || *c == '-'))
      return false;
  return true;
}

// Reads a port setting of one to five decimal digits in the range 1 to 65535. For example "080"
// gives 80, while "70000", "-1", "8a" or a missing setting give `fallback`.
int portSetting(const char* name, int fallback) {
  char text[16];
  if (!QVLStd_readStoreSetting(name, text, sizeof text) || !*text || std::strlen(text) > 5) return fallback;
  int port = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9') return fallback;
    port = port * 10 + (*c - '0');
  }
  return port >= 1 && port <= 65535 ? port : fallback;
}

// The value of a query parameter, percent-encoded; false for a value that
// must not go into a URL (a line break, a blank or another control character) or does not fit.
bool appendQuery(char* url, size_t size, const char* name, const char* value) {
  // The name is copied as it is and only the value is encoded. A null value counts as empty, which
  // is how the flag parameters below append only their name.
  std::string out = name;
  for (const char* c = value ? value : ""; *c; ++c) {
    unsigned char b = static_cast<unsigned char>(*c);
    if (b <= 0x20 || b == 0x7F) return false;
    bool plain = (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
                 b == '_' || b == '~';
    if (plain) {
      out += static_cast<char>(b);
    } else {
      char hex[4];
      // Any other byte becomes %XX in upper-case hex, so "a/b" becomes "a%2Fb" and a byte above
      // 0x7F such as 0xE9 becomes "%E9".
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    }
  }
  // On a false return `url` is left as it was, because the text is only appended once it is known
  // to fit with its terminator.
  size_t used = std::strlen(url);
  if (used + out.size() >= size) return false;
  std::memcpy(url + used, out.c_str(), out.size() + 1);
  return true;
}

QVHttpSession* g_session = nullptr;

}  // namespace

QVHttpSession* QVHttpSession::getInstance() {
  if (!g_session) g_session = new QVHttpSession();
  return g_session;
}

void QVHttpSession::destroyInstance() {
  delete g_session;
  g_session = nullptr;
}

// Starts in commercial mode unless the mode file holds exactly one of the mode texts.
// `setServerMode` pads the file with zeros, and `strcmp` stops at the first one.
QVHttpSession::QVHttpSession() : TTimer(false) {
  setRunnable(this);
  int f = QVLStd_fopen(kModeFile, QVLSTD_READ, QVLSTD_AREA_HOME);
  if (f >= 0) {
    char text[128] = {};
    int n = QVLStd_fread(f, text, sizeof text - 1);
    QVLStd_fclose(f);
    if (n > 0) {
      for (int mode = kDevelop; mode <= kCommercial; ++mode)
        if (std::strcmp(text, kModeTexts[mode - 1]) == 0) m_mode = mode;
    }
  }
}

QVHttpSession::~QVHttpSession() {
  // The timer is stopped before the client closes, so no timer callback reaches a half-destroyed
  // session.
  resetTimer();
  closeClient();
}

bool QVHttpSession::onWifi() const { return QVLStd_getNetworkKind() == QVLSTD_NET_WIFI; }

// Builds the URL into the shared `m_endpoint` buffer, which the next call overwrites. In
// commercial mode the prefix is empty, so the settings read are "StoreHost" and "StorePort". In
// staging they are "StagingStoreHost" and "StagingStoreSecurePort". A missing or invalid setting
// falls back to the table default.
const char* QVHttpSession::endpointUrl(Endpoint kind, bool secure) {
  int mode = m_mode;
  // In development mode the secure payment endpoint is the staging one.
  if (mode == kDevelop && kind == kPayment && secure) mode = kStaging;
  int m = modeIndex(mode);
  const Defaults& d = kDefaults[m][kind];
  char name[64];
  std::snprintf(name, sizeof name, "%s%sHost", kModePrefix[m], kKindNames[kind]);
  char host[kHostMax + 1];
  if (!QVLStd_readStoreSetting(name, host, sizeof host) || !isHostText(host)) std::snprintf(host, sizeof host, "%s", d.host);
  std::snprintf(name, sizeof name, "%s%s%s", kModePrefix[m], kKindNames[kind], secure ? "SecurePort" : "Port");
  int port = portSetting(name, secure ? d.securePort : d.port);
  std::snprintf(m_endpoint, sizeof m_endpoint, "%s://%s:%d%s", secure ? "https" : "http", host, port, kPaths[kind]);
  return m_endpoint;
}

void QVHttpSession::closeClient() {
  if (!m_client) return;
  // `m_client` is cleared before `close`, so a callback fired from inside the close sees no client
  // and returns.
  QVHttpClient* client = m_client;
  m_client = nullptr;
  client->close(m_connection);
  delete client;
  // -100 marks the session as having no socket. `isBusy` only counts a connection above zero.
  m_connection = -100;
  m_waitingFirstSend = false;
}

void QVHttpSession::begin(bool secure, QVHttpResultTarget* target, QVMessage* message) {
  // Each request gets a new client of the transport it needs, after any earlier exchange has been
  // closed without a report.
  closeClient();
  if (secure) m_client = new QVSecureTransport;
  else m_client = new QVPlainTransport;
  m_target = target;
  m_message = message;
  m_client->setResultTarget(target, message);
  m_bodyLength = 0;
}

void QVHttpSession::setTarget(const char* url) {
  // `m_url` keeps the whole URL for a GET line. The host and port are split out for the connect
  // call and the Host header, and a URL without a port uses 80.
  QVLStd_copyText(m_url, sizeof m_url, url);
  const char* host = QVUtil::getUrlHost(m_url);
  QVLStd_copyText(m_host, sizeof m_host, host ? host : "");
  int port = QVUtil::getUrlPort(m_url);
  m_port = port > 0 ? port : 80;
}

void QVHttpSession::post(bool secure, const unsigned char* data, int length, QVHttpResultTarget* target,
                         QVMessage* message) {
  begin(secure, target, message);
  Endpoint kind = kStore;
  // A message on the alternate path uses the alternate endpoint, unless it is a payment message
  // asking for the payment path. Every other message goes to the store endpoint.
  if (message && message->useAlternatePath()) {
    auto* payment = message->kind == qvproto::kPayment ? dynamic_cast<QVPaymentMessage*>(message) : nullptr;
    kind = payment && payment->usePaymentPath() ? kPayment : kAlternate;
  }
  setTarget(endpointUrl(kind, secure));
  // Only on the plain channel, the free port replaces `m_port`, which the connect call and the
  // Host header use. `m_url` keeps the endpoint's port, and the chosen port is also written to a
  // file.
  if (!secure && message && message->useFreePort()) {
    char name[32];
    int m = modeIndex(m_mode);
    std::snprintf(name, sizeof name, "%sFreePort", kModePrefix[m]);
    m_port = portSetting(name, kFreePorts[m]);
    QVUtil::writeNumberFile(kFreePortFile, m_port);
  }
  m_method = "POST";
  if (data && length > 0) {
    // The body is copied because the caller's buffer may be gone before the deferred send.
    // Anything past `kBodyMax` is dropped, so a 1500-byte body sends 1024 bytes.
    m_bodyLength = length > kBodyMax ? kBodyMax : length;
    std::memcpy(m_body, data, static_cast<size_t>(m_bodyLength));
  }
  bringUp(QVSESSION_REFUSED);
}

void QVHttpSession::postPlain(const unsigned char* data, int length, QVHttpResultTarget* target, QVMessage* message) {
  post(false, data, length, target, message);
}

void QVHttpSession::postSecure(const unsigned char* data, int length, QVHttpResultTarget* target,
                               QVMessage* message) {
  post(true, data, length, target, message);
}

void QVHttpSession::fetchImage(const char* url, QVHttpResultTarget* target, QVMessage* message) {
  begin(false, target, message);
  setTarget(url ? url : "");
  m_method = "GET";
  bringUp(QVSESSION_REFUSED);
}

int QVHttpSession::requestText(const char* query, Endpoint kind, QVHttpResultTarget* target, QVMessage* message,
                               const char* file) {
  // Another carrier or Wi-Fi selects the secure channel for these GETs, as
  // `QVRequestManager::send` does for POSTs.
  bool secure = QVUtil::isOtherCarrier() || onWifi();
  // In development mode the secure form goes to the development server's plain URL.
  if (secure && m_mode == kDevelop) secure = false;
  char url[kUrlMax + 1];
  std::snprintf(url, sizeof url, "%s", endpointUrl(kind, secure));
  // A query that does not fit returns 0 before anything is written or any client is made.
  if (std::strlen(url) + std::strlen(query) >= sizeof url) return 0;
  std::strcat(url, query);
  // The full request URL is written to `file` before the exchange starts.
  QVUtil::writeTextFile(file, url);
  begin(secure, target, message);
  setTarget(url);
  m_method = "GET";
  bringUp(QVSESSION_REFUSED);
  return 1;
}

int QVHttpSession::requestPurchaseDescriptor(const QVProductInfo* product, QVHttpResultTarget* target,
                                             const char* text) {
  if (!product) return 0;
  bool other = QVUtil::isOtherCarrier();
  char query[kUrlMax + 1] = {};
  // An empty or null `text` falls back to the utility's order id.
  const char* order = text && *text ? text : QVUtil::getOrderId();
  int type = product->m_contentType;
  // The appends stop at the first value that cannot go into a URL, and the zeroed `query` keeps
  // `strlen` valid for the first append. Content types 3 and 5 send TYPE=M and all others send
  // TYPE=D. UA is added only for another carrier.
  bool ok = appendQuery(query, sizeof query, "?P=", product->getId()) &&
            appendQuery(query, sizeof query, other ? "&ID=OTHERS" : "&ID=SHOPCL", "") &&
            appendQuery(query, sizeof query, "&RM=", QVUtil::getPhoneNumber()) &&
            appendQuery(query, sizeof query, "&B=", order) &&
            appendQuery(query, sizeof query, type == 3 || type == 5 ? "&TYPE=M" : "&TYPE=D", "") &&
            appendQuery(query, sizeof query, "&RT=D&PLT=WM", "") &&
            (!other || appendQuery(query, sizeof query, "&UA=", QVUtil::getModelCode()));
  if (!ok) return 0;
  return requestText(query, kDescriptor, target, nullptr, "info/REQUEST_DDURL.dat");
}

int QVHttpSession::requestProvisioning(const char* text, QVHttpResultTarget* target, QVMessage* message) {
  char query[kUrlMax + 1] = {};
  bool ok = appendQuery(query, sizeof query, "?P=", text) &&
            appendQuery(query, sizeof query, "&RM=", QVUtil::getPhoneNumber()) &&
            (!QVUtil::isOtherCarrier() || appendQuery(query, sizeof query, "&UA=", QVUtil::getModelCode()));
  if (!ok) return 0;
  return requestText(query, kProvisioning, target, message, "info/REQUEST_PROVISIONING.dat");
}

void QVHttpSession::startTimer(int ms, int id) {
  resetTimer();
  // The timer id travels as the timer's parameter pointer, and `onTimer` reads it back.
  setTimer(ms, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
}

void QVHttpSession::stopTimer() { resetTimer(); }

void QVHttpSession::bringUp(int code) {
  // `m_timedOut` is cleared so that the network callback for this attempt is not dropped.
  m_timedOut = false;
  startTimer(kConnectMs, kTimerNetwork);
  int rc = QVLStd_connectNetwork(onNetwork, this);
  // A negative return off Wi-Fi reports `code` at once. On Wi-Fi, a 500 ms timer reports the Wi-Fi
  // failure from `onTimer` instead.
  if (rc >= 0) return;
  if (onWifi()) {
    startTimer(kWifiRetryMs, kTimerWifi);
  } else {
    resetTimer();
    report(code);
  }
}

void QVHttpSession::onNetwork(int result, void* user) {
  auto* self = static_cast<QVHttpSession*>(user);
  // Callbacks for a destroyed or replaced session, a closed client or an attempt that already
  // timed out are ignored.
  if (self != g_session || !self->m_client || self->m_timedOut) return;
  self->resetTimer();
  if (result == QVLSTD_OK || result == QVLSTD_CONNECTED) {
    self->connectSocket();
  } else if (result == QVLSTD_NET_DOWN) {
    // A network reported as down is still tried over the socket off Wi-Fi. On Wi-Fi it is reported
    // as a Wi-Fi failure.
    if (self->onWifi()) self->report(QVSESSION_WIFI_FAILED);
    else self->connectSocket();
  } else {
    self->report(QVSESSION_NETWORK_FAILED);
  }
}

void QVHttpSession::connectSocket() {
  m_connection = m_client->createSocket(1, 0);
  if (m_connection <= 0) {
    m_connection = -100;
    report(QVSESSION_CONNECT_REFUSED);
    return;
  }
  m_timedOut = false;
  startTimer(kConnectMs, kTimerSocket);
  // Only the first connection in the session object's life goes through `onFirstConnect`, which
  // holds the send. Every later connection sends as soon as the connect callback arrives.
  QVConnectCallback callback = m_connectedOnce ? onSendReady : onFirstConnect;
  m_connectedOnce = true;
  int rc = m_client->connect(m_connection, m_host, m_port, callback, this);
  // An immediate success sends at once, a pending result waits for the callback under the socket
  // timer, and any other result is refused.
  if (rc == QVLSTD_OK) send(0);
  else if (rc != QVLSTD_PENDING_SOCKET && rc != QVLSTD_PENDING) report(QVSESSION_CONNECT_REFUSED);
}

void QVHttpSession::onFirstConnect(int error, void* user) {
  auto* self = static_cast<QVHttpSession*>(user);
  if (self != g_session || !self->m_client) return;
  self->resetTimer();
  if (error != 0) {
    // `send` turns a non-zero error into `QVSESSION_CONNECT_FAILED`.
    self->send(error);
    return;
  }
  // The first request of the run waits two seconds after its connection.
  self->m_waitingFirstSend = true;
  // `onTimer` handles this timer through `sendPending` and does not set `m_timedOut`.
  self->startTimer(kFirstSendMs, kTimerFirstSend);
}

void QVHttpSession::sendPending() {
  // Does nothing unless a first send is being held, so a second call or a call after `closeClient`
  // sends nothing.
  if (!m_waitingFirstSend) return;
  m_waitingFirstSend = false;
  send(0);
}

void QVHttpSession::onSendReady(int error, void* user) {
  auto* self = static_cast<QVHttpSession*>(user);
  if (self != g_session) return;
  self->send(error);
}

void QVHttpSession::send(int error) {
  if (!m_client) return;
  resetTimer();
  // A connect callback that arrives after its timer fired reports `QVSESSION_LATE` instead of
  // sending.
  if (m_timedOut) {
    report(QVSESSION_LATE);
    return;
  }
  if (error != 0) {
    report(QVSESSION_CONNECT_FAILED);
    return;
  }
  char path[kUrlMax + 1] = {};
  // A GET sends the whole URL. A POST sends only its path, or "/" when the URL has none.
  if (!QVUtil::getUrlPath(m_url, path, sizeof path) || !path[0]) std::strcpy(path, "/");
  QVHttpClient* client = m_client;
  int c = m_connection;
  client->setUrl(std::strcmp(m_method, "GET") == 0 ? m_url : path);
  // If the request cannot be opened, nothing is reported from here.
  if (client->openRequest(c, m_method, m_body, m_bodyLength) != 0) return;
  char value[160];
  std::snprintf(value, sizeof value, "%s:%d", m_host, m_port);
  client->addHeader(c, "Host", value);
  // A GET sends a Content-length of 0, because `begin` reset the body length and only `post` sets
  // it.
  std::snprintf(value, sizeof value, "%d", m_bodyLength);
  client->addHeader(c, "Content-length", value);
  client->addHeader(c, "Accept-Language", "euc-kr");
  client->addHeader(c, "User-Agent", "");
  client->addHeader(c, "Content-Type", "application/octet-stream");
  char session[128];
  QVLStd_getSessionValue(session, sizeof session);
  std::snprintf(value, sizeof value, "ZELSESSIONID=%s", session);
  client->addHeader(c, "Cookie", value);
  client->addHeader(c, "Connection", "Keep-Alive");
  // `setBody` is called before the wipe below, so the client already holds its own copy of the
  // body.
  client->setBody(c, m_body, m_bodyLength);
  // The session's copy of the body (identity or card data) goes now; the client wipes its own.
  std::memset(m_body, 0, sizeof m_body);
  std::memset(value, 0, sizeof value);
  std::memset(session, 0, sizeof session);
  client->sendRequest(c);
}

void QVHttpSession::report(int code) {
  QVHttpResultTarget* target = m_target;
  QVMessage* message = m_message;
  // The target and message are read before the body is wiped. The target then gets no data, a zero
  // length and the failure code.
  std::memset(m_body, 0, sizeof m_body);
  m_bodyLength = 0;
  if (target) target->onHttpResult(nullptr, 0, code, message);
}

void QVHttpSession::onTimer(void* parameter) {
  int id = static_cast<int>(reinterpret_cast<intptr_t>(parameter));
  // The first-send timer is the only timer that is not a timeout.
  if (id == kTimerFirstSend) {
    sendPending();
    return;
  }
  // Once set, a late network callback is dropped and a late connect callback is reported as late.
  m_timedOut = true;
  switch (id) {
    case kTimerNetwork:
      // The network timeout also drops the data connection before reporting.
      disconnectNetwork();
      if (m_client) report(QVSESSION_NETWORK_TIMEOUT);
      break;
    case kTimerSocket:
      if (m_client) report(onWifi() ? QVSESSION_WIFI_FAILED : QVSESSION_CELLULAR_TIMEOUT);
      else cancel();
      break;
    case kTimerRetry:
      bringUp(QVSESSION_REFUSED);
      break;
    case kTimerWifi:
      if (m_client) report(QVSESSION_WIFI_FAILED);
      else cancel();
      break;
    default:
      break;
  }
}

void QVHttpSession::cancel() {
  // Also stops a cached image waiting in the delivery owner. A cancel reports nothing to the
  // result target.
  if (m_deliveryOwner) m_deliveryOwner->stopDelivery();
  resetTimer();
  closeClient();
}

bool QVHttpSession::isBusy() const { return m_client && m_connection > 0; }

// The file is written whole beside its place and then put there, so that a start never reads half a mode.
void QVHttpSession::setServerMode(int mode) {
  // Any value other than development or staging is kept as commercial. An explicit commercial mode
  // removes the file, so the next start falls back to the default. Any other unknown value writes
  // the commercial text.
  m_mode = mode == kDevelop || mode == kStaging ? mode : kCommercial;
  if (m_mode == kCommercial && mode == kCommercial) {
    QVLStd_remove(kModeFile, QVLSTD_AREA_HOME);
    return;
  }
  char text[32] = {};
  std::snprintf(text, sizeof text, "%s", kModeTexts[modeIndex(mode == kDevelop || mode == kStaging ? mode : 3)]);
  QVLStd_remove(kModeTemporary, QVLSTD_AREA_HOME);
  int f = QVLStd_fopen(kModeTemporary, QVLSTD_WRITE, QVLSTD_AREA_HOME);
  if (f < 0) return;
  // All 32 bytes are written, including the zero padding after the text.
  const bool whole = QVLStd_fwrite(f, text, sizeof text) == static_cast<int>(sizeof text);
  const bool closed = QVLStd_fclose(f) == QVLSTD_OK;
  if (!whole || !closed) {
    QVLStd_remove(kModeTemporary, QVLSTD_AREA_HOME);
    return;
  }
  // The old file is removed before the rename, and a failed rename leaves no file at all, which
  // reads as commercial at the next start.
  QVLStd_remove(kModeFile, QVLSTD_AREA_HOME);
  if (QVLStd_rename(kModeTemporary, kModeFile, QVLSTD_AREA_HOME) != QVLSTD_OK)
    QVLStd_remove(kModeTemporary, QVLSTD_AREA_HOME);
}

void QVHttpSession::disconnectNetwork() { QVLStd_disconnectNetwork(); }
