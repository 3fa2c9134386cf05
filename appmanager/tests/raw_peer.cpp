// A peer of the manager written from the packet tables alone: little-endian packets over the manager's socket.
#include "raw_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace raw {

// Bytes go out low byte first through an unsigned copy, so -1 becomes four 0xFF bytes and
// 0x01020304 becomes 04 03 02 01.
Bytes i32(int32_t v) {
  uint32_t u = static_cast<uint32_t>(v);
  return Bytes{static_cast<uint8_t>(u), static_cast<uint8_t>(u >> 8), static_cast<uint8_t>(u >> 16),
               static_cast<uint8_t>(u >> 24)};
}

static Bytes u16(uint16_t v) { return Bytes{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

// Copies at most width bytes: a shorter text is padded with zeros, and a longer one is cut with no
// terminating zero.
Bytes text(const std::string& s, size_t width) {
  Bytes b(width, 0);
  std::memcpy(b.data(), s.data(), s.size() < width ? s.size() : width);
  return b;
}

// a is taken by value, so the left operand is a copy that grows and is returned.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The header is 16 bytes: zero, the length, a zero half-word, then type, category and code. A
// non-negative announce states a length that differs from the payload sent.
Bytes packet(uint16_t category, uint16_t code, const Bytes& payload, uint16_t type, int64_t announce) {
  int32_t length = announce >= 0 ? static_cast<int32_t>(announce) : static_cast<int32_t>(payload.size());
  return i32(0) + i32(length) + u16(0) + u16(type) + u16(category) + u16(code) + payload;
}

// Gives INT32_MIN when four bytes do not fit after offset. The top byte goes through uint32_t so
// that shifting it by 24 stays unsigned.
int32_t intAt(const Bytes& b, size_t offset) {
  if (offset + 4 > b.size()) return INT32_MIN;
  return static_cast<int32_t>(b[offset] | b[offset + 1] << 8 | b[offset + 2] << 16 |
                              static_cast<uint32_t>(b[offset + 3]) << 24);
}

std::string textAt(const Bytes& b, size_t offset, size_t width) {
  std::string s;
  for (size_t i = offset; i < offset + width && i < b.size() && b[i]; ++i) s += static_cast<char>(b[i]);
  return s;
}

// With VARN_HANDSET_ROOT unset, the path starts at /fs/tmp.
std::string serverSocket() {
  const char* root = std::getenv("VARN_HANDSET_ROOT");
  return std::string(root ? root : "") + "/fs/tmp/appmgr_server_sock";
}

// The socket's folder is reached through a descriptor so that long roots work too.
static bool address(sockaddr_un& sa, int& dirFd) {
  std::string path = serverSocket();
  size_t slash = path.rfind('/');
  // The socket address names /proc/self/fd/<dirFd>/<name>, whose length does not depend on the
  // root. For this to work, dirFd stays open until connect has run.
  dirFd = open(path.substr(0, slash).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dirFd < 0) return false;
  std::memset(&sa, 0, sizeof sa);
  sa.sun_family = AF_UNIX;
  std::snprintf(sa.sun_path, sizeof sa.sun_path, "/proc/self/fd/%d/%s", dirFd, path.substr(slash + 1).c_str());
  return true;
}

// With fromChild, a forked child connects this socket and exits with 0 on success. The parent
// keeps the now-connected socket and records the reaped child's id, so the manager sees a peer
// whose process has already ended.
Peer::Peer(bool fromChild) {
  sockaddr_un sa;
  int dirFd = -1;
  if (!address(sa, dirFd)) return;
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fromChild) {
    pid_t child = fork();
    if (child == 0) _exit(connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 ? 0 : 1);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
      fd_ = fd;
      pid_ = child;
    }
  } else if (connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) {
    fd_ = fd;
    pid_ = getpid();
  }
  // The socket is closed when no connect succeeded, and the folder descriptor is closed in every
  // case.
  if (fd_ < 0) close(fd);
  close(dirFd);
}

Peer::~Peer() {
  if (fd_ >= 0) close(fd_);
}

bool Peer::write(const Bytes& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a connection closed by the server into a false return instead of SIGPIPE,
    // and partial sends loop until every byte is out.
    ssize_t n = send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool Peer::readable(int ms) const {
  pollfd p{fd_, POLLIN, 0};
  // poll also reports a hang-up or an error as ready.
  return poll(&p, 1, ms) > 0;
}

static bool readAll(int fd, uint8_t* p, size_t n) {
  while (n > 0) {
    ssize_t r = recv(fd, p, n, 0);
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
  }
  return true;
}

bool Peer::read(Reply& reply) {
  Bytes h(16);
  if (!readAll(fd_, h.data(), h.size())) return false;
  int32_t length = intAt(h, 4);
  // A negative length or one above 20000 is refused before any payload is read.
  if (length < 0 || length > 20000) return false;
  reply.type = static_cast<uint16_t>(h[10] | h[11] << 8);
  reply.category = static_cast<uint16_t>(h[12] | h[13] << 8);
  reply.code = static_cast<uint16_t>(h[14] | h[15] << 8);
  reply.payload.assign(static_cast<size_t>(length), 0);
  return readAll(fd_, reply.payload.data(), reply.payload.size());
}

bool Peer::hungUp() const {
  pollfd p{fd_, POLLRDHUP, 0};
  // A zero timeout checks only the current flags.
  return poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

// Discards pending packets while data is waiting, and a failed read means the server ended the
// stream. When nothing is waiting the answer is false, even for an open connection.
bool Peer::closedByServer() {
  Reply r;
  while (readable(0))
    if (!read(r)) return true;
  return false;
}

}  // namespace raw
