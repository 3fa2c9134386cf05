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
  // Points into name, noAliases and addressList, so the entry stays valid only as long as those
  // members are unchanged.
  hostent entry{};
  std::string name;
  std::vector<uint32_t> addresses;
  // Pointers to each element of addresses, followed by a null terminator, in the form h_addr_list
  // needs.
  std::vector<char*> addressList;
  // An alias list holding only its null terminator, meaning no aliases.
  char* noAliases[1] = {nullptr};
};

// Each thread has its own entry and buffer, so a later call on the same thread overwrites what an
// earlier one returned.
thread_local HostEntry t_host;
thread_local char t_dotted[16];

}  // namespace

struct hostent* gethostbyname(const char* name) {
  // The comma expression records the Winsock error and still returns nullptr.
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
  // The addresses are copied in before pointers to them are taken, because assigning the vector
  // may move its elements and leave earlier pointers dangling.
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

namespace {

// One answer of getaddrinfo with its address record beside it, freed as one.
struct Answer {
  // info must stay the first member: the list handed out points at it, and freeaddrinfo casts that
  // pointer back to the whole Answer.
  addrinfo info;
  sockaddr_in address;
};

// An absent or empty service gives port 0. Otherwise only up to five decimal digits are accepted,
// so "8080" gives 8080, "65536" fails the range test and "123456" fails at its sixth character.
// Service names such as "http" are not looked up.
bool decimalPort(const char* service, uint16_t* port) {
  if (!service || !*service) {
    *port = 0;
    return true;
  }
  unsigned long value = 0;
  for (const char* c = service; *c; ++c) {
    if (*c < '0' || *c > '9' || c - service >= 5) return false;
    value = value * 10 + static_cast<unsigned long>(*c - '0');
  }
  if (value > 65535) return false;
  *port = static_cast<uint16_t>(value);
  return true;
}

}  // namespace

int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints, struct addrinfo** result) {
  if (!result) return EAI_FAIL;
  *result = nullptr;
  // Unlike the other failures, this one returns a Winsock error code, not an EAI code.
  if (!ws::started()) return WSANOTINITIALISED;
  if (!node && !service) return EAI_NONAME;
  int flags = hints ? hints->ai_flags : 0;
  int family = hints ? hints->ai_family : AF_UNSPEC;
  int type = hints ? hints->ai_socktype : 0;
  int protocol = hints ? hints->ai_protocol : 0;
  if (flags & ~(AI_PASSIVE | AI_CANONNAME | AI_NUMERICHOST)) return EAI_BADFLAGS;
  if (family != AF_UNSPEC && family != AF_INET) return EAI_FAMILY;
  if (type != 0 && type != SOCK_STREAM && type != SOCK_DGRAM) return EAI_SOCKTYPE;
  uint16_t port;
  if (!decimalPort(service, &port)) return EAI_SERVICE;
  std::string canonical;
  std::vector<uint32_t> addresses;
  uint32_t numeric;
  // With no node, AI_PASSIVE gives the any-address for binding, and otherwise the loopback
  // address.
  if (!node) {
    addresses.push_back(htonl((flags & AI_PASSIVE) ? INADDR_ANY : INADDR_LOOPBACK));
  } else if (hostnet::parseAddress(node, &numeric)) {
    addresses.push_back(numeric);
    canonical = node;
  } else if (flags & AI_NUMERICHOST) {
    return EAI_NONAME;
  } else {
    switch (hostnet::resolve(node, canonical, addresses)) {
      case 0: break;
      // Both "not found" and "no data" become EAI_NONAME.
      case 1: case 3: return EAI_NONAME;
      case 2: return EAI_AGAIN;
      default: return EAI_FAIL;
    }
  }
  // One answer per address and socket type asked (both when none was).
  const int types[] = {SOCK_STREAM, SOCK_DGRAM};
  addrinfo** tail = result;
  // Two addresses with no socket type asked give four answers, in the order: stream then datagram
  // for the first address, then the same for the second.
  for (uint32_t a : addresses)
    for (int t : types) {
      if (type != 0 && t != type) continue;
      Answer* answer = new Answer{};
      answer->address.sin_family = AF_INET;
      answer->address.sin_port = htons(port);
      answer->address.sin_addr.s_addr = a;
      addrinfo& info = answer->info;
      info.ai_family = AF_INET;
      info.ai_socktype = t;
      // When the caller names no protocol, TCP goes with stream answers and UDP with datagram
      // answers.
      info.ai_protocol = protocol != 0 ? protocol : (t == SOCK_STREAM ? IPPROTO_TCP : IPPROTO_UDP);
      info.ai_addrlen = sizeof(sockaddr_in);
      info.ai_addr = reinterpret_cast<sockaddr*>(&answer->address);
      // Only the first answer carries the canonical name, and only when a node was given and
      // AI_CANONNAME asked for it.
      if (tail == result && (flags & AI_CANONNAME) && node) {
        info.ai_canonname = new char[canonical.size() + 1];
        std::memcpy(info.ai_canonname, canonical.c_str(), canonical.size() + 1);
      }
      *tail = &info;
      // tail always points at the last link, so each answer is appended in order, and the final
      // ai_next stays null from value initialisation.
      tail = &info.ai_next;
    }
  return 0;
}

void freeaddrinfo(struct addrinfo* list) {
  while (list) {
    addrinfo* next = list->ai_next;
    // ai_canonname is null on every answer but the first, so delete[] does nothing for those.
    delete[] list->ai_canonname;
    // The record is the first member of its answer.
    delete reinterpret_cast<Answer*>(list);
    list = next;
  }
}

uint32_t inet_addr(const char* cp) {
  uint32_t a;
  // A null or unparseable text gives INADDR_NONE.
  if (!cp || !hostnet::parseAddress(cp, &a)) return INADDR_NONE;
  return a;
}

char* inet_ntoa(struct in_addr in) {
  const auto& b = in.S_un.S_un_b;
  // The bytes are printed in memory order, which for a network-order address is the usual dotted
  // order.
  std::snprintf(t_dotted, sizeof t_dotted, "%u.%u.%u.%u", b.s_b1, b.s_b2, b.s_b3, b.s_b4);
  return t_dotted;
}

// Each conversion swaps the bytes on every call, so converting to network order and back are the
// same operation.
uint32_t htonl(uint32_t v) { return __builtin_bswap32(v); }
uint16_t htons(uint16_t v) { return __builtin_bswap16(v); }
uint32_t ntohl(uint32_t v) { return __builtin_bswap32(v); }
uint16_t ntohs(uint16_t v) { return __builtin_bswap16(v); }
