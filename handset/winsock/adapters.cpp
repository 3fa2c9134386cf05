// The IP helper's adapter list: the handset's one network adapter, with the
// hardware address of the profile ("net.mac") and its kind ("net.adapter":
// "ethernet" (type 6, the default), "wireless" (type 71) or "none").
#include <cstdio>
#include <cstring>
#include <string>

#include "handset.h"
#include "internal.h"
#include "iphlpapi.h"

namespace {

// Profile lookup in which an empty value counts as unset.
std::string profile(const char* key, const char* fallback) {
  std::string v = hs::profile(key);
  return v.empty() ? fallback : v;
}

// Needs six colon-separated fields of up to two hex digits each. Any trailing text fills the %c,
// making the count 7, so parsing fails.
bool parseMac(const std::string& text, BYTE out[6]) {
  unsigned v[6];
  char end;
  if (std::sscanf(text.c_str(), "%2x:%2x:%2x:%2x:%2x:%2x%c", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &end) != 6)
    return false;
  for (int i = 0; i < 6; ++i) out[i] = static_cast<BYTE>(v[i]);
  return true;
}

}  // namespace

// Checks run in this order: a missing size pointer, then kind none or a bad MAC (ERROR_NO_DATA),
// then a null or short buffer, answered with the size of one entry. Zeroing the entry leaves its
// Next link null, so the list holds one adapter.
extern "C" DWORD GetAdaptersInfo(PIP_ADAPTER_INFO info, ULONG* size) {
  if (!size) return ERROR_INVALID_PARAMETER;
  std::string kind = profile("net.adapter", "ethernet");
  if (kind == "none") return ERROR_NO_DATA;
  BYTE mac[6];
  if (!parseMac(profile("net.mac", "00:16:6C:4D:31:0A"), mac)) return ERROR_NO_DATA;
  if (!info || *size < sizeof(IP_ADAPTER_INFO)) {
    *size = sizeof(IP_ADAPTER_INFO);
    return ERROR_BUFFER_OVERFLOW;
  }
  std::memset(info, 0, sizeof *info);
  bool wireless = kind == "wireless";
  std::snprintf(info->AdapterName, sizeof info->AdapterName, "%s", wireless ? "WLAN1" : "ETH1");
  std::snprintf(info->Description, sizeof info->Description, "%s",
                wireless ? "Simulated wireless adapter" : "Simulated network adapter");
  info->AddressLength = 6;
  std::memcpy(info->Address, mac, 6);
  info->Index = 1;
  info->ComboIndex = 1;
  info->Type = wireless ? IF_TYPE_IEEE80211 : MIB_IF_TYPE_ETHERNET;
  return ERROR_SUCCESS;
}
