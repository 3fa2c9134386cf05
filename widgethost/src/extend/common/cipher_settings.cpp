// The cipher keys as registry settings of the program, read at first use.
#include "cipher_settings.h"

#include <cstring>
#include <mutex>

#include "windows.h"

namespace {

const WCHAR kKey[] = u"Software\\Morvane\\VARN";
constexpr int kKeyBytes = 16;

struct Setting {
  const WCHAR* name;
  const char* shipped;
  char value[kKeyBytes + 1];
  std::once_flag once;
};

Setting g_default = {u"CipherDefaultKey", "#71&kumebrasz-q9", {}, {}};
Setting g_host = {u"CipherKey", "ta$mu$kronbelfix", {}, {}};

// A text value of the registry key narrowed to bytes (the keys are ASCII); only its first 16 bytes count. A
// missing, empty or non-text value leaves the shipped key.
void load(Setting& s) {
  std::strncpy(s.value, s.shipped, kKeyBytes);
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
  WCHAR text[64] = {0};
  DWORD type = 0, size = sizeof text - sizeof(WCHAR);
  if (RegQueryValueExW(key, s.name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS &&
      type == REG_SZ && text[0]) {
    std::memset(s.value, 0, sizeof s.value);
    for (int i = 0; i < kKeyBytes && text[i]; ++i) s.value[i] = char(text[i] & 0xFF);
  }
  RegCloseKey(key);
}

const char* valueOf(Setting& s) {
  std::call_once(s.once, [&] { load(s); });
  return s.value;
}

}  // namespace

const char* cipher_default_key(void) { return valueOf(g_default); }
const char* cipher_host_key(void) { return valueOf(g_host); }
