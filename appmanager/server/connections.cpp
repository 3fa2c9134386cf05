// The server's client connections: the pass, packet reading, writing replies, closing.
//
// Every connection takes part in every pass, however many there are: one
// poll over all of them, so a request is seen in the pass after it arrives
// and never waits for a window of descriptors to come round.
//
// Packets are gathered without blocking: a peer that writes a header one byte
// at a time, or stops in the middle of a packet, holds only its own connection
// back. Replies are never waited for either: what a client's socket does not
// take at once waits in that connection's output and goes out as the socket
// drains, so a client that stops reading holds back nobody but itself; one
// that leaves more than kOutputMax unread loses its connection.
#include "connections.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "appmgr_log.h"
#include "cebase.h"
#include "dispatch_table.h"
#include "process_registry.h"
#include "server_core.h"
#include "server_hooks.h"

namespace ambroker {
namespace {

struct ServerState {
  Connection* head;
  Connection* tail;
  int currentFd;
  int count;
  int listenFd;
};

ServerState g_state{nullptr, nullptr, -1, 0, -1};
QueuedMessage* g_freeMessages = nullptr;
// Connections by descriptor, for the writes and questions that name one.
std::vector<Connection*> g_byFd;
// The poll list of a pass and the connection of each of its entries (null for the others).
std::vector<xce_pollfd> g_polls;
std::vector<Connection*> g_polled;

Connection* byFd(int fd) {
  return fd >= 0 && static_cast<size_t>(fd) < g_byFd.size() ? g_byFd[static_cast<size_t>(fd)] : nullptr;
}

void index(int fd, Connection* c) {
  if (fd < 0) return;
  if (static_cast<size_t>(fd) >= g_byFd.size()) g_byFd.resize(static_cast<size_t>(fd) + 1, nullptr);
  g_byFd[static_cast<size_t>(fd)] = c;
}

// The first failure of a connection is reported once; it closes at the next safe point.
void markDead(Connection* c, const char* why) {
  if (!c || c->dead) return;
  c->dead = 1;
  if (why) ShowErrorCode("%s\n", why);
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
  c->prev = g_state.tail;
  if (g_state.tail)
    g_state.tail->next = c;
  else
    g_state.head = c;
  g_state.tail = c;
  g_state.count += 1;
  index(fd, c);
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
  returnMessages(c);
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
  index(fd, nullptr);
  std::free(c->in);
  std::free(c->out);
  std::free(c);
  // The registry forgets the descriptor; the process it introduced goes with it.
  registryConnectionClosed(fd);
}

// Closes the connections that failed; runs where no handler holds one.
void sweep() {
  for (Connection* c = g_state.head; c;) {
    Connection* next = c->next;
    if (c->dead) finish(c);
    c = next;
  }
}

uint32_t pending(const Connection* c) { return c->outEnd - c->outStart; }

// Hands the socket what it takes now of the connection's output.
void flush(Connection* c) {
  while (!c->dead && pending(c) > 0) {
    int n = xcesend(c->fd, c->out + c->outStart, static_cast<int>(pending(c)), XCE_MSG_DONTWAIT);
    if (n > 0) {
      c->outStart += static_cast<uint32_t>(n);
      continue;
    }
    if (n < 0 && xceerrno() == XCE_EINTR) continue;
    if (n < 0 && xceerrno() == XCE_EAGAIN) return;
    markDead(c, xcestrerror(xceerrno()));
  }
  if (pending(c) == 0) c->outStart = c->outEnd = 0;
}

// Appends bytes to the connection's output; false when the client has left too much unread.
bool append(Connection* c, const void* data, uint32_t size) {
  if (c->outStart > 0 && c->outEnd + size > c->outCapacity) {
    std::memmove(c->out, c->out + c->outStart, pending(c));
    c->outEnd -= c->outStart;
    c->outStart = 0;
  }
  if (c->outEnd + size > kOutputMax) {
    AMS_LOG(kLogAny, "client on fd %d (pid %d) leaves its replies unread: closed\n", c->fd, c->pid);
    markDead(c, "client does not read its replies");
    return false;
  }
  if (c->outEnd + size > c->outCapacity) {
    uint32_t capacity = c->outCapacity ? c->outCapacity : 4096;
    while (capacity < c->outEnd + size) capacity *= 2;
    if (capacity > kOutputMax) capacity = kOutputMax;
    auto* grown = static_cast<uint8_t*>(std::realloc(c->out, capacity));
    if (!grown) {
      markDead(c, "out of memory for a reply");
      return false;
    }
    c->out = grown;
    c->outCapacity = capacity;
  }
  std::memcpy(c->out + c->outEnd, data, size);
  c->outEnd += size;
  return true;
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
    if (n == 0) return markDead(c, nullptr);  // the client closed: nothing to report
    if (n < 0 && xceerrno() != XCE_EAGAIN && xceerrno() != XCE_EINTR) return markDead(c, xcestrerror(xceerrno()));
    if (n < 0) return;  // the rest comes later
    c->have += static_cast<uint32_t>(n);
    if (c->have == appmgr::kHeaderSize) {
      appmgr::PacketHeader h;
      std::memcpy(&h, c->in, sizeof h);
      if (h.length > static_cast<uint32_t>(appmgr::kMaxPayload)) {
        // Refused; what follows the header cannot be told from a header, so the connection goes.
        AMS_LOG(kLogAny, "oversized packet (%u bytes) on fd %d\n", h.length, c->fd);
        return markDead(c, nullptr);
      }
    }
  }
}

int pollTimeoutMs(long timeoutUs) {
  if (timeoutUs < 0) return 0;
  if (timeoutUs == 0) return -1;
  return static_cast<int>((timeoutUs + 999) / 1000);
}

}  // namespace

void connectionsInit(int listenFd) {
  g_state = ServerState{nullptr, nullptr, -1, 0, listenFd};
  g_byFd.clear();
}

int connectionsShutdown() {
  for (Connection* c = g_state.head; c; c = c->next) c->dead = 1;
  sweep();
  while (QueuedMessage* m = g_freeMessages) {
    g_freeMessages = m->next;
    std::free(m);
  }
  int fd = g_state.listenFd;
  g_state = ServerState{nullptr, nullptr, -1, 0, -1};
  g_byFd.clear();
  return fd;
}

int serverPass(long timeoutUs) {
  sweep();
  for (Connection* c = g_state.head; c; c = c->next) {
    if (!c->dead && c->messageWanted && c->queueHead) {
      deliverMessage(c);
      sweep();
      return 1;
    }
  }
  g_polls.clear();
  g_polled.clear();
  watchCollect(g_polls);
  g_polled.resize(g_polls.size(), nullptr);
  size_t listenAt = g_polls.size();
  if (g_state.listenFd >= 0) {
    g_polls.push_back(xce_pollfd{g_state.listenFd, XCE_POLLIN, 0});
    g_polled.push_back(nullptr);
  }
  for (Connection* c = g_state.head; c; c = c->next) {
    if (c->dead) continue;
    int16_t events = XCE_POLLIN;
    if (pending(c) > 0) events |= XCE_POLLOUT;
    g_polls.push_back(xce_pollfd{c->fd, events, 0});
    g_polled.push_back(c);
  }
  int ready = xcepoll(g_polls.data(), static_cast<int>(g_polls.size()), pollTimeoutMs(timeoutUs));
  if (ready <= 0) return ready;
  // A module's descriptor closed without its watch would be reported by every pass.
  if (int dropped = watchRunReady(g_polls.data(), g_polls.size()))
    AMS_LOG(kLogAny, "%d watch(es) on closed descriptors dropped\n", dropped);
  if (listenAt < g_polls.size() && g_polled[listenAt] == nullptr && g_polls[listenAt].fd == g_state.listenFd &&
      (g_polls[listenAt].revents & XCE_POLLIN))
    acceptOne();
  // Connections are only freed by the sweeps, so every polled one is still there.
  for (size_t i = 0; i < g_polls.size(); ++i) {
    Connection* c = g_polled[i];
    int16_t revents = g_polls[i].revents;
    if (!c || !revents || c->dead) continue;
    if (revents & XCE_POLLOUT) flush(c);
    if (!c->dead && (revents & (XCE_POLLIN | XCE_POLLHUP | XCE_POLLERR))) readFrom(c);
  }
  sweep();
  return ready;
}

int serverSendPacket(int fd, int category, int code, int type, int reserved16, int reserved32, int length,
                     const void* data) {
  if (fd < 0 || length < 0 || length > appmgr::kMaxPayload || (length > 0 && !data)) return -1;
  Connection* c = byFd(fd);
  if (!c || c->dead) return -1;
  appmgr::PacketHeader h = appmgr::makeHeader(category, code, type, length, reserved16, reserved32);
  // Header and payload go out together: one write for the socket, never a header without its payload.
  uint32_t before = c->outEnd;
  if (!append(c, &h, sizeof h) || (length > 0 && !append(c, data, static_cast<uint32_t>(length)))) {
    if (!c->dead) c->outEnd = before;
    return -1;
  }
  if (pending(c) == static_cast<uint32_t>(sizeof h + length) || pending(c) >= kOutputMax / 2) flush(c);
  return c->dead ? -1 : 0;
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

int serverPidOf(int fd) {
  const Connection* c = byFd(fd);
  return c ? c->pid : 0;
}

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
