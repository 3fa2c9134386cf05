// Readiness of descriptors: the count-and-array sets of the run-time, and a plain poll list without their bound.
//
// Built on poll, so descriptor numbers are not limited by the host's select
// sets; each set keeps only its ready descriptors, and the result counts every
// ready entry of every set, as the callers expect.
#include <poll.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include "cebase.h"

namespace {

constexpr short kReadable = POLLIN | POLLHUP | POLLERR;
constexpr short kWritable = POLLOUT | POLLHUP | POLLERR;
constexpr short kError = POLLPRI;

void collect(const xce_fd_set* set, short events, std::vector<pollfd>& fds) {
  if (!set) return;
  uint32_t n = set->fd_count < XCE_FD_SETSIZE ? set->fd_count : XCE_FD_SETSIZE;
  for (uint32_t i = 0; i < n; ++i) {
    int fd = set->fd_array[i];
    bool found = false;
    for (auto& p : fds)
      if (p.fd == fd) p.events |= events, found = true;
    if (!found) fds.push_back(pollfd{fd, events, 0});
  }
}

int keepReady(xce_fd_set* set, short wanted, const std::vector<pollfd>& fds) {
  if (!set) return 0;
  uint32_t n = set->fd_count < XCE_FD_SETSIZE ? set->fd_count : XCE_FD_SETSIZE;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < n; ++i) {
    for (const auto& p : fds) {
      if (p.fd == set->fd_array[i] && (p.revents & wanted)) {
        set->fd_array[kept++] = p.fd;
        break;
      }
    }
  }
  set->fd_count = kept;
  return static_cast<int>(kept);
}

// The run-time's list has the host's layout and flag values, so it is handed to poll as it is.
static_assert(sizeof(xce_pollfd) == sizeof(pollfd) && offsetof(xce_pollfd, events) == offsetof(pollfd, events) &&
                  offsetof(xce_pollfd, revents) == offsetof(pollfd, revents),
              "poll list layout");
static_assert(XCE_POLLIN == POLLIN && XCE_POLLPRI == POLLPRI && XCE_POLLOUT == POLLOUT && XCE_POLLERR == POLLERR &&
                  XCE_POLLHUP == POLLHUP && XCE_POLLNVAL == POLLNVAL,
              "poll flags");

}  // namespace

extern "C" {

int xceselect(int, xce_fd_set* readSet, xce_fd_set* writeSet, xce_fd_set* errorSet, const xce_timeval* timeout) {
  std::vector<pollfd> fds;
  collect(readSet, POLLIN, fds);
  collect(writeSet, POLLOUT, fds);
  collect(errorSet, POLLPRI, fds);
  int ms = -1;
  if (timeout) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) {
      errno = EINVAL;
      return -1;
    }
    long long total = static_cast<long long>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
    ms = total > 0x7fffffff ? 0x7fffffff : static_cast<int>(total);
  }
  int rc = poll(fds.data(), fds.size(), ms);
  if (rc < 0) return -1;
  for (const auto& p : fds) {
    if (p.revents & POLLNVAL) {
      errno = EBADF;
      return -1;
    }
  }
  return keepReady(readSet, kReadable, fds) + keepReady(writeSet, kWritable, fds) + keepReady(errorSet, kError, fds);
}

int xcepoll(xce_pollfd* fds, int count, int timeoutMs) {
  if (count < 0 || (count > 0 && !fds)) {
    errno = EINVAL;
    return -1;
  }
  return poll(reinterpret_cast<pollfd*>(fds), static_cast<nfds_t>(count), timeoutMs < 0 ? -1 : timeoutMs);
}

int __WSAFDIsSet(int fd, xce_fd_set* set) {
  if (!set) return 0;
  uint32_t n = set->fd_count < XCE_FD_SETSIZE ? set->fd_count : XCE_FD_SETSIZE;
  for (uint32_t i = 0; i < n; ++i)
    if (set->fd_array[i] == fd) return 1;
  return 0;
}

}  // extern "C"
