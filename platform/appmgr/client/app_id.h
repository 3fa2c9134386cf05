// Application ids: the word that names an installed application, its folder and its program file.
#pragma once
#include <cstddef>

namespace appmgr {

// Real applications have ids of exactly this many characters.
constexpr size_t kAppIdLength = 10;

// An id becomes part of a path ("<home>/app/<id>/<id>.exe"), so only ASCII
// letters and digits are accepted: no separator, dot, blank or control
// character can steer the path or the command line it starts.
inline bool isAppIdText(const char* id, size_t minLength, size_t maxLength) {
  if (!id) return false;
  size_t n = 0;
  for (; id[n]; ++n) {
    char c = id[n];
    bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!ok || n >= maxLength) return false;
  }
  return n >= minLength;
}

}  // namespace appmgr
