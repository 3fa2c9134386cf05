// Error lines of the platform library on standard output.
#include "kernel_log.h"

#include <cstdio>
#include <cstring>

namespace varn {

void errorLine(const char* file, const char* function, int line, const char* message) {
  const char* base = std::strrchr(file, '/');
  std::printf("[ERROR] ");
  std::printf("[%s:%s:%d] ", base ? base + 1 : file, function, line);
  std::fputs(message, stdout);
  std::fflush(stdout);
}

}  // namespace varn
