/*
 * Reads text values from the store's settings key under HKLM and builds the Cookie session value
 * from one of them. QVLStd_getSessionValue relies on QVLStd_readStoreSetting, which refuses names
 * of 64 or more characters, values that are not REG_SZ, and any character outside 0x20 to 0x7E,
 * then checks the text again for header use and otherwise falls back to the built-in value.
 */
#include "qvlstd_settings.h"

#include <cstdio>
#include <cstring>

#include "windows.h"

namespace {

const char16_t kStoreSettings[] = u"Software\\Morvane\\Store";
constexpr const char* kDefaultSession = "82nbxwe,3150mtqrp2zh";

}  // namespace

bool QVLStd_readStoreSetting(const char* name, char* out, int size) {
  if (!out || size < 1) return false;
  out[0] = 0;
  if (!name) return false;
  char16_t wide[64] = {};
  size_t n = std::strlen(name);
  // The name must leave room for a terminator in wide; each byte is widened by its value.
  if (n >= sizeof wide / sizeof wide[0]) return false;
  for (size_t i = 0; i < n; ++i) wide[i] = static_cast<unsigned char>(name[i]);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStoreSettings, 0, 0, &key) != ERROR_SUCCESS) return false;
  char16_t value[256] = {};
  DWORD type = 0, bytes = sizeof value - sizeof(char16_t);
  LONG rc = RegQueryValueExW(key, wide, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  int length = 0;
  for (const char16_t* c = value; *c; ++c, ++length)
    if (*c < 0x20 || *c > 0x7E || length + 1 >= size) {
      out[0] = 0;
      return false;
    }
  for (int i = 0; i < length; ++i) out[i] = static_cast<char>(value[i]);
  out[length] = 0;
  return true;
}

void QVLStd_getSessionValue(char* out, int size) {
  if (!out || size < 1) return;
  char value[128];
  // It goes into a header line: printable characters only, no separator of cookies.
  bool usable = QVLStd_readStoreSetting("SessionValue", value, sizeof value) && value[0];
  for (const char* c = value; usable && *c; ++c)
    if (*c < 0x21 || *c > 0x7E || *c == ';') usable = false;
  // snprintf cuts the result to size - 1 characters.
  std::snprintf(out, static_cast<size_t>(size), "%s", usable ? value : kDefaultSession);
}
