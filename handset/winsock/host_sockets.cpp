// The host's BSD sockets behind the names of host_sockets.h.
#include "host_sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace hostnet {

namespace {

// Builds an IPv4 address record, copying the address and port exactly as given, so callers must
// pass them already in network byte order.
sockaddr_in addressOf(uint32_t address, uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = port;
  a.sin_addr.s_addr = address;
  return a;
}

// Writes each out-parameter only when its pointer is non-null, so a caller can ask for the
// address, the port, both or neither.
void store(const sockaddr_in& a, uint32_t* address, uint16_t* port) {
  if (address) *address = a.sin_addr.s_addr;
  if (port) *port = a.sin_port;
}

// Every option is a SOL_SOCKET option except NoDelay, which moves to IPPROTO_TCP. A value outside
// the enumerators reaches the final return false, and setOption and getOption then give -1.
bool levelAndName(Option o, int& level, int& name) {
  level = SOL_SOCKET;
  switch (o) {
    case Option::ReuseAddress: name = SO_REUSEADDR; return true;
    case Option::KeepAlive: name = SO_KEEPALIVE; return true;
    case Option::Broadcast: name = SO_BROADCAST; return true;
    case Option::SendBuffer: name = SO_SNDBUF; return true;
    case Option::ReceiveBuffer: name = SO_RCVBUF; return true;
    case Option::Error: name = SO_ERROR; return true;
    case Option::Type: name = SO_TYPE; return true;
    case Option::AcceptConn: name = SO_ACCEPTCONN; return true;
    case Option::NoDelay: level = IPPROTO_TCP, name = TCP_NODELAY; return true;
    case Option::Linger: name = SO_LINGER; return true;
  }
  return false;
}

}  // namespace

// Only 1 (stream) and 2 (datagram) are accepted. Any other type fails as a host call would, with
// -1 and EPROTOTYPE. SOCK_CLOEXEC keeps the descriptor out of programs started with exec.
int open(int type) {
  int t = type == 1 ? SOCK_STREAM : type == 2 ? SOCK_DGRAM : -1;
  if (t < 0) {
    errno = EPROTOTYPE;
    return -1;
  }
  return ::socket(AF_INET, t | SOCK_CLOEXEC, 0);
}

int close(int fd) { return ::close(fd); }
int shutdownBoth(int fd) { return ::shutdown(fd, SHUT_RDWR); }

// Reads the file status flags and writes them back with only O_NONBLOCK changed, so the other
// status flags are kept.
int setNonBlocking(int fd, bool on) {
  int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return -1;
  return fcntl(fd, F_SETFL, on ? flags | O_NONBLOCK : flags & ~O_NONBLOCK);
}

int connect(int fd, uint32_t address, uint16_t port) {
  sockaddr_in a = addressOf(address, port);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

int bind(int fd, uint32_t address, uint16_t port) {
  sockaddr_in a = addressOf(address, port);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

int listen(int fd, int backlog) { return ::listen(fd, backlog); }

// The accepted descriptor also gets close-on-exec. The peer's address is stored only when a
// connection was actually taken.
int accept(int fd, uint32_t* address, uint16_t* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  int s = ::accept4(fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_CLOEXEC);
  if (s >= 0) store(a, address, port);
  return s;
}

int localAddress(int fd, uint32_t* address, uint16_t* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return -1;
  store(a, address, port);
  return 0;
}

// MSG_NOSIGNAL makes a send to a peer that has gone away return -1 with EPIPE instead of raising
// SIGPIPE.
long send(int fd, const void* data, size_t size, int flags) { return ::send(fd, data, size, flags | MSG_NOSIGNAL); }

long sendTo(int fd, const void* data, size_t size, int flags, uint32_t address, uint16_t port) {
  sockaddr_in a = addressOf(address, port);
  return ::sendto(fd, data, size, flags | MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&a), sizeof a);
}

long receive(int fd, void* data, size_t size, int flags) { return ::recv(fd, data, size, flags); }

long receiveFrom(int fd, void* data, size_t size, int flags, uint32_t* address, uint16_t* port) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  long n = ::recvfrom(fd, data, size, flags, reinterpret_cast<sockaddr*>(&a), &len);
  // A zero-length datagram (n == 0) still reports its sender.
  if (n >= 0) store(a, address, port);
  return n;
}

// FIONREAD gives the count as an int, which is widened for the caller. When the ioctl fails,
// *count is left untouched.
int pendingBytes(int fd, unsigned long* count) {
  int n = 0;
  if (::ioctl(fd, FIONREAD, &n) != 0) return -1;
  *count = static_cast<unsigned long>(n);
  return 0;
}

// Reading SO_ERROR also clears it on the socket, so a second call gives 0 unless a new error
// arrived.
int takeError(int fd) {
  int e = 0;
  socklen_t len = sizeof e;
  return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &e, &len) == 0 ? e : -1;
}

int setOption(int fd, Option option, int value, int seconds) {
  int level, name;
  if (!levelAndName(option, level, name)) return -1;
  // For Linger, value is the on/off switch and seconds the linger time. Every other option ignores
  // seconds.
  if (option == Option::Linger) {
    struct linger l = {value, seconds};
    return ::setsockopt(fd, level, name, &l, sizeof l);
  }
  return ::setsockopt(fd, level, name, &value, sizeof value);
}

int getOption(int fd, Option option, int* value, int* seconds) {
  int level, name;
  if (!levelAndName(option, level, name)) return -1;
  if (option == Option::Linger) {
    struct linger l {};
    socklen_t len = sizeof l;
    if (::getsockopt(fd, level, name, &l, &len) != 0) return -1;
    *value = l.l_onoff;
    if (seconds) *seconds = l.l_linger;
    return 0;
  }
  // All options other than Linger are read as a single int.
  socklen_t len = sizeof *value;
  return ::getsockopt(fd, level, name, value, &len);
}

// Builds one pollfd per Wait. A read request also asks for POLLRDHUP, so a peer's half-close shows
// as readable, and except maps to POLLPRI.
int wait(std::vector<Wait>& waits, long long nanoseconds) {
  std::vector<pollfd> p(waits.size());
  for (size_t i = 0; i < waits.size(); ++i) {
    p[i].fd = waits[i].fd;
    p[i].events = static_cast<short>((waits[i].read ? POLLIN | POLLRDHUP : 0) | (waits[i].write ? POLLOUT : 0) |
                                     (waits[i].except ? POLLPRI : 0));
  }
  timespec ts{};
  // Splits the limit into seconds and nanoseconds, for example 1500000000 becomes 1 s and
  // 500000000 ns. A negative limit passes no timeout at all.
  if (nanoseconds >= 0) {
    ts.tv_sec = static_cast<time_t>(nanoseconds / 1000000000);
    ts.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  }
  int n;
  // A signal interrupting ppoll is not a failure, so the wait is simply started again.
  do {
    n = ::ppoll(p.data(), p.size(), nanoseconds >= 0 ? &ts : nullptr, nullptr);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return -1;
  int seen = 0;
  for (size_t i = 0; i < waits.size(); ++i) {
    short r = p[i].revents;
    waits[i].readable = r & (POLLIN | POLLRDHUP);
    waits[i].writable = r & POLLOUT;
    // POLLERR and POLLHUP come back even though they are never asked for, so failed can be set on
    // any entry.
    waits[i].failed = r & (POLLERR | POLLHUP);
    waits[i].urgent = r & POLLPRI;
    // Counts every entry with any revents bit. This includes POLLNVAL for a bad descriptor, which
    // sets none of the four flags.
    seen += r != 0;
  }
  return seen;
}

// Asking only for AF_INET and SOCK_STREAM gives one record per address instead of one per socket
// type. Any repeats still left are dropped by the scan below.
int resolve(const std::string& name, std::string& canonical, std::vector<uint32_t>& addresses) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int rc = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  // Translates getaddrinfo's error into the small code set of the header. EAI_NODATA is guarded
  // because not every C library defines it.
  if (rc != 0) {
    switch (rc) {
      case EAI_NONAME: return 1;
      case EAI_AGAIN: return 2;
#ifdef EAI_NODATA
      case EAI_NODATA: return 3;
#endif
      case EAI_ADDRFAMILY: return 3;
      default: return 4;
    }
  }
  // When the resolver gives no canonical name, the name asked for is used.
  canonical = list->ai_canonname ? list->ai_canonname : name;
  addresses.clear();
  for (addrinfo* a = list; a; a = a->ai_next) {
    if (a->ai_family != AF_INET) continue;
    uint32_t addr = reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_addr.s_addr;
    bool seen = false;
    for (uint32_t x : addresses) seen |= x == addr;
    if (!seen) addresses.push_back(addr);
  }
  ::freeaddrinfo(list);
  // An answer with no IPv4 address left is reported as 3 (no data).
  return addresses.empty() ? 3 : 0;
}

// inet_aton also takes short and hexadecimal forms such as "10.1" or "0x7f.1". On failure *address
// is not written.
bool parseAddress(const char* text, uint32_t* address) {
  in_addr a{};
  if (!::inet_aton(text, &a)) return false;
  *address = a.s_addr;
  return true;
}

}  // namespace hostnet
