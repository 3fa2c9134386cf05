// The version comparisons of the downloader and of the upgrader. A field is
// the text between dots, read as the decimal number at its start; a field
// longer than 31 characters makes the version malformed.
#include "dl_version.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "dl_trace.h"

namespace {

constexpr size_t kMaxField = 31;

// The value of one field, or false when it is too long.
bool fieldValue(const char* begin, size_t length, int* value) {
  if (length > kMaxField) return false;
  char field[kMaxField + 1] = {};
  std::memcpy(field, begin, length);
  *value = std::atoi(field);
  return true;
}

// The next field of text from *at: up to the next dot (false when there is
// none and `needDot` is set) or to the end.
bool nextField(const char** at, bool needDot, int* value) {
  const char* dot = std::strchr(*at, '.');
  if (!dot && needDot) return false;
  size_t length = dot ? static_cast<size_t>(dot - *at) : std::strlen(*at);
  if (!fieldValue(*at, length, value)) return false;
  *at = dot ? dot + 1 : *at + length;
  return true;
}

}  // namespace

extern "C" {

int CheckVersionFormat(const char* version) {
  if (!version) return -1;
  int dots = 0;
  for (const char* c = version; *c && dots < 2; ++c)
    if (*c == '.') ++dots;
  return dots;
}

int CheckContentsVersion(const char* oldVersion, const char* newVersion) {
  if (!oldVersion || !newVersion) return -1;
  DL_Trace("CheckContentsVersion()_[pszOldVer:%s, pszNewVer:%s] \n", oldVersion, newVersion);
  if (CheckVersionFormat(oldVersion) < 0) return -1;
  // A two-field new version is padded on a copy: the caller's text may have no room.
  std::string padded = newVersion;
  switch (CheckVersionFormat(newVersion)) {
    case 2:
      break;
    case 1:
      padded += ".00";
      break;
    default:
      return -1;
  }
  const char* o = oldVersion;
  const char* n = padded.c_str();
  for (int field = 0; field < 3; ++field) {
    bool last = field == 2;
    int oldValue = 0, newValue = 0;
    if (last) {
      if (!fieldValue(o, std::strlen(o), &oldValue) || !fieldValue(n, std::strlen(n), &newValue)) return -1;
    } else if (!nextField(&o, true, &oldValue) || !nextField(&n, true, &newValue)) {
      return -1;
    }
    DL_Trace("CheckContentsVersion()_[nOldVer:%d, nNewVer:%d] \n", oldValue, newValue);
    if (oldValue < newValue) return 1;
    if (oldValue > newValue) return 0;
  }
  return 0;
}

int Util_CheckVersionFormat(const char* version) {
  if (!version || !std::strchr(version, '.')) return -1;
  return 2;
}

int Util_CheckContentsVersion(const char* oldVersion, const char* newVersion) {
  if (!oldVersion || !newVersion) return -1;
  if (Util_CheckVersionFormat(oldVersion) < 0 || Util_CheckVersionFormat(newVersion) < 0) return -1;
  DL_Trace("Util_CheckContentsVersion()_[pszOldVer:%s, pszNewVer:%s] \n", oldVersion, newVersion);
  const char* o = oldVersion;
  const char* n = newVersion;
  int oldValue = 0, newValue = 0;
  if (!nextField(&o, true, &oldValue)) {
    DL_Trace("Fail Old ContentsVersion \n");
    return -1;
  }
  if (!nextField(&n, true, &newValue)) {
    DL_Trace("Fail New ContentsVersion \n");
    return -1;
  }
  DL_Trace("Util_CheckContentsVersion()_[nOldVer:%d, nNewVer:%d] \n", oldValue, newValue);
  if (oldValue != newValue) return oldValue < newValue ? 1 : 0;
  // The rest after the first dot is read as one number: "17.05" gives 17.
  if (!fieldValue(o, std::strlen(o), &oldValue) || !fieldValue(n, std::strlen(n), &newValue)) return -1;
  DL_Trace("Util_CheckContentsVersion()_[nOldVer:%d, nNewVer:%d] \n", oldValue, newValue);
  if (oldValue != newValue) return oldValue < newValue ? 1 : 0;
  return 0;
}

}  // extern "C"
