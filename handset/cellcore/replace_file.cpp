// Replacing a file of the handset root at once.
#include "replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace hsfile {

// The temporary file gets a unique name beside `path`, so concurrent writers never share one.
bool replaceFile(const std::string& path, const std::string& text) {
  std::vector<char> tmp(path.begin(), path.end());
  for (char c : std::string(".new.XXXXXX")) tmp.push_back(c);
  tmp.push_back('\0');
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = fchmod(fd, 0644) == 0;
  for (size_t done = 0; ok && done < text.size();) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    // A write interrupted by a signal is retried; a zero or negative count otherwise ends the loop
    // as a failure.
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  // The descriptor is closed even after a failed write, and an error from close also fails the
  // call.
  ok = close(fd) == 0 && ok;
  ok = ok && std::rename(tmp.data(), path.c_str()) == 0;
  if (!ok) unlink(tmp.data());
  return ok;
}

}  // namespace hsfile
