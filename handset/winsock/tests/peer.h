// Loopback peers on the host's own sockets for the Winsock tests (kept apart
// from winsock2.h, whose names are the same). Ports in host byte order.
#pragma once
#include <cstdint>
#include <string>

namespace peer {

int listenTcp(uint16_t* port);
// The next connection on a listening socket; -1 when none comes within the time.
int acceptOne(int listener, int timeoutMs = 5000);
int connectTcp(uint16_t port);
int udp(uint16_t* port);
bool sendText(int fd, const std::string& text);
bool sendTextTo(int fd, uint16_t port, const std::string& text);
// What arrives within the time (empty at end of stream or time-out).
std::string receive(int fd, int timeoutMs = 5000);
std::string receiveFrom(int fd, uint16_t* port, int timeoutMs = 5000);
// Closes with a reset rather than an orderly end.
void abort(int fd);
void close(int fd);
// A loopback port that nobody listens on.
uint16_t closedPort();

}  // namespace peer
