// Loopback peers on the host's own sockets.
#include "peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peer {

namespace {

sockaddr_in loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // Ports come in host byte order and are converted here, so callers never call htons themselves.
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

uint16_t boundPort(int fd) {
  sockaddr_in a{};
  socklen_t len = sizeof a;
  // The getsockname result is not checked; the port is given back in host order.
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  return ntohs(a.sin_port);
}

bool readable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  // Any event counts, so a hang-up or error also reads as readable, and the following receive then
  // gives nothing.
  return poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

int listenTcp(uint16_t* port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(0);
  // Port 0 lets the host choose a free port, which is read back afterwards; a backlog of 8 is
  // enough for the tests.
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 8) != 0) return -1;
  *port = boundPort(fd);
  return fd;
}

int acceptOne(int listener, int timeoutMs) {
  // Polling first keeps a blocking accept from waiting past the time-out.
  return readable(listener, timeoutMs) ? accept(listener, nullptr, nullptr) : -1;
}

int connectTcp(uint16_t port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(port);
  // A blocking connect: the returned descriptor is already connected.
  return connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? fd : -1;
}

int udp(uint16_t* port) {
  int fd = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in a = loopback(0);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return -1;
  *port = boundPort(fd);
  return fd;
}

bool sendText(int fd, const std::string& text) {
  // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE; a
  // partial send counts as failure.
  return send(fd, text.data(), text.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(text.size());
}

bool sendTextTo(int fd, uint16_t port, const std::string& text) {
  sockaddr_in a = loopback(port);
  return sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
         static_cast<ssize_t>(text.size());
}

std::string receive(int fd, int timeoutMs) {
  char buf[4096];
  if (!readable(fd, timeoutMs)) return "";
  // One receive of up to 4096 bytes: a time-out, the end of the stream and an error all give "".
  ssize_t n = recv(fd, buf, sizeof buf, 0);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

std::string receiveFrom(int fd, uint16_t* port, int timeoutMs) {
  char buf[4096];
  if (!readable(fd, timeoutMs)) return "";
  sockaddr_in a{};
  socklen_t len = sizeof a;
  ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&a), &len);
  *port = ntohs(a.sin_port);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

void abort(int fd) {
  // Linger on with a zero time makes the close reset the connection instead of ending it in order;
  // PeerResetIsSeenByTheNextReceive depends on this.
  struct linger l = {1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(fd);
}

void close(int fd) { ::close(fd); }

uint16_t closedPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // The port was free a moment ago; tests use it both as a refused connect target and as a port to
  // bind their own sockets to.
  uint16_t port = boundPort(fd);
  ::close(fd);
  return port;
}

}  // namespace peer
