// Service channels that carry both answers to this program's requests and the manager's unasked packets.
#include "channel_reader.h"

#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "ambrolink.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "exchange_guard.h"

namespace chan {

namespace {

// One packet as read from a channel: the header, then exactly header.length payload bytes.
struct Packet {
  appmgr::PacketHeader header;
  std::vector<uint8_t> payload;
};

std::mutex g_lock;
// Packets that arrived while exchangeInt waited for a different answer are queued here per
// descriptor, in arrival order, for readNext; g_lock guards the map.
std::map<int, std::deque<Packet>> g_kept;

// False when the header or the payload cannot be read in full; a zero-length payload needs no
// second read.
bool readPacket(int fd, Packet& packet) {
  if (ambrolink::readHeader(fd, packet.header) != 0) return false;
  packet.payload.resize(packet.header.length);
  return packet.header.length == 0 || ambrolink::readAll(fd, packet.payload.data(), packet.payload.size()) == 0;
}

// The packet's payload into the caller's buffer when it is the one expected.
int deliver(const Packet& p, int category, int code, void* buffer, int capacity) {
  // Gives -1 when the category or code differs or the payload exceeds capacity; otherwise the byte
  // count, such as 4 for an int32 answer.
  if (p.header.category != category || p.header.code != code || capacity < 0 ||
      p.payload.size() > static_cast<size_t>(capacity))
    return -1;
  if (!p.payload.empty()) std::memcpy(buffer, p.payload.data(), p.payload.size());
  return static_cast<int>(p.payload.size());
}

}  // namespace

bool send(int fd, int category, int code, const void* payload, int length) {
  ExchangeGuard exchange;
  void* data = nullptr;
  if (fd < 0 || !TAPPC_tpacket_alloc(category, code, 0, appmgr::kTypeRequest, 0, length, &data)) return false;
  if (length > 0) std::memcpy(data, payload, static_cast<size_t>(length));
  return TAPPC_SendMessageEx(fd) == 0;
}

int exchangeInt(int fd, int category, int code, const void* payload, int length) {
  ExchangeGuard exchange;
  if (!send(fd, category, code, payload, length)) return -1;
  // Reads until the packet matching this request arrives, so unasked packets are kept rather than
  // lost; the answer counts only when its payload is exactly 4 bytes.
  for (;;) {
    Packet p;
    if (!readPacket(fd, p)) return -1;
    if (p.header.category == category && p.header.code == code) {
      int32_t answer = -1;
      return deliver(p, category, code, &answer, sizeof answer) == static_cast<int>(sizeof answer) ? answer : -1;
    }
    std::lock_guard<std::mutex> g(g_lock);
    g_kept[fd].push_back(std::move(p));
  }
}

int readNext(int fd, int category, int code, void* buffer, int capacity, bool mayRead) {
  Packet p;
  {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = g_kept.find(fd);
    // Kept packets are served first, oldest first, even when mayRead is false; a kept packet of
    // another category or code is still removed and yields -1.
    if (it != g_kept.end() && !it->second.empty()) {
      p = std::move(it->second.front());
      it->second.pop_front();
      return deliver(p, category, code, buffer, capacity);
    }
  }
  if (!mayRead || !readPacket(fd, p)) return -1;
  return deliver(p, category, code, buffer, capacity);
}

bool hasKept(int fd) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = g_kept.find(fd);
  return it != g_kept.end() && !it->second.empty();
}

void forget(int fd) {
  std::lock_guard<std::mutex> g(g_lock);
  g_kept.erase(fd);
}

bool readableNow(int fd) {
  xce_fd_set set;
  XCE_FD_ZERO(&set);
  XCE_FD_SET(fd, &set);
  xce_timeval now{0, 0};
  // The zero timeout makes this a poll: true only when data is already waiting.
  return xceselect(fd + 1, &set, nullptr, nullptr, &now) > 0;
}

}  // namespace chan
