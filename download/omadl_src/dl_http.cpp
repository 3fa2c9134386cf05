// The HTTP client: request text and start, data connection, host lookup,
// connect, send in chunks, receive with its header and body phases, and the
// header parse. Every wait ends in a callback or a posted step; callbacks and
// timers name their connection by id, so one that outlived its connection
// finds nothing and does nothing.
#include "dl_http.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "dl_net.h"
#include "dl_port.h"
#include "dl_session.h"
#include "dl_trace.h"
#include "dl_trace_families.h"
#include "varn_network.h"
#include "varn_timer.h"

#define DL_SOURCE ".\\Src\\dl_http"

namespace {

bool findById(intptr_t connectionId, OMAdl_Session** session, OMAdl_Connection** connection) {
  for (DLNode* n = DLlist_Head(DL_Lib().sessions); n; n = n->next) {
    OMAdl_Session* s = static_cast<OMAdl_Session*>(n->data);
    if (OMAdl_Connection* c = DL_FindConnection(s, static_cast<int>(connectionId))) {
      *session = s;
      *connection = c;
      return true;
    }
  }
  return false;
}

int stateByKind(int kind, bool receiving) {
  switch (kind) {
    case DL_TYPE_DD:
      return receiving ? eDL_STAT_DD_RESPONSE : eDL_STAT_DD_REQUEST;
    case DL_TYPE_INSDD:
      return receiving ? eDL_STAT_INSDD_RESPONSE : eDL_STAT_INSDD_REQUEST;
    case DL_TYPE_MO:
      return receiving ? eDL_STAT_MO_RESPONSE : eDL_STAT_MO_REQUEST;
    case DL_TYPE_ICON:
      return eDL_STAT_ICON;
    case DL_TYPE_REPORT:
      return eDL_STAT_SUCCESS_SR;
    default:
      return eDL_STAT_PLAIN;
  }
}

bool okStatus(int status) { return status == 200 || status == 206; }
// Icons and the status report end in their own handler whatever their status.
bool endsWithAnyStatus(int kind) { return kind == DL_TYPE_ICON || kind == DL_TYPE_REPORT; }

void receive(OMAdl_Session* s, OMAdl_Connection* c, int status);

void onConnectionTimeout(THandle, intptr_t id) {
  OMAdl_Session* s;
  OMAdl_Connection* c;
  if (!findById(id, &s, &c)) return;
  DL_CancelTimer(&c->timer);
  DL_FamilyTrace(DLT_HTTP, "HttpTimer():connection %ld made no progress\n", static_cast<long>(id));
  DL_Fail(s, OMADL_E_TIMEOUT, c);
}

void restartTimer(OMAdl_Connection* c) {
  DL_CancelTimer(&c->timer);
  c->timer = TTM_SetTimer(kDLConnectionMs, 1, onConnectionTimeout, c->id);
}

void onReadDelay(THandle, intptr_t id) {
  DL_StopReadTimer();
  OMAdl_Session* s;
  OMAdl_Connection* c;
  if (!findById(id, &s, &c)) return;
  restartTimer(c);
  receive(s, c, 1);
}

// The next read: after a successful read it is a posted step of its own, which
// comes after whatever the program has queued meanwhile (a 1 ms timer would
// wait for the platform's timer tick, and a media object takes hundreds of
// reads); after reads that would block it waits `ms`. Stopping the read
// timer cancels either.
void startReadDelay(OMAdl_Connection* c, int ms) {
  DL_StopReadTimer();
  c->wouldBlock = 0;
  c->actionState = DL_ACT_RECEIVING;
  if (ms <= 1) {
    DL_Lib().readPosted = c->id;
    DL_Post(c->sessionId, TM_EVENT_READ, c->id, 0);
    return;
  }
  DL_Lib().readTimer = TTM_SetTimer(static_cast<uint64_t>(ms), 1, onReadDelay, c->id);
}

// ---- request ----

const char* methodWord(int method) {
  static const char* const kWords[] = {"GET", "HEAD", "GET", "POST", "PUT", "DELETE"};
  return method >= DL_HEAD && method <= DL_DELETE ? kWords[method] : "GET";
}

// The request text into out (kDLRequestBlock bytes); its length, or -1 when it does not fit.
int requestText(OMAdl_Session* s, OMAdl_Request* r, char* out) {
  int n = std::snprintf(out, kDLRequestBlock, "%s %s HTTP/1.1\r\n", methodWord(r->method), r->path);
  if (n < 0 || n >= kDLRequestBlock) return -1;
  for (DLNode* node = DLlist_Head(r->headers); node; node = node->next) {
    DLHeader* h = static_cast<DLHeader*>(node->data);
    if ((s->connectType & OMADL_CONNECT_WIFI) && DLstr_SameIgnoreCase(h->name, "User-Agent") &&
        std::strlen(h->value) >= 4)
      h->value[3] = 'D';
    int m = std::snprintf(out + n, static_cast<size_t>(kDLRequestBlock - n), "%s: %s\r\n", h->name, h->value);
    if (m < 0 || m >= kDLRequestBlock - n) return -1;
    n += m;
  }
  if (n + 2 >= kDLRequestBlock) return -1;
  std::memcpy(out + n, "\r\n", 3);
  return n + 2;
}

void onNetwork(int kind, int result, intptr_t id);

bool requestStart(OMAdl_Session* s, OMAdl_Connection* c) {
  OMAdl_Request* r = c->request;
  if (!r) return false;
  if (!c->requestStream || DLstream_Total(c->requestStream) - DLstream_Taken(c->requestStream) <= 0) {
    DLstream_Free(&c->requestStream);
    c->requestStream = DLlist_Create();
    char* text = static_cast<char*>(DLport_Calloc(kDLRequestBlock, 1));
    if (!text || !c->requestStream) {
      DLport_Free(text);
      return false;
    }
    int n = requestText(s, r, text);
    bool ok = n > 0 && DLstream_AddChunk(c->requestStream, text, n, true, true) == 1;
    DLport_Free(text);
    if (n < 0) DL_FamilyTrace(DLT_HTTPREQSET, "HttpRequestStart():request text over %d bytes\n", kDLRequestBlock);
    // The body belongs to the request; the stream only refers to it.
    if (ok && r->body && r->bodyLength > 0)
      ok = DLstream_AddChunk(c->requestStream, r->body, r->bodyLength, false, false) == 1;
    if (!ok) return false;
  }
  restartTimer(c);
  int rc;
  if (!(s->connectType & OMADL_CONNECT_3G)) {
    rc = DLnet_ConnectNetwork("PROFILE_WIFI", onNetwork, c->id);
  } else if (DL_Lib().networkId != 0) {
    rc = -10;
  } else {
    rc = DLnet_ConnectNetwork("PROFILE_KR_MRX", onNetwork, c->id);
  }
  if (rc == VARN_ERR_PENDING || rc == 1) return true;
  if (rc == -10) {
    onNetwork(DL_Lib().networkId, -10, c->id);
    return true;
  }
  return false;
}

// ---- data connection, lookup, connect ----

OMAdl_Session* newestSession() { return static_cast<OMAdl_Session*>(DLlist_TailData(DL_Lib().sessions)); }

void onNetwork(int kind, int result, intptr_t id) {
  OMAdl_Session* newest = newestSession();
  if (!newest || DL_GetState(newest) == eDL_STAT_CLOSED) return;
  if (result == VARN_ERR_CONNECTION_LOST) {
    // The data connection went: whatever runs now fails with it.
    OMAdl_Connection* c = DL_NewestConnection(newest);
    if (newest->connectType & OMADL_CONNECT_WIFI) {
      if (!newest->moComplete) DL_Fail(newest, OMADL_E_WIFI_DROPPED, c);
    } else {
      DL_Fail(newest, OMADL_E_CELL_DROPPED, c);
    }
    return;
  }
  OMAdl_Session* s;
  OMAdl_Connection* c;
  if (!findById(id, &s, &c)) return;
  if (result != 1 && result != -10) {
    DL_Fail(s, OMADL_E_NETWORK, c);
    return;
  }
  if (!s->callbacks) {
    DL_Fail(s, OMADL_E_MEMORY, c);
    return;
  }
  DL_CancelTimer(&c->timer);
  DL_Lib().networkId = kind;
  DL_Post(DL_SessionId(s), TM_EVENT_DNS, c->id, 0);
}

bool isIPv4Literal(const char* host) {
  int parts = 0;
  const char* p = host;
  for (;;) {
    if (*p < '0' || *p > '9') return false;
    int value = 0, digits = 0;
    while (*p >= '0' && *p <= '9') {
      value = value * 10 + (*p++ - '0');
      if (++digits > 3 || value > 255) return false;
    }
    ++parts;
    if (*p == 0) return parts == 4;
    if (*p++ != '.' || parts == 4) return false;
  }
}

void hostAddress(OMAdl_Session* s, OMAdl_Connection* c, uint32_t address) {
  if (address == 0 || address == 0xFFFFFFFFu) {
    DL_Fail(s, OMADL_E_NO_ADDRESS, c);
    return;
  }
  DL_CancelTimer(&c->timer);
  c->address = address;
  // The scheme decides the transport, whatever the connect type.
  intptr_t socket = DLnet_SocketCreate(c->request->secure);
  if (socket <= 0) {
    DL_Fail(s, OMADL_E_NO_ADDRESS, c);
    return;
  }
  c->socket = socket;
  c->secureSocket = c->request->secure;
  DL_Post(DL_SessionId(s), TM_EVENT_CONNECT, c->id, 0);
}

void onConnected(int socket, int result, intptr_t id);

void resolve(OMAdl_Session* s, OMAdl_Connection* c) {
  DL_SetState(s, eDL_STAT_INITIATE);
  if (isIPv4Literal(c->request->host)) {
    uint32_t address = 0;
    if (TNETWORK_InetAton(c->request->host, &address) != 1) {
      DL_Fail(s, OMADL_E_LITERAL, c);
      return;
    }
    hostAddress(s, c, address);
    return;
  }
  if (DLnet_LookUp(s->window, DL_SessionId(s), c->id, c->request->host) != 1) DL_Fail(s, OMADL_E_LOOKUP_START, c);
}

void connect(OMAdl_Session* s, OMAdl_Connection* c) {
  DL_SetState(s, eDL_STAT_INITIATE);
  restartTimer(c);
  uint16_t port = TNETWORK_Htons(static_cast<uint16_t>(c->request->port));
  int rc = c->secureSocket ? DLnet_SecureConnect(s->window, DL_SessionId(s), c->id, c->socket, c->address, port,
                                                 c->request->host)
                           : DLnet_SocketConnect(c->socket, c->address, port, onConnected, c->id);
  if (rc != 1 && rc != VARN_ERR_PENDING && rc != -10 && rc != -7) DL_Fail(s, OMADL_E_CONNECT, c);
}

void connected(OMAdl_Session* s, OMAdl_Connection* c, int result) {
  if (result == VARN_ERR_PENDING || c->actionState == DL_ACT_CLOSED) return;
  if (result != 1) {
    DL_Fail(s, OMADL_E_CONNECT, c);
    return;
  }
  DL_CancelTimer(&c->timer);
  DLbuf_Free(&c->responseStream);
  // Only a media object goes on where it stopped; any other request starts afresh.
  if (!s->resume || c->request->eDLType != DL_TYPE_MO) DL_FreeResponse(&c->response);
  DL_Post(DL_SessionId(s), TM_EVENT_SEND, c->id, 0);
}

void onConnected(int socket, int result, intptr_t id) {
  OMAdl_Session* s;
  OMAdl_Connection* c;
  if (findById(id, &s, &c) && !c->secureSocket && c->socket == socket) connected(s, c, result);
}

// ---- send ----

void sendStep(OMAdl_Session* s, OMAdl_Connection* c);

void onWritable(int socket, int status, intptr_t id) {
  OMAdl_Session* s;
  OMAdl_Connection* c;
  if (!findById(id, &s, &c) || c->socket != socket || c->actionState != DL_ACT_WAITING) return;
  if (status != 1) {
    DL_Fail(s, OMADL_E_SEND, c);
    return;
  }
  sendStep(s, c);
}

void sendStep(OMAdl_Session* s, OMAdl_Connection* c) {
  DL_SetState(s, stateByKind(c->request->eDLType, false));
  DL_CancelTimer(&c->timer);
  char chunk[kDLSendChunk];
  while (DLstream_Total(c->requestStream) - DLstream_Taken(c->requestStream) > 0) {
    restartTimer(c);
    int taken = DLstream_Take(c->requestStream, chunk, kDLSendChunk);
    int sent = DLnet_Send(c->secureSocket, c->socket, chunk, taken);
    c->actionState = DL_ACT_SENDING;
    if (sent == VARN_ERR_PENDING) {
      DLstream_GiveBack(c->requestStream, taken);
      DLnet_OnWritable(c->secureSocket, c->socket, onWritable, c->id);
      c->actionState = DL_ACT_WAITING;
      return;
    }
    if (sent < 0) {
      DLstream_GiveBack(c->requestStream, taken);
      DL_StopReadTimer();
      DL_Fail(s, OMADL_E_SEND, c);
      HttpClose(s, c);
      return;
    }
    if (sent < taken) DLstream_GiveBack(c->requestStream, taken - sent);
  }
  c->actionState = DL_ACT_RECEIVING;
  c->wouldBlock = 0;
  if (!c->responseStream) c->responseStream = DLbuf_Create(kDLResponseStream);
  DL_CancelTimer(&c->timer);
  if (!c->responseStream) {
    DL_Fail(s, OMADL_E_MEMORY, c);
    return;
  }
  DL_Post(DL_SessionId(s), TM_EVENT_RECV, c->id, 0);
}

// ---- receive ----

void onReadable(int socket, int status, intptr_t id) {
  OMAdl_Session* s;
  OMAdl_Connection* c;
  if (!findById(id, &s, &c) || c->socket != socket || c->actionState != DL_ACT_WAITING) return;
  if (status != 1) {
    DL_Fail(s, OMADL_E_RECEIVE, c);
    return;
  }
  c->actionState = DL_ACT_RECEIVING;
  restartTimer(c);
  receive(s, c, 1);
}

void wouldBlock(OMAdl_Connection* c) {
  if (!c->wouldBlock) {
    c->wouldBlock = 1;
    c->actionState = DL_ACT_WAITING;
    restartTimer(c);
    DLnet_OnReadable(c->secureSocket, c->socket, onReadable, c->id);
    return;
  }
  c->actionState = DL_ACT_WAITING;
  startReadDelay(c, 3000);
}

// The failure code of a receive: the read's result, or the response's status.
void receiveFailed(OMAdl_Session* s, OMAdl_Connection* c, int state, int result) {
  DL_StopReadTimer();
  DL_SetState(s, state);
  int code;
  if (result == -13)
    code = OMADL_E_READ_13;
  else if (result == -1023)
    code = OMADL_E_WIFI_DROPPED;
  else if (result < 0)
    code = OMADL_E_RECEIVE;
  else if (c->response && !okStatus(c->response->status))
    code = c->response->status;
  else
    code = result == 0 ? OMADL_E_RECEIVE : result;
  DL_Fail(s, code, c);
}

// Hands bytes to the kind's data handler; its result (1 goes on).
int handOn(OMAdl_Session* s, OMAdl_Connection* c, const char* bytes, int count) {
  if (count <= 0) return 1;
  return DLhttp_Handlers(c->request->eDLType).data(s, c, bytes, count);
}

// Header phase: the block is complete in the stream. 1 goes on; any other value fails the receive.
int headerPhase(OMAdl_Session* s, OMAdl_Connection* c, int state) {
  DLBuffer* b = c->responseStream;
  int end = DLbuf_Find(b, 0, "\r\n\r\n", 4);
  if (end + 2 + 1 > kDLHeaderBlock) return OMADL_E_RECEIVE;
  OMAdl_Response* r = static_cast<OMAdl_Response*>(DLport_Calloc(1, sizeof(OMAdl_Response)));
  if (!r) return OMADL_E_MEMORY;
  int rc = DLhttp_ParseHeader(b->data, end, r);
  bool chunked = rc == 2;
  if (chunked) rc = 1;
  if (rc != 1) {
    DL_FreeResponse(&r);
    return rc == -1 ? OMADL_E_MEMORY : rc;
  }
  DL_FreeResponse(&c->response);
  c->response = r;
  b->position = end + 4;
  int kind = c->request->eDLType;
  bool head = c->request->method == DL_HEAD;
  if (!head && okStatus(r->status)) {
    // Bodies end only by their length: a plain body or an icon needs one too
    // (a plain one may be empty); the others need a positive one. A chunked
    // body has none, whatever length its header gives.
    if (state == eDL_STAT_PLAIN || state == eDL_STAT_ICON) {
      if (!DLhdr_Value(r->headers, "Content-Length") || chunked) return kind == DL_TYPE_ICON ? 0 : OMADL_E_LENGTH;
    } else if (state != eDL_STAT_SUCCESS_SR && r->contentLength <= 0) {
      return OMADL_E_LENGTH;
    }
  }
  if (!okStatus(r->status)) return endsWithAnyStatus(kind) ? 0 : r->status;
  if (!head && state != eDL_STAT_MO_RESPONSE) {
    // A descriptor that large is no descriptor (as any one over the descriptor's own bound), not a want of memory.
    if (r->contentLength > kDLMemoryBodyLimit) return kind == DL_TYPE_DD ? OMADL_E_NOT_DD : OMADL_E_MEMORY;
    r->content = static_cast<char*>(DLport_Calloc(static_cast<size_t>(r->contentLength) + 1, 1));
    if (!r->content) return OMADL_E_MEMORY;
  }
  if (head) {
    DL_SetState(s, eDL_STAT_MO_PROGRESS);
    DL_Fail(s, r->status, c);
    return 2;
  }
  int left = DLbuf_Remaining(b);
  if (left > r->remaining) left = r->remaining;
  int handled = handOn(s, c, b->data + b->position, left);
  if (handled != 1) return handled;
  b->position += left;
  r->remaining -= left;
  return 1;
}

int endOfBody(OMAdl_Session* s, OMAdl_Connection* c) {
  int sessionId = DL_SessionId(s), connectionId = c->id;
  int rc = DLhttp_Handlers(c->request->eDLType).end(s, c, c->response->status);
  if (rc != 1) return rc;
  // The end callback may have closed the session: the step finds nothing then.
  DL_Post(sessionId, TM_HTTP_SESSION_CLOSE, connectionId, 0);
  return 2;
}

// One read into the response stream while a header block is incomplete: 2
// when the step is over (bytes stored or a wait begun), else the failure.
int readHeaderBytes(OMAdl_Session* s, OMAdl_Connection* c, char* buffer, int kind) {
  if (c->responseStream->length >= kDLHeaderBlock) return OMADL_E_RECEIVE;  // a header block that cannot fit
  int n = DLnet_Recv(c->secureSocket, c->socket, buffer, kDLReadSize);
  if (n == VARN_ERR_PENDING) {
    wouldBlock(c);
    return 2;
  }
  if (n <= 0) return kind == DL_TYPE_ICON ? 0 : (n == 0 ? OMADL_E_RECEIVE : n);
  s->resume = 0;
  if (DLbuf_Append(c->responseStream, buffer, n) != n) return OMADL_E_MEMORY;
  startReadDelay(c, 1);
  return 2;
}

// The answer to a resumed media object. The stored bytes stay only when the
// server sends exactly the missing range; a whole object (200) starts the
// file over, so the package is never a mix of two bodies.
int resumedHeader(OMAdl_Session* s, OMAdl_Connection* c, char* buffer) {
  DLBuffer* b = c->responseStream;
  int end = DLbuf_Find(b, 0, "\r\n\r\n", 4);
  if (end < 0) return readHeaderBytes(s, c, buffer, DL_TYPE_MO);
  if (end + 2 + 1 > kDLHeaderBlock) return OMADL_E_RECEIVE;
  OMAdl_Response* fresh = static_cast<OMAdl_Response*>(DLport_Calloc(1, sizeof(OMAdl_Response)));
  if (!fresh) return OMADL_E_MEMORY;
  int rc = DLhttp_ParseHeader(b->data, end, fresh);
  if (rc == 2) rc = OMADL_E_LENGTH;  // chunks would be stored as content
  if (rc != 1) {
    DL_FreeResponse(&fresh);
    return rc == -1 ? OMADL_E_MEMORY : rc;
  }
  OMAdl_Response* kept = c->response;
  long long stored = static_cast<long long>(kept->contentLength) - kept->remaining;
  if (fresh->status == 206) {
    const char* range = DLhdr_Value(fresh->headers, "Content-Range");
    long long first = -1, last = -1, total = -1;
    bool exact = range && std::sscanf(range, "bytes %lld-%lld/%lld", &first, &last, &total) == 3 &&
                 first == stored && last == kept->contentLength - 1LL && total == kept->contentLength &&
                 fresh->contentLength == kept->remaining;
    DL_FamilyTrace(DLT_HTTP, "HttpRecv():resumed at %lld: %s\n", stored, range ? range : "no Content-Range");
    DL_FreeResponse(&fresh);
    if (!exact) return OMADL_E_RECEIVE;
  } else if (fresh->status == 200) {
    if (fresh->contentLength <= 0) {
      DL_FreeResponse(&fresh);
      return OMADL_E_LENGTH;
    }
    DL_FamilyTrace(DLT_HTTP, "HttpRecv():the server sent the whole object again: it starts over\n");
    DLmo_StartOver(s);
    DL_FreeResponse(&c->response);
    c->response = fresh;
  } else {
    int status = fresh->status;
    DL_FreeResponse(&fresh);
    return status > 0 ? status : OMADL_E_RECEIVE;
  }
  b->position = end + 4;
  OMAdl_Response* r = c->response;
  int left = DLbuf_Remaining(b);
  if (left > r->remaining) left = r->remaining;
  int handled = handOn(s, c, b->data + b->position, left);
  if (handled != 1) return handled;
  b->position += left;
  r->remaining -= left;
  if (r->remaining <= 0) return endOfBody(s, c);
  startReadDelay(c, 1);
  return 2;
}

void receive(OMAdl_Session* s, OMAdl_Connection* c, int status) {
  int kind = c->request->eDLType;
  int state = stateByKind(kind, true);
  DL_SetState(s, state);
  if (c->socket <= 0 || status != 1 || !(c->actionState & (1 | 2 | 4))) {
    receiveFailed(s, c, state, -1);
    return;
  }
  int sessionId = DL_SessionId(s), connectionId = c->id;
  // One read buffer for every receive step (main thread only, and a step
  // never runs inside another): a media object takes many reads.
  static char readBuffer[kDLReadSize + 1];
  char* buffer = readBuffer;
  int rc = 1;
  if (c->response && kind == DL_TYPE_MO && c->responseStream->position == 0) {
    // The first bytes of a resumed media object: the header of the range answer.
    rc = resumedHeader(s, c, buffer);
  } else if (!c->response || s->resume) {
    if (DLbuf_Find(c->responseStream, 0, "\r\n\r\n", 4) < 0) {
      rc = readHeaderBytes(s, c, buffer, kind);
    } else {
      rc = headerPhase(s, c, state);
      if (rc == 1 && c->response->remaining <= 0) rc = endOfBody(s, c);
      if (rc == 1) {
        startReadDelay(c, 1);
        rc = 2;
      }
    }
  } else if (c->response->remaining > 0) {
    DL_CancelTimer(&c->timer);
    int n = DLnet_Recv(c->secureSocket, c->socket, buffer, kDLReadSize);
    if (n == VARN_ERR_PENDING) {
      wouldBlock(c);
      rc = 2;
    } else if (n <= 0) {
      // The connection ended before the body was complete.
      rc = kind == DL_TYPE_ICON ? 0 : (n == 0 ? OMADL_E_RECEIVE : n);
    } else {
      if (n > c->response->remaining) n = c->response->remaining;
      rc = handOn(s, c, buffer, n);
      if (rc == 1) {
        c->response->remaining -= n;
        if (c->response->remaining <= 0) {
          rc = endOfBody(s, c);
        } else {
          startReadDelay(c, 1);
          rc = 2;
        }
      }
    }
  } else {
    rc = endOfBody(s, c);
  }
  if (rc == 2) return;
  // A handler or callback may have closed the session.
  s = DL_FindSession(sessionId);
  c = DL_FindConnection(s, connectionId);
  if (!s || !c) return;
  if (rc == 0) {
    // An icon without a body, or an answer to the status report: the kind's
    // end handler goes on with the next step, and the exchange is over.
    int handled = DLhttp_Handlers(kind).end(s, c, c->response ? c->response->status : 0);
    if (handled != 1) {
      s = DL_FindSession(sessionId);
      c = DL_FindConnection(s, connectionId);
      if (s && c) receiveFailed(s, c, state, handled);
      return;
    }
    DL_Post(sessionId, TM_HTTP_SESSION_CLOSE, connectionId, 0);
    return;
  }
  receiveFailed(s, c, state, rc);
}

void networkStep(OMAdl_Session* s, int code, OMAdl_Connection* c, intptr_t param2) {
  switch (code) {
    case TM_EVENT_DNS:
      resolve(s, c);
      break;
    case TM_EVENT_CONNECT:
      connect(s, c);
      break;
    case TM_EVENT_SEND:
      g_dlSteps.endSecureWorker();
      sendStep(s, c);
      break;
    case TM_EVENT_RECV:
      receive(s, c, 1);
      break;
    case TM_EVENT_READ:
      if (DL_Lib().readPosted != c->id) break;  // stopped meanwhile
      DL_Lib().readPosted = 0;
      restartTimer(c);
      receive(s, c, 1);
      break;
    case TM_EVENT_HOST_FOUND:
      hostAddress(s, c, static_cast<uint32_t>(param2));
      break;
    case TM_EVENT_SECURE_READY:
      DLnet_SecureReady(static_cast<int>(param2));
      break;
    case TM_EVENT_SECURE_CONNECTED:
      // The result of a worker whose socket was since closed is dropped.
      if (c->secureSocket && c->socket == param2 / 2) connected(s, c, param2 % 2 ? 1 : -1);
      break;
    default:
      break;
  }
}

// ---- plain kind ----

int plainData(OMAdl_Session*, OMAdl_Connection* c, const char* bytes, int count) {
  bool complete;
  return DLhttp_Collect(c, bytes, count, &complete);
}

int plainEnd(OMAdl_Session* s, OMAdl_Connection* c, int status) {
  OMAdl_Descriptor* d = s->descriptor;
  OMAdl_Response* r = c->response;
  if (!d || !r) return -1;
  // The body becomes the session's, kept until it is closed.
  DLport_Free(d->ddBody);
  d->ddBody = r->content;
  d->ddLength = r->contentLength;
  r->content = nullptr;
  OMAdl_Callbacks callbacks = s->callbacks ? *s->callbacks : OMAdl_Callbacks{};
  if (!callbacks.end) return -1;
  callbacks.end(DL_SessionId(s), eDL_STAT_PLAIN, status, nullptr, 0, d->ddLength, d->ddBody);
  return 1;
}

}  // namespace

DLKindHandlers g_dlKinds[7] = {{plainData, plainEnd}, {plainData, plainEnd}, {plainData, plainEnd},
                               {plainData, plainEnd}, {plainData, plainEnd}, {plainData, plainEnd},
                               {plainData, plainEnd}};

int DLhttp_Collect(OMAdl_Connection* c, const char* bytes, int count, bool* complete) {
  OMAdl_Response* r = c ? c->response : nullptr;
  *complete = false;
  if (!r || !r->content || r->remaining < 0 || count < 0) return OMADL_E_RECEIVE;
  int stored = r->contentLength - r->remaining;
  if (count > r->remaining) count = r->remaining;
  std::memcpy(r->content + stored, bytes, static_cast<size_t>(count));
  *complete = stored + count >= r->contentLength;
  return 1;
}

const DLKindHandlers& DLhttp_Handlers(int eDLType) {
  if (eDLType >= DL_TYPE_DD && eDLType <= DL_TYPE_PLAIN) return g_dlKinds[eDLType - DL_TYPE_DD];
  return g_dlKinds[DL_TYPE_PLAIN - DL_TYPE_DD];
}

int DLhttp_ParseHeader(const char* block, int length, OMAdl_Response* response) {
  if (!block || length < 0 || !response) return OMADL_E_RECEIVE;
  if (!response->headers && !(response->headers = DLlist_Create())) return -1;
  bool haveLength = false, chunked = false;
  int at = 0;
  while (at < length) {
    const char* line = block + at;
    const char* stop = static_cast<const char*>(memmem(line, static_cast<size_t>(length - at), "\r\n", 2));
    int lineLength = stop ? static_cast<int>(stop - line) : length - at;
    at += lineLength + 2;
    const char* colon = static_cast<const char*>(std::memchr(line, ':', static_cast<size_t>(lineLength)));
    if (!colon) {
      if (memmem(line, static_cast<size_t>(lineLength), "HTTP", 4) || memmem(line, static_cast<size_t>(lineLength), "http", 4) ||
          memmem(line, static_cast<size_t>(lineLength), "Http", 4)) {
        const char* first = static_cast<const char*>(std::memchr(line, ' ', static_cast<size_t>(lineLength)));
        if (first) {
          int status = 0, digits = 0;
          for (const char* p = first + 1; p < line + lineLength && *p >= '0' && *p <= '9' && digits < 4; ++p, ++digits)
            status = status * 10 + (*p - '0');
          response->status = status;
        }
      }
      continue;
    }
    DLHeader header{};
    size_t nameLength = static_cast<size_t>(colon - line);
    const char* value = colon + 1;
    const char* lineEnd = line + lineLength;
    while (value < lineEnd && (*value == ' ' || *value == '\t' || *value == '\r' || *value == '\n')) ++value;
    size_t valueLength = static_cast<size_t>(lineEnd - value);
    if (nameLength >= sizeof header.name || valueLength >= sizeof header.value) return OMADL_E_RECEIVE;
    std::memcpy(header.name, line, nameLength);
    std::memcpy(header.value, value, valueLength);
    if (DLhdr_Add(response->headers, header.name, header.value) != 1) return -1;
    if (DLstr_SameIgnoreCase(header.name, "Transfer-Encoding") && strcasestr(header.value, "chunked")) chunked = true;
    if (DLstr_SameIgnoreCase(header.name, "Content-Length")) {
      // One decimal value that fits an int; a second, different one is refused too.
      char* end = nullptr;
      errno = 0;
      long long n = std::strtoll(header.value, &end, 10);
      while (end && (*end == ' ' || *end == '\t')) ++end;
      if (header.value[0] < '0' || header.value[0] > '9' || errno || !end || *end || n > INT_MAX ||
          (haveLength && n != response->contentLength))
        return OMADL_E_LENGTH;
      haveLength = true;
      response->contentLength = static_cast<int>(n);
    }
  }
  // A chunked body is delimited by its chunks, whatever length the header
  // also gives; the client reads no chunks, so such a body has no length.
  if (chunked) response->contentLength = 0;
  response->remaining = response->contentLength;
  return chunked ? 2 : 1;
}

void DLhttp_Install() {
  g_dlSteps.requestStart = requestStart;
  g_dlSteps.networkStep = networkStep;
}
