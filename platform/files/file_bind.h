// Files and folders by native handset path: the work behind the TFS_ family.
#pragma once
#include <cstdint>
#include <cstdio>

#include "varn_fs.h"

// An open file: owns one stream, closed when the handle is released.
struct TfsFileHandle {
  explicit TfsFileHandle(FILE* s) : stream(s) {}
  virtual ~TfsFileHandle() {
    if (stream) std::fclose(stream);
  }
  TfsFileHandle(const TfsFileHandle&) = delete;
  TfsFileHandle& operator=(const TfsFileHandle&) = delete;
  FILE* stream;
};

namespace varn {

// Each takes a resolved native path (never empty).
TfsFileHandle* openFile(const char* native, const char* mode);
int makeDirectory(const char* native);
int removeDirectory(const char* native);
int renamePath(const char* from, const char* to);
int removeFile(const char* native);
int truncateFile(const char* native, int32_t length);
int countEntries(const char* native);
int listEntries(const char* native, char* buffer, int size);
int isDirectory(const char* native);
int64_t fileSize(const char* native);
uint64_t fileTime(const char* native, int selector);
int accessPath(const char* native, int mode);
int64_t storeSpace(bool total);

}  // namespace varn
