// Text of the manager: the Korean code page of its files and packets, UTF-16 of its windows and registry.
#pragma once
#include <string>
#include <vector>

#include "windows.h"

namespace ambroker {

inline std::u16string wideText(const std::string& narrow) {
  if (narrow.empty()) return std::u16string();
  int n = MultiByteToWideChar(949, 0, narrow.c_str(), -1, nullptr, 0);
  if (n <= 0) return std::u16string();
  std::vector<WCHAR> w(static_cast<size_t>(n));
  MultiByteToWideChar(949, 0, narrow.c_str(), -1, w.data(), n);
  return std::u16string(w.data());
}

inline std::string narrowText(const std::u16string& wide) {
  if (wide.empty()) return std::string();
  int n = WideCharToMultiByte(949, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::vector<char> s(static_cast<size_t>(n));
  WideCharToMultiByte(949, 0, wide.c_str(), -1, s.data(), n, nullptr, nullptr);
  return std::string(s.data());
}

// How many bytes of `narrow` fit into `limit` without cutting a double-byte
// character of the Korean code page in two (a lead byte is 0x81 or above).
inline size_t narrowFit(const std::string& narrow, size_t limit) {
  size_t at = 0;
  while (at < narrow.size()) {
    size_t step = static_cast<unsigned char>(narrow[at]) >= 0x81 && at + 1 < narrow.size() ? 2 : 1;
    if (at + step > limit) break;
    at += step;
  }
  return at;
}

}  // namespace ambroker
