// libFuzzer target over the CAB installer's package description reader: any bytes are read without a fault,
// and whatever it accepts never names a path that leaves its folder.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "package.h"

namespace {

// A relative path as the installer joins it below a folder: every component a plain name.
void checkRelative(const std::string& p) {
  if (p.empty() || p[0] == '\\' || p.back() == '\\') std::abort();
  size_t start = 0;
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i < p.size() && p[i] != '\\') {
      if (p[i] == '/' || p[i] == ':' || static_cast<unsigned char>(p[i]) < 0x20) std::abort();
      continue;
    }
    std::string c = p.substr(start, i - start);
    if (c.empty() || c.find_first_not_of(". ") == std::string::npos) std::abort();
    start = i + 1;
  }
  if (wceload::charCount(p) > wceload::kMaxPathChars) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  wceload::Package p;
  std::string error;
  if (!wceload::parsePackage(reinterpret_cast<const char*>(data), size, p, error)) {
    if (error.empty() || !p.name.empty() || !p.files.empty()) std::abort();
    return 0;
  }
  checkRelative(p.name);
  if (p.name.find('\\') != std::string::npos) std::abort();
  if (!p.folder.empty()) checkRelative(p.folder.substr(1));
  for (const auto& f : p.files) checkRelative(f.source), checkRelative(f.target);
  for (const auto& s : p.shortcuts) checkRelative(s.name), checkRelative(s.target);
  if (!p.setupLibrary.empty()) checkRelative(p.setupLibrary);
  if (p.files.size() > wceload::kMaxFiles || p.shortcuts.size() > wceload::kMaxShortcuts) std::abort();
  if (p.pauseMs < 0 || p.pauseMs > wceload::kMaxPauseMs) std::abort();
  return 0;
}
