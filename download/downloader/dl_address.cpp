// Checks on the parts of an address that come from outside (a store answer,
// a notification's text): a host and a port must each stay a value of their
// own, so that an address built from them or taken whole keeps the host it names.
#include <cstdlib>
#include <cstring>

#include "dl_endpoint.h"

extern "C" {

int DL_IsHostText(const char* text) {
  if (!text || !*text) return 0;
  for (const char* c = text; *c; ++c)
    if (!((*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '.' || *c == '-'))
      return 0;
  return 1;
}

int DL_IsPortText(const char* text) {
  if (!text || !*text || std::strlen(text) > 5) return 0;
  for (const char* c = text; *c; ++c)
    if (*c < '0' || *c > '9') return 0;
  long port = std::strtol(text, nullptr, 10);
  return port >= 1 && port <= 65535;
}

const char* DL_NotificationAddress(const char* text, char* host, size_t hostSize) {
  static const char kScheme[] = "http://";
  if (host && hostSize) *host = 0;
  const char* address = text ? std::strstr(text, kScheme) : nullptr;
  if (!address || !host || hostSize == 0) return address;
  const char* authority = address + sizeof kScheme - 1;
  size_t length = std::strcspn(authority, "/?#");
  const char* colon = static_cast<const char*>(std::memchr(authority, ':', length));
  size_t hostLength = colon ? static_cast<size_t>(colon - authority) : length;
  if (hostLength >= hostSize) return address;
  if (colon) {
    char port[8] = {};
    size_t portLength = length - hostLength - 1;
    if (portLength >= sizeof port) return address;
    std::memcpy(port, colon + 1, portLength);
    if (!DL_IsPortText(port)) return address;
  }
  std::memcpy(host, authority, hostLength);
  host[hostLength] = 0;
  if (!DL_IsHostText(host)) *host = 0;
  return address;
}

}  // extern "C"
