// Local stream and datagram sockets of the run-time, named by handset paths.
//
// A socket path lives in the handset root's file system, so two handsets never
// share one. Host paths may be longer than the kernel's socket address allows;
// such a path is reached through the folder's descriptor ("/proc/self/fd/N/name").
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "cebase.h"
#include "xce_paths.h"

namespace {

// The handset path carried by a caller's address, checked for its terminator.
bool addressPath(const xce_sockaddr_un* address, int length, std::string& out) {
  if (!address || length < 3 || address->sun_family != XCE_AF_LOCAL) {
    errno = EINVAL;
    return false;
  }
  size_t max = static_cast<size_t>(length) - sizeof(address->sun_family);
  if (max > sizeof(address->sun_path)) max = sizeof(address->sun_path);
  size_t n = strnlen(address->sun_path, max);
  if (n == 0 || n == max) {
    errno = EINVAL;
    return false;
  }
  out.assign(address->sun_path, n);
  return true;
}

// Runs `op` with a kernel address for the host path, going through the
// folder's descriptor when the path is too long for the address.
template <typename Op>
int withKernelAddress(const std::string& host, Op op) {
  sockaddr_un sa{};
  sa.sun_family = AF_UNIX;
  if (host.size() < sizeof(sa.sun_path)) {
    std::memcpy(sa.sun_path, host.c_str(), host.size() + 1);
    return op(sa);
  }
  size_t slash = host.rfind('/');
  if (slash == std::string::npos || slash == 0) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::string dir = host.substr(0, slash), name = host.substr(slash + 1);
  int dfd = open(dir.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return -1;
  int n = std::snprintf(sa.sun_path, sizeof sa.sun_path, "/proc/self/fd/%d/%s", dfd, name.c_str());
  int rc = -1;
  if (n < 0 || static_cast<size_t>(n) >= sizeof sa.sun_path) {
    errno = ENAMETOOLONG;
  } else {
    rc = op(sa);
  }
  int saved = errno;
  close(dfd);
  errno = saved;
  return rc;
}

template <typename Call>
int onAddress(const xce_sockaddr_un* address, int length, Call call) {
  std::string path, host;
  if (!addressPath(address, length, path) || !xce::hostPath(path.c_str(), host)) return -1;
  return withKernelAddress(host, call);
}

}  // namespace

extern "C" {

int xcesocket(int family, int type, int protocol) {
  if (family != XCE_AF_LOCAL || (type != XCE_SOCK_STREAM && type != XCE_SOCK_DGRAM)) {
    errno = EINVAL;
    return -1;
  }
  // Not inherited: programs started by the manager must not hold its sockets.
  int kind = (type == XCE_SOCK_STREAM ? SOCK_STREAM : SOCK_DGRAM) | SOCK_CLOEXEC;
  return socket(AF_UNIX, kind, protocol);
}

int xcebind(int fd, const xce_sockaddr_un* address, int length) {
  return onAddress(address, length, [fd](const sockaddr_un& sa) {
    return bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  });
}

int xceconnect(int fd, const xce_sockaddr_un* address, int length) {
  return onAddress(address, length, [fd](const sockaddr_un& sa) {
    return connect(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa);
  });
}

int xcelisten(int fd, int backlog) { return listen(fd, backlog); }

int xceaccept(int fd, xce_sockaddr_un* address, int* length) {
  int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
  if (c >= 0 && address && length && *length >= static_cast<int>(sizeof(address->sun_family))) {
    // Clients are unnamed; the caller learns only the family.
    std::memset(address, 0, static_cast<size_t>(*length) < sizeof *address ? static_cast<size_t>(*length) : sizeof *address);
    address->sun_family = XCE_AF_LOCAL;
    *length = sizeof(address->sun_family);
  }
  return c;
}

int xceread(int fd, void* buffer, int count) {
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(read(fd, buffer, static_cast<size_t>(count)));
}

int xcerecv(int fd, void* buffer, int count, int flags) {
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  return static_cast<int>(recv(fd, buffer, static_cast<size_t>(count), (flags & XCE_MSG_DONTWAIT) ? MSG_DONTWAIT : 0));
}

int xcewrite(int fd, const void* buffer, int count) {
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  // A peer that went away is an error of this write, not a signal that ends the process.
  ssize_t n = send(fd, buffer, static_cast<size_t>(count), MSG_NOSIGNAL);
  if (n < 0 && errno == ENOTSOCK) n = write(fd, buffer, static_cast<size_t>(count));
  return static_cast<int>(n);
}

int xcesend(int fd, const void* buffer, int count, int flags) {
  if (count < 0) {
    errno = EINVAL;
    return -1;
  }
  int hostFlags = MSG_NOSIGNAL | ((flags & XCE_MSG_DONTWAIT) ? MSG_DONTWAIT : 0);
  return static_cast<int>(send(fd, buffer, static_cast<size_t>(count), hostFlags));
}

int xceclose(int fd) { return close(fd); }

int xceunlink(const char* path) {
  std::string host;
  if (!xce::hostPath(path, host)) return -1;
  return unlink(host.c_str());
}

int xcegetpeerpid(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof cred || cred.pid <= 0) return -1;
  return cred.pid;
}

int xcesetsendtimeout(int fd, int milliseconds) {
  timeval tv{};
  if (milliseconds > 0) {
    tv.tv_sec = milliseconds / 1000;
    tv.tv_usec = (milliseconds % 1000) * 1000;
  }
  return setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // extern "C"
