// The host's BSD sockets as Winsock uses them, behind names and types of
// their own so that the Winsock files never see the C library's socket
// headers. IPv4 only; addresses and ports in network byte order. Results are
// those of the host call (-1 with errno on failure).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hostnet {

enum class Option { ReuseAddress, KeepAlive, Broadcast, SendBuffer, ReceiveBuffer, Error, Type, AcceptConn, NoDelay, Linger };

int open(int type);  // 1 stream, 2 datagram
int close(int fd);
int shutdownBoth(int fd);
int setNonBlocking(int fd, bool on);
int connect(int fd, uint32_t address, uint16_t port);
int bind(int fd, uint32_t address, uint16_t port);
int listen(int fd, int backlog);
int accept(int fd, uint32_t* address, uint16_t* port);
int localAddress(int fd, uint32_t* address, uint16_t* port);
long send(int fd, const void* data, size_t size, int flags);
long sendTo(int fd, const void* data, size_t size, int flags, uint32_t address, uint16_t port);
long receive(int fd, void* data, size_t size, int flags);
long receiveFrom(int fd, void* data, size_t size, int flags, uint32_t* address, uint16_t* port);
int pendingBytes(int fd, unsigned long* count);
// The socket's pending error, taken from it (0 when none, -1 when it cannot be read).
int takeError(int fd);
// Integer options; Linger takes on/off and seconds.
int setOption(int fd, Option option, int value, int seconds = 0);
int getOption(int fd, Option option, int* value, int* seconds = nullptr);

// Readiness of several descriptors at once.
struct Wait {
  int fd;
  bool read, write, except;         // asked
  bool readable, writable, failed;  // seen: data or end, room, error or hang-up
  bool urgent;                      // out-of-band data
};
// Waits at most `nanoseconds` (negative: without limit); the number of
// descriptors with something seen, or -1.
int wait(std::vector<Wait>& waits, long long nanoseconds);

// The IPv4 addresses of a host name, through the system resolver. 0, or the
// resolver's error: 1 not found, 2 try again, 3 no data, 4 failure.
int resolve(const std::string& name, std::string& canonical, std::vector<uint32_t>& addresses);
// Dotted text to an address (the forms inet_aton takes); false when it is no address.
bool parseAddress(const char* text, uint32_t* address);

}  // namespace hostnet
