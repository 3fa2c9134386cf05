// The four store endpoints (purchase and agent server, each a commercial and
// a test instance) as settings: HKLM "Software\Morvane\Downloader" may name
// each host and port; what it leaves out takes the defaults below. Tests point
// every endpoint at a loopback port of their own this way.
#include "dl_endpoint.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>

#include "windows.h"

namespace {

struct Endpoint {
  const char16_t* hostValue;
  const char* host;
  const char16_t* portValue;
  int port;
  const char16_t* securePortValue;
  int securePort;
};

// [server][test]
const Endpoint kEndpoints[2][2] = {
    {{u"PurchaseHost", "buy.kivo.mrx", u"PurchasePort", 7044, u"PurchaseSecurePort", 9104},
     {u"TestPurchaseHost", "stbuy.kivo.mrx", u"TestPurchasePort", 7044, u"TestPurchaseSecurePort", 9104}},
    {{u"AgentHost", "agent.kivo.mrx", u"AgentPort", 8091, u"AgentSecurePort", 443},
     {u"TestAgentHost", "stagent.kivo.mrx", u"TestAgentPort", 8102, u"TestAgentSecurePort", 443}}};

const char16_t kSettings[] = u"Software\\Morvane\\Downloader";

// A setting's text (ASCII only), or empty when missing.
std::string setting(const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSettings, 0, 0, &key) != ERROR_SUCCESS) return "";
  char16_t value[128] = {};
  DWORD type = 0, size = sizeof value - sizeof(char16_t);
  std::string text;
  if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) == ERROR_SUCCESS &&
      type == REG_SZ) {
    for (const char16_t* c = value; *c; ++c) {
      if (*c > 0x7E) return RegCloseKey(key), std::string();
      text += static_cast<char>(*c);
    }
  }
  RegCloseKey(key);
  return text;
}

// The endpoint's host: its setting, or the default.
std::string hostOf(const Endpoint& e) {
  std::string host = setting(e.hostValue);
  return DL_IsHostText(host.c_str()) ? host : e.host;
}

}  // namespace

extern "C" {

int DL_PercentEncode(const char* text, char* out, size_t size) {
  if (!text || !out || size == 0) return -1;
  static const char kHex[] = "0123456789ABCDEF";
  size_t n = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; ++c) {
    bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9') || *c == '-' ||
                 *c == '.' || *c == '_' || *c == '~';
    size_t need = plain ? 1 : 3;
    if (n + need >= size) return -1;
    if (plain) {
      out[n++] = static_cast<char>(*c);
    } else {
      out[n++] = '%';
      out[n++] = kHex[*c >> 4];
      out[n++] = kHex[*c & 15];
    }
  }
  out[n] = 0;
  return static_cast<int>(n);
}

int DL_IsStoreHost(const char* host) {
  if (!DL_IsHostText(host)) return 0;
  for (const auto& server : kEndpoints)
    for (const Endpoint& e : server) {
      if (strcasecmp(hostOf(e).c_str(), host) == 0) return 1;
    }
  return 0;
}

int DL_Endpoint(int server, int secure, int test, char* out, size_t size) {
  const Endpoint& e = kEndpoints[server == DL_SERVER_AGENT ? 1 : 0][test ? 1 : 0];
  std::string host = hostOf(e);
  std::string port = setting(secure ? e.securePortValue : e.portValue);
  if (!DL_IsPortText(port.c_str())) port = std::to_string(secure ? e.securePort : e.port);
  int n = std::snprintf(out, size, "%s:%s", host.c_str(), port.c_str());
  return n > 0 && static_cast<size_t>(n) < size ? 1 : -1;
}

}  // extern "C"
