// Notices posted to the main loop. The record stays in this process's table
// and the event carries its number, so a 64-bit record never has to fit a
// 32-bit event word and a stale number names nothing.
#include "socket_notice.h"

#include <iterator>
#include <mutex>
#include <unordered_map>

#include "kernel_state.h"
#include "windows.h"

namespace varn {

namespace {

// Numbers start well above the Wi-Fi notice's parameters (6 and 7).
constexpr int32_t kFirstNumber = 0x10000;

struct Kept {
  SocketNotice notice;
  uint64_t order;  // posting order; the 32-bit numbers wrap
};

struct Table {
  std::mutex lock;
  std::unordered_map<int32_t, Kept> notices;
  int32_t next = kFirstNumber;
  uint64_t posted = 0;
};

// Never destroyed: the library's threads may post while the process ends.
Table& table() {
  static Table* t = new Table;
  return *t;
}

using Guard = std::lock_guard<std::mutex>;

// Under the lock.
int32_t keep(Table& t, const SocketNotice& notice) {
  int32_t number = t.next;
  while (t.notices.count(number)) number = number == INT32_MAX ? kFirstNumber : number + 1;
  t.next = number == INT32_MAX ? kFirstNumber : number + 1;
  t.notices.emplace(number, Kept{notice, ++t.posted});
  return number;
}

template <typename Pred>
void releaseIf(Table& t, Pred pred) {
  for (auto it = t.notices.begin(); it != t.notices.end();) it = pred(it->second) ? t.notices.erase(it) : std::next(it);
}

}  // namespace

bool postNotice(const SocketNotice& notice) {
  HWND window = eventWindow();
  if (!window) return false;
  Table& t = table();
  // Numbered and posted under one lock, so the posting order is the queue's order.
  Guard g(t.lock);
  int32_t number = keep(t, notice);
  WPARAM user = static_cast<uint32_t>(notice.user);
  if (PostMessageW(window, TKNL_EV_STATE_NOTICE, user, number)) return true;
  t.notices.erase(number);
  return false;
}

bool takeNotice(int32_t number, SocketNotice* notice) {
  Table& t = table();
  Guard g(t.lock);
  auto it = t.notices.find(number);
  if (it == t.notices.end()) return false;
  *notice = it->second.notice;
  uint64_t order = it->second.order;
  t.notices.erase(it);
  releaseIf(t, [order](const Kept& k) { return k.order < order; });
  return true;
}

void releaseNoticesOf(int socket) {
  Table& t = table();
  Guard g(t.lock);
  releaseIf(t, [socket](const Kept& k) { return k.notice.socket == socket; });
}

size_t keptNotices() {
  Table& t = table();
  Guard g(t.lock);
  return t.notices.size();
}

}  // namespace varn
