// Host-name lookups. Each has its own record and thread, so several may run
// at once. The callback runs on the lookup's thread: a caller may wait on the
// main thread for the answer without holding it up, and hands it over to the
// main thread itself when it needs to.
#include "socket_lookup.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "winsock2.h"

namespace varn {

namespace {

constexpr size_t kNameSize = 260;  // 259 characters and the zero
constexpr int kAttempts = 5;
constexpr uint32_t kFailed = 0xFFFFFFFFu;

struct Lookup {
  char name[kNameSize];
  TNETWORK_HostCB callback;
  intptr_t user;
};

uint32_t resolve(const char* name) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    hostent* host = ::gethostbyname(name);
    if (host && host->h_addr_list && host->h_addr_list[0] && host->h_length == sizeof(uint32_t)) {
      uint32_t address;
      std::memcpy(&address, host->h_addr_list[0], sizeof address);
      return address;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return kFailed;
}

void lookupMain(std::unique_ptr<Lookup> lookup) {
  uint32_t address = resolve(lookup->name);
  if (lookup->callback) lookup->callback(address, lookup->user);
}

}  // namespace

int lookUpHost(const char* name, TNETWORK_HostCB callback, intptr_t user) {
  if (!name) return -1;
  size_t length = std::strlen(name);
  if (length >= kNameSize) return -1;
  auto lookup = std::make_unique<Lookup>();
  std::memcpy(lookup->name, name, length + 1);
  lookup->callback = callback;
  lookup->user = user;
  try {
    std::thread(lookupMain, std::move(lookup)).detach();
  } catch (const std::exception&) {
    return -1;
  }
  return 1;
}

}  // namespace varn
