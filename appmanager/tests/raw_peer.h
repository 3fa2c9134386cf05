// A peer of the manager written from the packet tables alone: little-endian packets over the manager's socket.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace raw {

using Bytes = std::vector<uint8_t>;

// Field encoders: a 32-bit little-endian int, a text padded with zeros to its width.
Bytes i32(int32_t v);
Bytes text(const std::string& s, size_t width);
Bytes operator+(Bytes a, const Bytes& b);

// A packet: header {0, length, 0, type, category, code} then the payload.
// `announce` replaces the length field when not negative.
Bytes packet(uint16_t category, uint16_t code, const Bytes& payload = {}, uint16_t type = 1, int64_t announce = -1);

int32_t intAt(const Bytes& b, size_t offset = 0);
std::string textAt(const Bytes& b, size_t offset, size_t width);

struct Reply {
  uint16_t type = 0, category = 0, code = 0;
  Bytes payload;
};

// The host path of the manager's socket in the current handset root.
std::string serverSocket();

class Peer {
 public:
  // Connects from this process, or from a short-lived child process so that
  // the manager sees the child's process id as the peer's (pid()).
  explicit Peer(bool fromChild = false);
  ~Peer();
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  pid_t pid() const { return pid_; }

  bool write(const Bytes& bytes);
  // Data (or the end of the stream) waiting within `ms` milliseconds.
  bool readable(int ms = 0) const;
  // Reads one whole packet; false at the end of the stream.
  bool read(Reply& reply);
  // True when the server closed the connection (after reading what is pending).
  bool closedByServer();
  // True when the server has closed its end, told without reading anything.
  bool hungUp() const;

 private:
  int fd_ = -1;
  pid_t pid_ = 0;
};

}  // namespace raw
