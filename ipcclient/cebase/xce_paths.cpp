// Handset paths of the run-time's callers turned into host paths and texts.
#include "xce_paths.h"

#include <cerrno>
#include <climits>
#include <vector>

#include "handset.h"
#include "windows.h"

namespace xce {

std::u16string narrowToWide(const char* text) {
  if (!text || !*text) return std::u16string();
  // Code page 949 is the Korean code page. With length -1 the count n includes the terminator, so
  // the second call fills w completely and the result stops at that NUL.
  int n = MultiByteToWideChar(949, 0, text, -1, nullptr, 0);
  if (n <= 0) return std::u16string();
  std::vector<WCHAR> w(static_cast<size_t>(n));
  MultiByteToWideChar(949, 0, text, -1, w.data(), n);
  return std::u16string(w.data());
}

static std::string wideTo(UINT codePage, const char16_t* text) {
  if (!text || !*text) return std::string();
  int n = WideCharToMultiByte(codePage, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::vector<char> s(static_cast<size_t>(n));
  WideCharToMultiByte(codePage, 0, text, -1, s.data(), n, nullptr, nullptr);
  return std::string(s.data());
}

std::string wideToNarrow(const char16_t* text) { return wideTo(949, text); }

std::string narrowToUtf8(const char* text) { return wideTo(CP_UTF8, narrowToWide(text).c_str()); }

bool hostPath(const char* handsetPath, std::string& out) {
  if (!handsetPath || !*handsetPath) {
    errno = ENOENT;
    return false;
  }
  // HsHostPath takes UTF-8, so the Korean-code-page path is converted first; text that fails to
  // convert becomes empty and fails just below.
  std::string utf8 = narrowToUtf8(handsetPath);
  std::vector<char> buf(PATH_MAX);
  if (utf8.empty() || HsHostPath(utf8.c_str(), buf.data(), buf.size()) != 0) {
    // When HsRoot() is set the handset exists, so the failure is taken as a path too long for
    // PATH_MAX bytes; without a root it is ENOENT.
    errno = HsRoot() ? ENAMETOOLONG : ENOENT;
    return false;
  }
  out = buf.data();
  return true;
}

}  // namespace xce
