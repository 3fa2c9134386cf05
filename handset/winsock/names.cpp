// Host names and address texts: the system resolver behind gethostbyname,
// dotted addresses, and network byte order.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host_sockets.h"
#include "socket_table.h"

namespace {

// The host entry of the calling thread, as Winsock keeps one per thread.
struct HostEntry {
  hostent entry{};
  std::string name;
  std::vector<uint32_t> addresses;
  std::vector<char*> addressList;
  char* noAliases[1] = {nullptr};
};

thread_local HostEntry t_host;
thread_local char t_dotted[16];

}  // namespace

struct hostent* gethostbyname(const char* name) {
  if (!ws::started()) return ws::fail(WSANOTINITIALISED), nullptr;
  if (!name) return ws::fail(WSAEFAULT), nullptr;
  std::string canonical;
  std::vector<uint32_t> addresses;
  switch (hostnet::resolve(name, canonical, addresses)) {
    case 0: break;
    case 1: return ws::fail(WSAHOST_NOT_FOUND), nullptr;
    case 2: return ws::fail(WSATRY_AGAIN), nullptr;
    case 3: return ws::fail(WSANO_DATA), nullptr;
    default: return ws::fail(WSANO_RECOVERY), nullptr;
  }
  HostEntry& h = t_host;
  h.name = canonical;
  h.addresses = addresses;
  h.addressList.clear();
  for (auto& a : h.addresses) h.addressList.push_back(reinterpret_cast<char*>(&a));
  h.addressList.push_back(nullptr);
  h.entry.h_name = &h.name[0];
  h.entry.h_aliases = h.noAliases;
  h.entry.h_addrtype = AF_INET;
  h.entry.h_length = 4;
  h.entry.h_addr_list = h.addressList.data();
  return &h.entry;
}

uint32_t inet_addr(const char* cp) {
  uint32_t a;
  if (!cp || !hostnet::parseAddress(cp, &a)) return INADDR_NONE;
  return a;
}

char* inet_ntoa(struct in_addr in) {
  const auto& b = in.S_un.S_un_b;
  std::snprintf(t_dotted, sizeof t_dotted, "%u.%u.%u.%u", b.s_b1, b.s_b2, b.s_b3, b.s_b4);
  return t_dotted;
}

uint32_t htonl(uint32_t v) { return __builtin_bswap32(v); }
uint16_t htons(uint16_t v) { return __builtin_bswap16(v); }
uint32_t ntohl(uint32_t v) { return __builtin_bswap32(v); }
uint16_t ntohs(uint16_t v) { return __builtin_bswap16(v); }
