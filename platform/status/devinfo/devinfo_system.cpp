// Device facts: the subscriber, the time zone, the network, the hardware
// address, the storage card and the values of the device information file.
#include "devinfo_system.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "connmgr_status.h"
#include "devinfo_profile.h"
#include "devinfo_sysinfo.h"
#include "iphlpapi.h"
#include "regext.h"
#include "status_setting_map.h"
#include "status_text.h"
#include "text_convert.h"
#include "varn_container.h"
#include "varn_types.h"
#include "virtual_path.h"
#include "windows.h"

namespace varn {

namespace {

// Room for the MIN setting's text, including its terminating zero; a longer stored value makes
// readStringSetting fail, and then imei fails too.
constexpr size_t kMinBytes = 80;

// Gives the result of TStr_hash over the MIN setting as lowercase hex text, so it is empty of any
// digits only when the setting cannot be read; the 16-byte scratch buffer holds any 32-bit value
// in hex plus its zero.
int imei(char* buffer, int size) {
  char min[kMinBytes] = {};
  if (readStringSetting("MIN", min, sizeof min) != VARN_SUCCESS) return VARN_FAILURE;
  char text[16];
  std::snprintf(text, sizeof text, "%x", TStr_hash(min));
  return giveText(text, buffer, size);
}

// Gives the active zone's name and its whole-hour bias, with " DST" added while daylight time
// applies; for example, a Bias of -540 minutes prints as "-9".
int timeZone(char* buffer, int size) {
  TIME_ZONE_INFORMATION tz{};
  DWORD id = GetTimeZoneInformation(&tz);
  if (id == TIME_ZONE_ID_UNKNOWN) return VARN_FAILURE;
  bool daylight = id == TIME_ZONE_ID_DAYLIGHT;
  // Both names are 32-character arrays, so this keeps narrowText from running past the end of a
  // name that fills its array.
  tz.StandardName[31] = tz.DaylightName[31] = 0;
  char text[160];
  std::snprintf(text, sizeof text, daylight ? "%s %d DST" : "%s %d",
                narrowText(daylight ? tz.DaylightName : tz.StandardName).c_str(), static_cast<int>(tz.Bias / 60));
  return giveText(text, buffer, size);
}

// Counts only connected links: NIC and PC links always count, and cellular links count only for
// the three listed subtypes.
bool carriesData(const CONNMGR_CONNECTION_DETAILED_STATUS& s) {
  if (s.dwConnectionStatus != CONNMGR_STATUS_CONNECTED) return false;
  if (s.dwType == CM_CONNTYPE_NIC || s.dwType == CM_CONNTYPE_PC) return true;
  return s.dwType == CM_CONNTYPE_CELLULAR &&
         (s.dwSubtype == CM_CONNSUBTYPE_CELLULAR_EDGE || s.dwSubtype == CM_CONNSUBTYPE_CELLULAR_UMTS ||
          s.dwSubtype == CM_CONNSUBTYPE_CELLULAR_HSDPA);
}

// The first query asks only for the byte count; zero bytes means there are no connections, and the
// result is then "NETCLOSED".
int network(char* buffer, int size) {
  DWORD bytes = 0;
  ConnMgrQueryDetailedStatus(nullptr, &bytes);
  bool open = false;
  if (bytes) {
    std::unique_ptr<char[]> space(new (std::nothrow) char[bytes]);
    if (!space) return VARN_FAILURE;
    auto* list = reinterpret_cast<CONNMGR_CONNECTION_DETAILED_STATUS*>(space.get());
    if (ConnMgrQueryDetailedStatus(list, &bytes) != S_OK) return VARN_FAILURE;
    // Walks the whole pNext chain, so one qualifying connection anywhere in the list is enough for
    // "NETOPEN".
    for (auto* s = list; s; s = s->pNext) open = open || carriesData(*s);
  }
  return giveText(open ? "NETOPEN" : "NETCLOSED", buffer, size);
}

// Uses only the first adapter the system lists, and only when it is Ethernet with at least six
// address bytes.
int hardwareAddress(char* buffer, int size) {
  // 14 bytes hold twelve hex digits, the newline and the terminating zero, which is exactly the
  // limit passed to snprintf below.
  if (size < 14) return VARN_ERR_BUFFER_SMALL;
  ULONG bytes = 0;
  if (GetAdaptersInfo(nullptr, &bytes) != ERROR_BUFFER_OVERFLOW || !bytes) return VARN_FAILURE;
  std::unique_ptr<char[]> space(new (std::nothrow) char[bytes]);
  if (!space) return VARN_FAILURE;
  auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(space.get());
  if (GetAdaptersInfo(first, &bytes) != 0 || first->Type != MIB_IF_TYPE_ETHERNET || first->AddressLength < 6)
    return VARN_FAILURE;
  const BYTE* a = first->Address;
  std::snprintf(buffer, 14, "%02X%02X%02X%02X%02X%02X\n", a[0], a[1], a[2], a[3], a[4], a[5]);
  return VARN_SUCCESS;
}

// Gives "/abspath/" followed by the storage card's folder, and only when that folder resolves to
// an existing directory; no folder or no directory gives -16.
int storageCard(char* buffer, int size) {
  WCHAR folder[261] = {};
  if (RegistryGetString(HKEY_LOCAL_MACHINE, u"\\System\\StorageManager\\Profiles\\SDMemory", u"Folder", folder, 261) !=
          S_OK ||
      !folder[0])
    return VARN_ERR_NO_SERVICE;
  std::string path = "/abspath/" + narrowText(folder);
  // The size check comes before the path is resolved, so a buffer that is too small gives -18 even
  // when the card is absent.
  if (size < 0 || path.size() + 1 > static_cast<size_t>(size)) return VARN_ERR_BUFFER_SMALL;
  char native[kNativePathSize];
  WideText wide = resolveVirtualPath(path.c_str(), native) ? wideFromNarrow(native) : WideText();
  DWORD attributes = wide ? GetFileAttributesW(wide.get()) : INVALID_FILE_ATTRIBUTES;
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return VARN_ERR_NO_SERVICE;
  return giveText(path, buffer, size);
}

struct Fixed {
  const char* key;
  const char* text;  // null: nothing is written
};

// Keys answered with constant text; a null text returns success with the buffer left untouched.
const Fixed kFixed[] = {{"VERSION", "Ver 1.07.00 Rev 1.00.00"},
                        {"MNC", "05"},
                        {"MCC", "0450"},
                        {"NODEB_ID", nullptr},
                        {"RNC_ID", nullptr},
                        {"MSC_ID", nullptr}};
const char* const kWithout[] = {"INT_MEM_BLOCK", "EXT_MEM_BLOCK", "LCD", "CODEC_LIST", "LANGUAGE"};

}  // namespace

// Checks in a fixed order: unsupported keys, constant keys, keys with their own readers, and then
// the sysinfo file, which returns the -16 for any other key.
int systemStatusValue(const char* key, char* buffer, int size) {
  for (const char* k : kWithout)
    if (std::strcmp(k, key) == 0) return VARN_ERR_NOT_SUPPORTED;
  for (const auto& f : kFixed)
    if (std::strcmp(f.key, key) == 0) return f.text ? giveText(f.text, buffer, size) : VARN_SUCCESS;
  struct Source {
    const char* key;
    int (*read)(char*, int);
  };
  static const Source kSources[] = {
      {"MIN", [](char* b, int s) { return readStringSetting("MIN", b, s); }},
      {"IMSI", [](char* b, int s) { return readStringSetting("IMSI", b, s); }},
      {"StoragePath", [](char* b, int s) { return readStringSetting("StoragePath", b, s); }},
      {"IMEI", imei},
      {"TIMEZONE", timeZone},
      {"NET", network},
      {"BT_MAC_ADDRESS", hardwareAddress},
      {"MMC", storageCard},
      {"PROFILEURI", deviceProfileString},
  };
  for (const auto& s : kSources)
    if (std::strcmp(s.key, key) == 0) return s.read(buffer, size);
  return sysinfoValue(key, buffer, size);
}

// Builds the summary in a std::string and then copies at most size - 1 bytes plus a zero; for
// example, a 30-character summary in a 10-byte buffer keeps 9 characters. The size must be at
// least 1.
void packageVersionSummary(char* buffer, int size) {
  struct Package {
    const char* label;
    const WCHAR* key;
  };
  static const Package kPackages[] = {
      {"PortalView Ver ", u"\\Software\\Apps\\Morvane PortalView"},
      {"ReelViewer Ver ", u"\\Software\\Apps\\Morvane ReelViewer"},
      {"MartAgent Ver ", u"\\Software\\Apps\\Morvane MartAgent"},
      {"Downloader Ver ", u"\\Software\\Apps\\Morvane ZELDownloader"},
      {"TILERunner Ver ", u"\\Software\\Apps\\Morvane TILERunner"},
      {"FeedAgent Ver ", u"\\Software\\Apps\\Morvane FeedAgent"},
      {"DRM Ver ", u"\\Software\\Apps\\Morvane DRM"},
  };
  std::string text = "VARN_DL Ver 1.07 (";
  for (const auto& p : kPackages) {
    WCHAR version[64] = {};
    // A package without a readable Version value is left out of the list.
    if (RegistryGetString(HKEY_LOCAL_MACHINE, p.key, u"Version", version, 64) != S_OK) continue;
    text += p.label;
    text += narrowText(version).substr(0, 4);
    text += "; ";
  }
  text += ")";
  size_t n = text.size() < static_cast<size_t>(size) ? text.size() : static_cast<size_t>(size) - 1;
  std::memcpy(buffer, text.c_str(), n);
  buffer[n] = 0;
}

}  // namespace varn
