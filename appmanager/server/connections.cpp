// The server's client connections: the select pass, packet reading, writing replies, closing.
//
// Packets are gathered without blocking: a peer that writes a header one byte
// at a time, or stops in the middle of a packet, holds only its own connection
// back. At most 64 descriptors take part in one select; when there are more
// connections, each pass starts where the previous one stopped, so none waits
// for ever.
#include "connections.h"

#include <cstdlib>
#include <cstring>

#include "appmgr_log.h"
#include "cebase.h"
#include "dispatch_table.h"
#include "process_registry.h"
#include "server_core.h"
#include "server_hooks.h"
#include "windows.h"

namespace ambroker {
namespace {

constexpr int kSendTimeoutMs = 2000;  // a client that does not read cannot hold the server longer

struct ServerState {
  Connection* head;
  Connection* tail;
  int currentFd;
  int count;
  int listenFd;
  int rotation;  // where the next pass starts adding connections
};

ServerState g_state{nullptr, nullptr, -1, 0, -1, 0};
QueuedMessage* g_freeMessages = nullptr;
WindowRelease g_windowRelease = nullptr;

Connection* byFd(int fd) {
  for (Connection* c = g_state.head; c; c = c->next)
    if (c->fd == fd) return c;
  return nullptr;
}

void markDead(Connection* c) {
  if (c) c->dead = 1;
}

void acceptOne() {
  xce_sockaddr_un address;
  int length = 16;
  int fd = xceaccept(g_state.listenFd, &address, &length);
  if (fd < 0) return;
  auto* c = static_cast<Connection*>(std::calloc(1, sizeof(Connection)));
  uint8_t* in = static_cast<uint8_t*>(std::malloc(appmgr::kMaxPacket));
  if (!c || !in) {
    std::free(c);
    std::free(in);
    xceclose(fd);
    return;
  }
  c->fd = fd;
  c->in = in;
  xcesetsendtimeout(fd, kSendTimeoutMs);
  c->prev = g_state.tail;
  if (g_state.tail)
    g_state.tail->next = c;
  else
    g_state.head = c;
  g_state.tail = c;
  g_state.count += 1;
}

void returnMessages(Connection* c) {
  while (QueuedMessage* m = c->queueHead) {
    c->queueHead = m->next;
    m->next = g_freeMessages;
    g_freeMessages = m;
  }
  c->queueTail = nullptr;
}

void finish(Connection* c) {
  int fd = c->fd;
  xceclose(fd);
  ProcessRecord* r = c->pid > 0 ? registryByPid(c->pid) : nullptr;
  if (r && r->mainConnection == fd && r->window && g_windowRelease)
    g_windowRelease(reinterpret_cast<HWND>(static_cast<uintptr_t>(static_cast<uint32_t>(r->window))));
  returnMessages(c);
  // A descriptor number is reused by later connections: no record may keep it.
  for (ProcessRecord* p = registryFirst(); p; p = registryNext(p))
    if (p->callbackFd == fd) p->callbackFd = 0;
  connectionListenersFire(fd);
  if (c->prev)
    c->prev->next = c->next;
  else
    g_state.head = c->next;
  if (c->next)
    c->next->prev = c->prev;
  else
    g_state.tail = c->prev;
  g_state.count -= 1;
  std::free(c->in);
  std::free(c);
  registryRemoveByMainConnection(fd);
}

// Closes the connections that failed; runs where no handler holds one.
void sweep() {
  for (Connection* c = g_state.head; c;) {
    Connection* next = c->next;
    if (c->dead) finish(c);
    c = next;
  }
}

void deliverMessage(Connection* c) {
  QueuedMessage* m = c->queueHead;
  c->messageWanted = 0;
  c->queueHead = m->next;
  if (!c->queueHead) c->queueTail = nullptr;
  appmgr::MessageRecord record{};
  std::memcpy(record.words, m->words, sizeof record.words);
  m->next = g_freeMessages;
  g_freeMessages = m;
  serverSendPacket(c->fd, appmgr::kCatMessage, appmgr::kGetMessage, appmgr::kTypeReply, 0, 0, sizeof record,
                   &record);
}

void handlePacket(Connection* c) {
  appmgr::PacketHeader h;
  std::memcpy(&h, c->in, sizeof h);
  if (!(h.type & 1)) return;  // replies and notices are not for the server
  g_state.currentFd = c->fd;
  dispatchPacket(c, c->in);
  g_state.currentFd = -1;
}

// Reads what the connection has of its current packet; handles the packet once it is whole.
void readFrom(Connection* c) {
  for (;;) {
    uint32_t want = appmgr::kHeaderSize;
    if (c->have >= appmgr::kHeaderSize) {
      appmgr::PacketHeader h;
      std::memcpy(&h, c->in, sizeof h);
      want = appmgr::kHeaderSize + h.length;
    }
    if (c->have == want) {
      c->have = 0;
      handlePacket(c);
      return;
    }
    int n = xcerecv(c->fd, c->in + c->have, static_cast<int>(want - c->have), XCE_MSG_DONTWAIT);
    if (n == 0 || (n < 0 && xceerrno() != XCE_EAGAIN && xceerrno() != XCE_EINTR)) {
      markDead(c);
      return;
    }
    if (n < 0) return;  // the rest comes later
    c->have += static_cast<uint32_t>(n);
    if (c->have == appmgr::kHeaderSize) {
      appmgr::PacketHeader h;
      std::memcpy(&h, c->in, sizeof h);
      if (h.length > static_cast<uint32_t>(appmgr::kMaxPayload)) {
        // Refused; what follows the header cannot be told from a header, so the connection goes.
        logWrite(kLogAny, __FILE_NAME__, __func__, __LINE__, 0, "oversized packet (%u bytes) on fd %d\n", h.length,
                 c->fd);
        markDead(c);
        return;
      }
    }
  }
}

int writeAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    int n = xcewrite(fd, p, static_cast<int>(size));
    if (n <= 0) {
      if (n < 0 && xceerrno() == XCE_EINTR) continue;
      return -1;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

}  // namespace

void serverSetWindowRelease(WindowRelease release) { g_windowRelease = release; }

void connectionsInit(int listenFd) {
  g_state = ServerState{nullptr, nullptr, -1, 0, listenFd, 0};
}

int connectionsShutdown() {
  for (Connection* c = g_state.head; c; c = c->next) c->dead = 1;
  sweep();
  while (QueuedMessage* m = g_freeMessages) {
    g_freeMessages = m->next;
    std::free(m);
  }
  int fd = g_state.listenFd;
  g_state = ServerState{nullptr, nullptr, -1, 0, -1, 0};
  return fd;
}

int serverPass(long timeoutUs) {
  sweep();
  xce_fd_set readSet;
  XCE_FD_ZERO(&readSet);
  int highest = watchFill(&readSet, -1);
  if (g_state.listenFd >= 0 && readSet.fd_count < XCE_FD_SETSIZE) {
    XCE_FD_SET(g_state.listenFd, &readSet);
    if (g_state.listenFd > highest) highest = g_state.listenFd;
  }
  for (Connection* c = g_state.head; c; c = c->next) {
    if (!c->dead && c->messageWanted && c->queueHead) {
      deliverMessage(c);
      sweep();
      return 0;
    }
  }
  if (g_state.count > 0) {
    int start = g_state.rotation % g_state.count, index = 0, added = 0;
    Connection* c = g_state.head;
    for (; c && index < start; c = c->next) ++index;
    for (int visited = 0; visited < g_state.count && readSet.fd_count < XCE_FD_SETSIZE; ++visited) {
      if (!c) c = g_state.head;
      if (!c->dead) {
        XCE_FD_SET(c->fd, &readSet);
        if (c->fd > highest) highest = c->fd;
        ++added;
      }
      c = c->next;
    }
    g_state.rotation = start + added;
  }
  xce_timeval tv{0, 0};
  if (timeoutUs > 0) {
    tv.tv_sec = static_cast<int32_t>(timeoutUs / 1000000);
    tv.tv_usec = static_cast<int32_t>(timeoutUs % 1000000);
  }
  int ready = xceselect(highest + 1, &readSet, nullptr, nullptr, timeoutUs == 0 ? nullptr : &tv);
  if (ready < 0 && xceerrno() != XCE_EINTR) {
    // A module's descriptor closed without its watch would fail every pass.
    if (int dropped = watchDropClosed())
      logWrite(kLogAny, __FILE_NAME__, __func__, __LINE__, 0, "%d watch(es) on closed descriptors dropped\n", dropped);
  }
  if (ready <= 0) return ready;
  if (g_state.listenFd >= 0 && __WSAFDIsSet(g_state.listenFd, &readSet)) acceptOne();
  watchRunReady(&readSet);
  for (Connection* c = g_state.head; c; c = c->next)
    if (!c->dead && __WSAFDIsSet(c->fd, &readSet)) readFrom(c);
  sweep();
  return ready;
}

int serverSendPacket(int fd, int category, int code, int type, int reserved16, int reserved32, int length,
                     const void* data) {
  if (fd < 0 || length < 0 || length > appmgr::kMaxPayload || (length > 0 && !data)) return -1;
  Connection* c = byFd(fd);
  if (c && c->dead) return -1;
  appmgr::PacketHeader h = appmgr::makeHeader(category, code, type, length, reserved16, reserved32);
  if (writeAll(fd, &h, sizeof h) != 0) {
    ShowErrorCode("%s\n", xcestrerror(xceerrno()));
    markDead(c);
    return -1;
  }
  if (length > 0 && writeAll(fd, data, static_cast<size_t>(length)) != 0) {
    markDead(c);
    return -1;
  }
  return 0;
}

int serverReply(const Connection* conn, int category, int code, const void* data, int length) {
  if (!conn) return -1;
  return serverSendPacket(conn->fd, category, code, appmgr::kTypeReply, 0, 0, length, data);
}

int serverReplyInt(const Connection* conn, int category, int code, int32_t value) {
  return serverReply(conn, category, code, &value, sizeof value);
}

Connection* serverConnections() { return g_state.head; }
int serverConnectionCount() { return g_state.count; }
int serverCurrentFd() { return g_state.currentFd; }

int serverQueueMessage(Connection* conn, const int32_t words[5]) {
  if (!conn || !words) return -1;
  QueuedMessage* m = g_freeMessages;
  if (m)
    g_freeMessages = m->next;
  else
    m = static_cast<QueuedMessage*>(std::malloc(sizeof(QueuedMessage)));
  if (!m) return -1;
  std::memcpy(m->words, words, sizeof m->words);
  m->next = nullptr;
  if (conn->queueTail)
    conn->queueTail->next = m;
  else
    conn->queueHead = m;
  conn->queueTail = m;
  return 0;
}

}  // namespace ambroker
