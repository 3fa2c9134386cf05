// Notices posted to the main loop. The record stays in this process's table
// and the event carries its number, so a 64-bit record never has to fit a
// 32-bit event word and a stale number names nothing.
#include "socket_notice.h"

#include <mutex>
#include <unordered_map>

#include "kernel_state.h"
#include "windows.h"

namespace varn {

namespace {

// Numbers start well above the Wi-Fi notice's parameters (6 and 7).
constexpr int32_t kFirstNumber = 0x10000;

struct Table {
  std::mutex lock;
  std::unordered_map<int32_t, SocketNotice> notices;
  int32_t next = kFirstNumber;
};

// Never destroyed: the library's threads may post while the process ends.
Table& table() {
  static Table* t = new Table;
  return *t;
}

int32_t keep(Table& t, const SocketNotice& notice) {
  std::lock_guard<std::mutex> g(t.lock);
  int32_t number = t.next;
  while (t.notices.count(number)) number = number == INT32_MAX ? kFirstNumber : number + 1;
  t.next = number == INT32_MAX ? kFirstNumber : number + 1;
  t.notices.emplace(number, notice);
  return number;
}

}  // namespace

bool postNotice(const SocketNotice& notice) {
  HWND window = eventWindow();
  if (!window) return false;
  Table& t = table();
  int32_t number = keep(t, notice);
  WPARAM user = static_cast<uint32_t>(notice.user);
  if (PostMessageW(window, TKNL_EV_STATE_NOTICE, user, number)) return true;
  SocketNotice dropped;
  takeNotice(number, &dropped);
  return false;
}

bool takeNotice(int32_t number, SocketNotice* notice) {
  Table& t = table();
  std::lock_guard<std::mutex> g(t.lock);
  auto it = t.notices.find(number);
  if (it == t.notices.end()) return false;
  *notice = it->second;
  t.notices.erase(it);
  return true;
}

}  // namespace varn
