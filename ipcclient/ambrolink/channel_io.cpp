// Whole-buffer reads and writes on a channel to the manager.
#include "ambrolink.h"
#include "cebase.h"
#include "link_internal.h"

namespace ambrolink {

// Moves `size` bytes with `op` (a read or a write), retrying interrupted and
// would-block calls; a read of 0 is the end of the stream.
template <typename Op>
static int transferAll(int fd, char* p, size_t size, Op op) {
  while (size > 0) {
    int chunk = size > 0x40000000u ? 0x40000000 : static_cast<int>(size);
    int n = op(fd, p, chunk);
    if (n == 0) return -1;
    if (n < 0) {
      int e = xceerrno();
      if (e == XCE_EINTR || e == XCE_EAGAIN) continue;
      return -1;
    }
    p += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int writeAll(int fd, const void* data, size_t size) {
  return transferAll(fd, const_cast<char*>(static_cast<const char*>(data)), size,
                     [](int f, char* b, int n) { return xcewrite(f, b, n); });
}

int readAll(int fd, void* data, size_t size) {
  return transferAll(fd, static_cast<char*>(data), size, [](int f, char* b, int n) { return xceread(f, b, n); });
}

}  // namespace ambrolink
