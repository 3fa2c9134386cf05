// handsetctl's debug log command: what the handset's programs wrote to their
// debug output, as a device's debug console shows it; with -f it goes on
// showing what they write until it is stopped.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "ctl_commands.h"
#include "handset.h"

namespace {

// Copies the log from byte `at` on to the standard output; the offset after it. A log
// shorter than `at` was started anew: it is shown from its start.
long showFrom(const std::string& path, long at) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return at;
  if (std::fseek(in, 0, SEEK_END) == 0 && std::ftell(in) < at) at = 0;
  if (std::fseek(in, at, SEEK_SET) == 0) {
    char buffer[8192];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
      std::fwrite(buffer, 1, n, stdout);
      at += static_cast<long>(n);
    }
  }
  std::fclose(in);
  std::fflush(stdout);
  return at;
}

int debugLog(const ctl::Args& a) {
  const bool follow = a.size() == 1 && a[0] == "-f";
  if (!a.empty() && !follow) {
    std::fprintf(stderr, "usage: handsetctl log [-f]\n");
    return 2;
  }
  const char* root = HsRoot();
  if (!root) return 1;
  const std::string path = std::string(root) + "/" HS_DEBUG_LOG;
  long at = showFrom(path, 0);
  while (follow) {
    // A person watching, not a test waiting: a tenth of a second is soon enough.
    usleep(100000);
    at = showFrom(path, at);
    if (std::ferror(stdout)) return 1;
  }
  return 0;
}

ctl::Registration logCommand({"log", "[-f]  the programs' debug output; -f: go on showing what they write", debugLog});

}  // namespace
