// The HTTP/1.0 client's handle table and exchange steps.
#include "wp_http.h"

#include <cstdio>
#include <cstring>

#include "wp_network.h"
#include "wp_runtime.h"

namespace {

// Results of the public calls: -1 for a general failure, -2 for an unknown handle and -9 for a
// rejected argument.
constexpr int kFailed = -1;
constexpr int kBadHandle = -2;
constexpr int kBadArgument = -9;
// Room for a method of up to seven characters and its terminator.
constexpr int kMethodSize = 8;

// Prepared until wphttp_request, Connecting through lookup and connect, Sending, Head while the
// response head is read, and Done once the callback has run. A failed start drops back to
// Prepared.
enum class Phase { Prepared, Connecting, Sending, Head, Done };

struct wphttp_t {
  int id;
  int socket;
  wphttp_cb callback;
  char url[kWphttpUrlSize];
  uint32_t address;
  intptr_t user;
  WphttpLines lines;
  char body[kWphttpRequestLimit];
  int bodyLength;
  char method[kMethodSize];
  // What the platform and the port are handed instead of the record: a late notice for a closed handle, or for
  // a handle taken again since, finds nothing.
  intptr_t ticket;
  Phase phase;
  bool responding;  // the line slots hold the response
  // The assembled request and how much of it went out.
  char request[kWphttpRequestLimit + 2];
  int requestLength;
  int sent;
};

// Slot i holds handle i + 1, or null when the slot is free.
wphttp_t* g_handles[kWphttpHandles];
// Raised by each open and combined with the id into a ticket.
intptr_t g_generation = 0;

// Handles run from 1 to kWphttpHandles; any other value, or a free slot, gives null.
wphttp_t* recordOf(int handle) {
  return handle >= 1 && handle <= kWphttpHandles ? g_handles[handle - 1] : nullptr;
}

wphttp_t* recordOfTicket(intptr_t ticket) {
  // The low four bits of a ticket are the id. For example, generation 3 and id 2 give ticket 0x32.
  // If that handle closes and id 2 is opened again under generation 4, its ticket is 0x42, so a
  // late notice carrying 0x32 finds the slot but no match.
  wphttp_t* h = recordOf(static_cast<int>(ticket & 0xF));
  return h && h->ticket == ticket ? h : nullptr;
}

// The URL as the debug output may show it: its query never.
void printUrl(const char* format, const char* url) {
  char shown[kWphttpUrlSize];
  // The length runs up to the first '?', or covers the whole URL. wphttp_open keeps URLs shorter
  // than kWphttpUrlSize, so the copy and its terminator fit.
  size_t n = std::strcspn(url, "?");
  std::memcpy(shown, url, n);
  shown[n] = 0;
  wp_printf(format, shown);
}

void finish(wphttp_t* h, int status) {
  // Done is set before the callback, so any further socket notice for this ticket fails the phase
  // checks.
  h->phase = Phase::Done;
  wphttp_cb callback = h->callback;
  // The callback may close the handle: nothing of the record is touched after it.
  callback(h->id, h->socket, status, h->user);
}

void readHead(wphttp_t* h);
void sendRequest(wphttp_t* h);

void headReadable(int, int status, intptr_t ticket) {
  wp_printf("__wphttp_sockReadHeader_CB(%d)\n", status);
  wphttp_t* h = recordOfTicket(ticket);
  // Only a handle that is still waiting for its head acts on the notice.
  if (!h || h->phase != Phase::Head) return;
  if (status != 0) {
    finish(h, -1);
    return;
  }
  readHead(h);
}

void readHead(wphttp_t* h) {
  // Reads one byte at a time and stops at the byte that completes the head, so nothing after the
  // head is taken from the socket here.
  for (;;) {
    uint8_t byte = 0;
    int rc = wpsock_recv(h->socket, &byte, 1);
    // The received bytes are not shown: they may carry cookies or credentials.
    wp_printf("__wphttp_receiveHeader(%d, %d, %c)\n", h->lines.column, rc, '.');
    if (rc == kWpsockWouldBlock) {
      // Reading resumes in headReadable with the same ticket; if the callback cannot be
      // registered, the exchange ends.
      if (wpsock_set_read_cb(h->socket, headReadable, h->ticket) != 1) finish(h, -1);
      return;
    }
    // Any answer other than one byte, including zero, fails the exchange.
    if (rc != 1) {
      finish(h, -1);
      return;
    }
    // A negative answer fails the exchange and 1 ends it with status 0; any other answer goes on
    // to read the next byte.
    int taken = wphttp_head_take(&h->lines, byte);
    if (taken < 0) {
      finish(h, -1);
      return;
    }
    if (taken == 1) {
      wp_printf("call http cb call => pHttp->id = %d cb=0x%x \n", h->id,
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(h->callback)));
      finish(h, 0);
      return;
    }
  }
}

void sendReady(int, int status, intptr_t ticket) {
  wphttp_t* h = recordOfTicket(ticket);
  // Only a handle that is still sending acts on the notice.
  if (!h || h->phase != Phase::Sending) return;
  if (status != 0) {
    finish(h, -1);
    return;
  }
  sendRequest(h);
}

// Sends what is left of the request; a send that would block or takes only part resumes when the socket can
// take more.
void sendRequest(wphttp_t* h) {
  while (h->sent < h->requestLength) {
    int rc = wpsock_send(h->socket, h->request + h->sent, h->requestLength - h->sent);
    // A send that takes nothing is treated like one that would block, and the rest goes once
    // sendReady is called.
    if (rc == kWpsockWouldBlock || rc == 0) {
      if (wpsock_set_send_cb(h->socket, sendReady, h->ticket) != 1) finish(h, -1);
      return;
    }
    if (rc < 0) {
      finish(h, -1);
      return;
    }
    h->sent += rc;
  }
  // The request lines are cleared and their slots reused for the response head, so request headers
  // can no longer be read after this point.
  std::memset(&h->lines, 0, sizeof h->lines);
  h->responding = true;
  h->phase = Phase::Head;
  readHead(h);
}

void connected(int socket, int status, intptr_t ticket) {
  wphttp_t* h = recordOfTicket(ticket);
  if (!h || h->phase != Phase::Connecting) return;
  // The notice's socket is recorded before the status check, so wphttp_close closes it even when
  // the connect failed.
  h->socket = socket;
  if (status != 0) {
    finish(h, -1);
    return;
  }
  // Lines 0 to lineCount - 1, the blank line when there is a header line or a body, the body, CR LF.
  int n = 0;
  for (int i = 0; i < h->lines.lineCount; ++i) {
    size_t length = std::strlen(h->lines.lines[i]);
    if (n + length > kWphttpRequestLimit) {
      finish(h, -1);
      return;
    }
    std::memcpy(h->request + n, h->lines.lines[i], length);
    n += static_cast<int>(length);
  }
  // With only the request line and no body, such as "GET / HTTP/1.0\r\n" (16 bytes), no blank line
  // is added and the request is those 16 bytes plus CR LF, 18 in all.
  if (h->lines.lineCount > 1 || h->bodyLength > 0) {
    if (n + 2 > kWphttpRequestLimit) {
      finish(h, -1);
      return;
    }
    std::memcpy(h->request + n, "\r\n", 2);
    n += 2;
  }
  if (n + h->bodyLength > kWphttpRequestLimit) {
    finish(h, -1);
    return;
  }
  std::memcpy(h->request + n, h->body, static_cast<size_t>(h->bodyLength));
  n += h->bodyLength;
  // Every earlier check keeps n at most kWphttpRequestLimit, so this last CR LF always fits in the
  // two spare bytes of request.
  std::memcpy(h->request + n, "\r\n", 2);
  h->requestLength = n + 2;
  h->sent = 0;
  h->phase = Phase::Sending;
  sendRequest(h);
}

void connectTo(wphttp_t* h, uint32_t address, uint16_t port) {
  int s = wpsock_create(2, 1);
  if (s < 0) {
    finish(h, -1);
    return;
  }
  h->socket = s;
  int rc = wpsock_connect(s, address, wpsock_htons(port), connected, h->ticket);
  // A pending connect ends later in connected; only an immediate failure other than would-block
  // ends the exchange here.
  if (rc < 0 && rc != kWpsockWouldBlock) finish(h, -1);
}

void hostResolved(uint32_t address, intptr_t ticket) {
  wphttp_t* h = recordOfTicket(ticket);
  if (!h || h->phase != Phase::Connecting) return;
  h->address = address;
  // An all-ones address counts as a failed lookup.
  if (address == 0xFFFFFFFFu) {
    finish(h, -1);
    return;
  }
  WphttpUrl parts;
  // The URL was already split successfully when the request started, so the port is taken from it
  // again here.
  wphttp_split_url(h->url, &parts);
  connectTo(h, address, parts.port);
}

// Rejects CR and LF in both key and value, and a colon in a key, so neither can end its header
// line early and add lines of its own to the request.
bool cleanHeaderText(const char* text, bool key) {
  for (const char* p = text; *p; ++p)
    if (*p == '\r' || *p == '\n' || (key && *p == ':')) return false;
  return true;
}

}  // namespace

int wphttp_open(const char* url) {
  // The URL must fit kWphttpUrlSize together with its terminator.
  if (!url || std::strlen(url) >= static_cast<size_t>(kWphttpUrlSize) || !wphttp_text_is_clean(url))
    return kBadArgument;
  printUrl("wphttp_open(%s)", url);
  for (int i = 0; i < kWphttpHandles; ++i) {
    if (g_handles[i]) continue;
    // The first free slot is taken; a full table or a failed allocation gives -1.
    auto* h = static_cast<wphttp_t*>(wp_malloc(sizeof(wphttp_t)));
    if (!h) return kFailed;
    h->id = i + 1;
    h->socket = -1;
    std::memcpy(h->url, url, std::strlen(url) + 1);
    h->lines.lineCount = 1;
    // The mask keeps generation << 4 within intptr_t, and after wrapping the generation restarts
    // at 0.
    g_generation = (g_generation + 1) & (INTPTR_MAX >> 4);
    h->ticket = (g_generation << 4) | h->id;
    g_handles[i] = h;
    return h->id;
  }
  return kFailed;
}

int wphttp_set_request_line(int handle, const char* method, const char* body, int bodyLength) {
  wphttp_t* h = recordOf(handle);
  if (!h) return kBadHandle;
  // Allowed only while Prepared. A body length above the limit, or a negative one with a body, is
  // refused; a null body leaves any earlier body unchanged.
  if (!method || std::strlen(method) >= static_cast<size_t>(kMethodSize) || !wphttp_text_is_clean(method) ||
      bodyLength > kWphttpRequestLimit || (body && bodyLength < 0) || h->phase != Phase::Prepared)
    return kBadArgument;
  WphttpUrl parts;
  if (!wphttp_split_url(h->url, &parts)) return kBadArgument;
  // Method, blank, path and " HTTP/1.0\r\n" (11 bytes) must stay below kWphttpLineSize, which
  // leaves room for the terminator so snprintf never cuts the line.
  if (std::strlen(method) + 1 + std::strlen(parts.path) + 11 >= static_cast<size_t>(kWphttpLineSize))
    return kBadArgument;
  std::memcpy(h->method, method, std::strlen(method) + 1);
  std::snprintf(h->lines.lines[0], kWphttpLineSize, "%s %s HTTP/1.0\r\n", method, parts.path);
  if (body) {
    std::memcpy(h->body, body, static_cast<size_t>(bodyLength));
    h->bodyLength = bodyLength;
  }
  return 0;
}

int wphttp_set_request_header(int handle, const char* key, const char* value) {
  wphttp_t* h = recordOf(handle);
  if (!h) return kBadHandle;
  // The line "key: value\r\n" adds 4 bytes to the key and value and must fit with its terminator.
  // No header is added once all kWphttpLines slots are used.
  if (!key || !value || !cleanHeaderText(key, true) || !cleanHeaderText(value, false) ||
      h->phase != Phase::Prepared || h->lines.lineCount >= kWphttpLines ||
      std::strlen(key) + std::strlen(value) + 4 >= static_cast<size_t>(kWphttpLineSize))
    return kBadArgument;
  std::snprintf(h->lines.lines[h->lines.lineCount], kWphttpLineSize, "%s: %s\r\n", key, value);
  ++h->lines.lineCount;
  return 0;
}

int wphttp_get_request_header(int handle, const char* key, char* out, int size) {
  wphttp_t* h = recordOf(handle);
  if (!h) return kBadHandle;
  if (!key || !out || size < 0) return kBadArgument;
  // Once the response has arrived, the line slots hold its head and no longer the request.
  if (h->responding) return kFailed;
  return wphttp_request_field(&h->lines, key, out, size);
}

int wphttp_request(int handle, wphttp_cb callback, intptr_t user) {
  wphttp_t* h = recordOf(handle);
  if (!h) return kBadHandle;
  if (!callback) return kBadArgument;
  // One exchange per handle: a second request would send the stored response lines.
  if (h->phase != Phase::Prepared) return kFailed;
  WphttpUrl parts;
  if (!wphttp_split_url(h->url, &parts) || !parts.host[0]) return kFailed;
  wp_printf("==== http cb [0x%x] ====\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(callback)));
  h->callback = callback;
  h->user = user;
  h->phase = Phase::Connecting;
  // A host name goes through the resolver and continues in hostResolved; a literal address is
  // connected right here.
  if (!wphttp_host_is_literal(parts.host)) {
    if (wpsock_gethostbyname(parts.host, hostResolved, h->ticket) == 0) return 0;
    // On every failed start the handle returns to Prepared, so the caller may try again.
    h->phase = Phase::Prepared;
    return kFailed;
  }
  uint32_t address = wpsock_inet_aton(parts.host);
  int s = address == 0xFFFFFFFFu ? -1 : wpsock_create(2, 1);
  if (s < 0) {
    h->phase = Phase::Prepared;
    return kFailed;
  }
  h->address = address;
  h->socket = s;
  int rc = wpsock_connect(s, address, wpsock_htons(parts.port), connected, h->ticket);
  // 0 means the exchange has started; its outcome comes only through the callback.
  if (rc >= 0 || rc == kWpsockWouldBlock) return 0;
  h->phase = Phase::Prepared;
  return kFailed;
}

int wphttp_get_response_code(int handle) {
  wphttp_t* h = recordOf(handle);
  if (!h) return kBadHandle;
  wp_printf("wphttp_get_response_code(%d)\n", h->lines.lineCount);
  // The response getters answer -1 until the head has been received.
  if (!h->responding || h->lines.lineCount == 0) return kFailed;
  return wphttp_head_status_code(&h->lines);
}

int wphttp_get_response_message(int handle, char* out, int size) {
  wphttp_t* h = recordOf(handle);
  if (!h) return kBadHandle;
  if (!out || size < 1) return kBadArgument;
  if (!h->responding || h->lines.lineCount == 0) return kFailed;
  return wphttp_head_status_text(&h->lines, out, size);
}

int wphttp_get_header_field(int handle, const char* key, char* out, int size) {
  wphttp_t* h = recordOf(handle);
  if (!h) return kBadHandle;
  if (!key || !out || size < 1) return kBadArgument;
  if (!h->responding || h->lines.lineCount == 0) return kFailed;
  return wphttp_head_field(&h->lines, key, out, size);
}

int wphttp_get_content_length(int handle) {
  char value[64];
  int n = wphttp_get_header_field(handle, "Content-Length", value, sizeof value);
  // Errors pass through; a zero answer from the field lookup gives length 0 without parsing.
  if (n < 0) return n;
  if (n == 0) return 0;
  return wphttp_parse_length(value);
}

int wphttp_get_content_type(int handle, char* out, int size) {
  return wphttp_get_header_field(handle, "Content-Type", out, size);
}

int wphttp_get_accept_encoding(int handle, char* out, int size) {
  return wphttp_get_header_field(handle, "Accept-Encoding", out, size);
}

int wphttp_get_method(int handle, char* out, int size) {
  wphttp_t* h = recordOf(handle);
  if (!h) return kBadHandle;
  if (!out || size < 1) return kBadArgument;
  // Before a request line is set, the method reads as GET.
  const char* method = h->method[0] ? h->method : "GET";
  size_t n = std::strlen(method);
  // The method is cut to size - 1 characters, and the result is the number copied.
  if (n > static_cast<size_t>(size - 1)) n = static_cast<size_t>(size - 1);
  std::memcpy(out, method, n);
  out[n] = 0;
  return static_cast<int>(n);
}

int wphttp_close(int handle) {
  wphttp_t* h = recordOf(handle);
  if (!h) return kBadHandle;
  // The socket layer is told to drop the ticket. A notice that still arrives finds no record,
  // because the slot is emptied or later carries another ticket.
  wpsock_forget(h->ticket);
  int rc = h->socket >= 0 ? wpsock_close(h->socket) : kFailed;
  g_handles[handle - 1] = nullptr;
  wp_free(h);
  // The slot is freed in every case; the result is 0 only when a socket existed and closed with 0.
  return rc == 0 ? 0 : kFailed;
}
