// The log a probe program writes for its test to read, a line at a time, through the platform's files.
#pragma once
#include <cstdarg>
#include <cstdio>

#include "varn_fs.h"

namespace probe {

inline TfsFileHandle*& logFile() {
  static TfsFileHandle* file = nullptr;
  return file;
}

__attribute__((format(printf, 1, 2))) inline void logLine(const char* format, ...) {
  char line[256];
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (n < 0 || !logFile()) return;
  // A cut line is written as far as it was kept.
  size_t length = static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1;
  TFS_Fwrite(line, 1, length, logFile());
  TFS_Fflush(logFile());
}

}  // namespace probe
