// Package data and device values: the platform's system status, the package
// registry key and the table of the models the store knows.
#include <cstring>

#include "qvlstd.h"
#include "varn_status.h"

namespace {

// The same key that writeVersion in the launch code writes VERSION into.
const char16_t kPackageKey[] = u"Software\\Morvane\\Package";

struct Model {
  const char* code;
  int id;
  const char* name;
};
// Maps the four-character code from the profile URI to a numeric id and a model name.
const Model kModels[] = {
    {"SS11", 141, "SCH-M490"}, {"SS77", 142, "SCH-M495"}, {"SSZ0", 143, "SCH-M710"},  {"SSLU", 144, "SCH-M715"},
    {"SSZT", 145, "SCH-M720"}, {"SS12", 146, "SCH-M830"}, {"LGF5", 147, "LG-SU210"},  {"SE01", 148, "X1i"},
    {"KSWG", 149, "SPH-M8400"}, {"ZZAE", 150, "SPH-M7350"}, {"HT13", 151, "HD2"},
};

// Caches the first successful match; 0 means not found yet, so a failed lookup is retried on the
// next call.
int g_modelId = 0;
// Holds the raw model code when an id is not in the table; 8 bytes fit the four characters.
char g_modelCode[8];

int systemText(const char* category, const char* key, char* buffer, int size) {
  int rc = TSS_GetSystemStatus(category, key, buffer, size);
  if (rc < 1) {
    buffer[0] = 0;
    return QVLStd_mapResult(rc);
  }
  // Forces termination, so a text that fills the buffer loses its last character.
  buffer[size - 1] = 0;
  return QVLSTD_OK;
}

// A text value of the package key in the handset's code page.
int packageText(const char16_t* name, char* buffer, int size) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPackageKey, 0, 0, &key) != ERROR_SUCCESS) return QVLSTD_UNSUPPORTED;
  WCHAR value[256] = {};
  // One unit is held back so the value stays zero-terminated.
  DWORD type = 0, bytes = sizeof value - sizeof(WCHAR);
  LONG rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return QVLSTD_UNSUPPORTED;
  int needed = WideCharToMultiByte(0, 0, value, -1, nullptr, 0, nullptr, nullptr);
  if (needed <= 0) return QVLSTD_FAIL;
  // Measures first, so a too-small buffer gets no partial text.
  if (needed > size) return QVLSTD_TOO_SMALL;
  return WideCharToMultiByte(0, 0, value, -1, buffer, size, nullptr, nullptr) > 0 ? QVLSTD_OK : QVLSTD_FAIL;
}

// The four characters from the sixth of the profile URI.
int modelCode(char* buffer, int size) {
  char profile[128] = {};
  int rc = systemText("DEV_SYSTEM", "PROFILEURI", profile, sizeof profile);
  if (rc != QVLSTD_OK) return rc;
  if (size < 5) return QVLSTD_TOO_SMALL;
  size_t length = std::strlen(profile);
  // Profile "abcdeSS11xyz" (length 12) gives n = 4, "SS11"; length 7 gives n = 2; length 5 or less
  // gives the empty text.
  size_t n = length > 5 ? (length - 5 < 4 ? length - 5 : 4) : 0;
  std::memcpy(buffer, profile + 5, n);
  buffer[n] = 0;
  return QVLSTD_OK;
}

}  // namespace

int QVLStd_getPackageInfo(const char* name, char* buffer, int size) {
  if (!name || !buffer || size <= 0) return QVLSTD_INVALID;
  buffer[0] = 0;
  struct Status {
    const char* name;
    const char* key;
  };
  static const Status kStatus[] = {
      {"PROFILEURI", "PROFILEURI"}, {"PHONENUMBER", "MIN"}, {"VENDOR", "VENDOR"}, {"CARRIER", "PROVIDER"}};
  for (const Status& s : kStatus)
    if (std::strcmp(name, s.name) == 0) return systemText("DEV_SYSTEM", s.key, buffer, size);
  int rc = QVLSTD_UNSUPPORTED;
  if (std::strcmp(name, "MODEL") == 0)
    rc = modelCode(buffer, size);
  else if (std::strcmp(name, "PACKAGE_AID") == 0)
    rc = packageText(u"AID", buffer, size);
  else if (std::strcmp(name, "PACKAGE_VER") == 0)
    rc = packageText(u"VERSION", buffer, size);
  // Any failure leaves the empty text in the buffer.
  if (rc != QVLSTD_OK) buffer[0] = 0;
  return rc;
}

bool QVLStd_isRoaming() {
  int32_t words[2] = {};
  // Roaming only when the call returns 1 and the first word is 1.
  return TSS_GetSystemStatus("DEV_PHONE", "Roaming", words, sizeof words) == 1 && words[0] == 1;
}

int QVLStd_getDeviceModelId() {
  if (g_modelId) return g_modelId;
  char code[8] = {};
  if (QVLStd_getPackageInfo("MODEL", code, sizeof code) != QVLSTD_OK) return 0;
  for (const Model& m : kModels)
    if (std::strcmp(code, m.code) == 0) g_modelId = m.id;
  return g_modelId;
}

const char* QVLStd_getModelName(int modelId) {
  for (const Model& m : kModels)
    if (m.id == modelId) return m.name;
  // For an id not in the table, returns the current model code whatever id was asked for, in a
  // buffer that each such call rewrites.
  return QVLStd_getPackageInfo("MODEL", g_modelCode, sizeof g_modelCode) == QVLSTD_OK ? g_modelCode : nullptr;
}
