// Virtual paths: how a path of the platform API becomes a native handset path.
#pragma once
#include <string>

namespace varn {

constexpr size_t kNativePathSize = 260;  // 259 bytes and the NUL

// The places the resolver needs, each read afresh when asked.
class PathLookups {
 public:
  virtual ~PathLookups() = default;
  // The platform home with '\' separators ("\VARN" by default).
  virtual std::string platformHome() const = 0;
  // The storage volume of installed contents, without leading separator.
  virtual std::string storagePath() const = 0;
  virtual std::string storageCardFolder() const = 0;
  // The running program's folder through its last separator, '/' form.
  virtual std::string applicationHome() const = 0;
};

// The lookups of the running program: the registry and its own executable.
const PathLookups& handsetLookups();

// Resolves into `out` (kNativePathSize bytes, cleared first). A refused path
// resolves to the empty string and gives false: one that begins with '.'
// (other than "./"), one whose ".." would leave the area its prefix names,
// and one whose native path would not fit.
bool resolveVirtualPath(const char* path, char* out, const PathLookups& lookups = handsetLookups());

// The running program's executable with '/' separators (UTF-16).
std::u16string moduleFileName();

}  // namespace varn
