// Winsock over the host's sockets, against loopback peers: connecting,
// sending, receiving, accepting and closing; Winsock's answers for a closed
// port, a peer's close and a closed handle; names, addresses and options.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>

#include <cstring>
#include <string>

#include "handset_testkit.h"
#include "peer.h"
#include "windows.h"
#include "winsock2.h"

namespace {

sockaddr loopback(uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  sockaddr out;
  // The sockaddr_in is copied whole into a plain sockaddr, so tests can pass &to with sizeof to as
  // Winsock callers do.
  std::memcpy(&out, &a, sizeof out);
  return out;
}

// Waits up to five seconds for one kind of readiness; returns the three sets' verdicts.
struct Seen {
  bool read = false, write = false, except = false;
};
// The time-out is split into seconds and microseconds, e.g. 1,500,000 becomes {1, 500000}; a
// select that returns 0 or fails leaves every verdict false.
Seen waitFor(SOCKET s, bool read, bool write, bool except, long usec = 5000000) {
  fd_set r, w, e;
  FD_ZERO(&r);
  FD_ZERO(&w);
  FD_ZERO(&e);
  if (read) FD_SET(s, &r);
  if (write) FD_SET(s, &w);
  if (except) FD_SET(s, &e);
  timeval tv{usec / 1000000, usec % 1000000};
  Seen seen;
  // Each set is read back through FD_ISSET because select keeps only the ready handles in each
  // set.
  if (select(0, &r, &w, &e, &tv) > 0) seen = {FD_ISSET(s, &r) != 0, FD_ISSET(s, &w) != 0, FD_ISSET(s, &e) != 0};
  return seen;
}

SOCKET nonBlockingSocket(int type) {
  SOCKET s = socket(AF_INET, type, 0);
  u_long on = 1;
  // A non-blocking socket lets connect and recv return WSAEWOULDBLOCK instead of waiting.
  EXPECT_EQ(ioctlsocket(s, FIONBIO, &on), 0);
  return s;
}

class Winsock : public ::testing::Test {
 protected:
  // Each test starts Winsock 2.2 and ends it, and the last cleanup closes any socket a test left
  // open.
  void SetUp() override { ASSERT_EQ(WSAStartup(0x0202, &data), 0); }
  void TearDown() override { WSACleanup(); }
  WSADATA data;
};

// Event objects live in the handset's shared region: these tests run on a handset root.
class WinsockEvents : public Winsock {
 protected:
  void SetUp() override {
    // The static makes the root once per test process, before the first start, and every later
    // test reuses it.
    static std::string root = hs_test::makeProcessRoot("winsock_test");
    Winsock::SetUp();
  }
};

TEST(WinsockStartup, VersionsAndCallsBeforeStart) {
  // Before any start even socket creation fails with WSANOTINITIALISED, and a cleanup with nothing
  // started fails too.
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  struct Case {
    WORD asked;
    int result;
    WORD given;
  } cases[] = {{0x0202, 0, 0x0202}, {0x0101, 0, 0x0101}, {0x0303, 0, 0x0202}, {0x0001, WSAVERNOTSUPPORTED, 0}};
  // Each successful start is matched by a cleanup, so the start count is back at zero for the next
  // case.
  for (const auto& c : cases) {
    WSADATA d{};
    EXPECT_EQ(WSAStartup(c.asked, &d), c.result) << std::hex << c.asked;
    if (c.result == 0) {
      EXPECT_EQ(d.wVersion, c.given);
      EXPECT_EQ(WSACleanup(), 0);
    }
  }
}

TEST_F(Winsock, StreamConnectSendReceiveAndPeerClose) {
  uint16_t port;
  int listener = peer::listenTcp(&port);
  ASSERT_GE(listener, 0);
  SOCKET s = nonBlockingSocket(SOCK_STREAM);
  // A fresh socket is ready for nothing.
  Seen idle = waitFor(s, true, true, true, 0);
  // Fresh stream sockets are left out of the poll altogether, and with a zero time-out select ends
  // at its deadline and returns 0, so all three stay false.
  EXPECT_FALSE(idle.read || idle.write || idle.except);

  sockaddr to = loopback(port);
  int rc = connect(s, &to, sizeof to);
  // A loopback connect may finish at once or go on in the background with WSAEWOULDBLOCK; both are
  // accepted.
  if (rc != 0) {
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  }
  Seen connected = waitFor(s, false, true, true);
  EXPECT_TRUE(connected.write);
  EXPECT_FALSE(connected.except);
  // The phase is Connected by now, set either by the first connect or by select seeing the socket
  // writable, so a second connect is WSAEISCONN.
  EXPECT_EQ(connect(s, &to, sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEISCONN);

  int other = peer::acceptOne(listener);
  ASSERT_GE(other, 0);
  EXPECT_EQ(send(s, "hello", 5, 0), 5);
  EXPECT_EQ(peer::receive(other), "hello");

  char buf[64];
  // Nothing has been sent yet, so the non-blocking receive would block.
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  // The text is sent before the wait. With a 64-bit long, LONG_MAX microseconds is over 9e12
  // seconds, past select's century limit, so the wait below has no end and returns when the text
  // arrives.
  ASSERT_TRUE(peer::sendText(other, "world!"));
  // A time-out of ages (as good as none) on a socket soon readable.
  ASSERT_TRUE(waitFor(s, true, false, false, LONG_MAX).read);
  u_long waiting = 0;
  EXPECT_EQ(ioctlsocket(s, FIONREAD, &waiting), 0);
  // FIONREAD counts exactly the six bytes sent, before they are received.
  EXPECT_EQ(waiting, 6u);
  ASSERT_EQ(recv(s, buf, sizeof buf, 0), 6);
  EXPECT_EQ(std::string(buf, 6), "world!");

  // The peer's orderly close: readable, then a receive of nothing.
  peer::close(other);
  // An orderly close reads as readable, and the receive gives 0 rather than an error.
  EXPECT_TRUE(waitFor(s, true, false, false).read);
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), 0);
  EXPECT_EQ(closesocket(s), 0);
  peer::close(listener);
}

TEST_F(Winsock, ConnectToClosedPortFailsThroughTheExceptionSet) {
  SOCKET s = nonBlockingSocket(SOCK_STREAM);
  sockaddr to = loopback(peer::closedPort());
  // A non-blocking connect to a refused port does not fail at once; it goes on in the background.
  ASSERT_EQ(connect(s, &to, sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  Seen seen = waitFor(s, true, true, true);
  // When the background connect failed, select marks the socket Failed and puts it only in the
  // exception set, so read and write stay unmarked although both were asked.
  EXPECT_TRUE(seen.except);
  EXPECT_FALSE(seen.write);
  EXPECT_FALSE(seen.read);
  int error = 0, len = sizeof error;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &len), 0);
  // SO_ERROR gives the connect's failure as a Winsock error.
  EXPECT_EQ(error, WSAECONNREFUSED);
  closesocket(s);
}

TEST_F(Winsock, PeerResetIsSeenByTheNextReceive) {
  uint16_t port;
  int listener = peer::listenTcp(&port);
  // The socket is blocking, so connect returns only after the connection is made.
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr to = loopback(port);
  ASSERT_EQ(connect(s, &to, sizeof to), 0);  // blocking: done at once
  int other = peer::acceptOne(listener);
  ASSERT_GE(other, 0);
  // The peer's reset, unlike an orderly close, makes the next receive fail with WSAECONNRESET
  // instead of giving 0.
  peer::abort(other);
  EXPECT_TRUE(waitFor(s, true, false, false).read);
  char buf[8];
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  closesocket(s);
  peer::close(listener);
}

TEST_F(Winsock, ListenAcceptsAPeerWithItsAddress) {
  SOCKET listener = nonBlockingSocket(SOCK_STREAM);
  BOOL reuse = TRUE;
  // SO_REUSEADDR is set before bind, since the port from closedPort was in use a moment ago.
  ASSERT_EQ(setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&reuse), sizeof reuse), 0);
  uint16_t port = peer::closedPort();
  sockaddr here = loopback(port);
  ASSERT_EQ(bind(listener, &here, sizeof here), 0);
  ASSERT_EQ(listen(listener, SOMAXCONN), 0);
  sockaddr_in from{};
  int fromLen = sizeof from;
  // With no peer yet the non-blocking accept is WSAEWOULDBLOCK and writes no address.
  EXPECT_EQ(accept(listener, reinterpret_cast<sockaddr*>(&from), &fromLen), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  int client = peer::connectTcp(port);
  ASSERT_GE(client, 0);
  // A pending connection makes a listening socket readable.
  ASSERT_TRUE(waitFor(listener, true, false, false).read);
  SOCKET accepted = accept(listener, reinterpret_cast<sockaddr*>(&from), &fromLen);
  ASSERT_NE(accepted, INVALID_SOCKET);
  EXPECT_EQ(from.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
  // The record is filled and its length set to exactly sizeof(sockaddr_in).
  EXPECT_EQ(fromLen, static_cast<int>(sizeof(sockaddr_in)));
  // The accepted socket is non-blocking like its listener.
  char buf[16];
  EXPECT_EQ(recv(accepted, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  ASSERT_TRUE(peer::sendText(client, "ping"));
  ASSERT_TRUE(waitFor(accepted, true, false, false).read);
  EXPECT_EQ(recv(accepted, buf, sizeof buf, 0), 4);
  closesocket(accepted);
  closesocket(listener);
  peer::close(client);
}

TEST_F(Winsock, DatagramsBothWays) {
  uint16_t peerPort;
  int other = peer::udp(&peerPort);
  ASSERT_GE(other, 0);
  SOCKET s = nonBlockingSocket(SOCK_DGRAM);
  sockaddr_in name{};
  int nameLen = sizeof name;
  // No name before the socket is bound.
  EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&name), &nameLen), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  uint16_t myPort = peer::closedPort();
  sockaddr here = loopback(myPort);
  ASSERT_EQ(bind(s, &here, sizeof here), 0);
  ASSERT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&name), &nameLen), 0);
  EXPECT_EQ(ntohs(name.sin_port), myPort);
  EXPECT_EQ(ntohl(name.sin_addr.s_addr), INADDR_LOOPBACK);
  // A record of four bytes is refused with WSAEFAULT before the host is asked.
  nameLen = 4;
  EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&name), &nameLen), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  sockaddr to = loopback(peerPort);
  EXPECT_EQ(sendto(s, "datagram", 8, 0, &to, sizeof to), 8);
  uint16_t fromPort = 0;
  EXPECT_EQ(peer::receiveFrom(other, &fromPort), "datagram");
  // The datagram comes from the port bound above, so the peer sees myPort as its sender.
  EXPECT_EQ(fromPort, myPort);

  ASSERT_TRUE(peer::sendTextTo(other, myPort, "reply"));
  ASSERT_TRUE(waitFor(s, true, false, false).read);
  char buf[32];
  sockaddr_in from{};
  int fromLen = sizeof from;
  ASSERT_EQ(recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen), 5);
  EXPECT_EQ(std::string(buf, 5), "reply");
  EXPECT_EQ(ntohs(from.sin_port), peerPort);
  // Too small an address record for the sender.
  fromLen = 4;
  // The length is checked before receiving, so the refused call uses up no datagram.
  EXPECT_EQ(recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &fromLen), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  closesocket(s);
  peer::close(other);
}

TEST_F(Winsock, AClosedHandleIsRefusedByEveryCall) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  ASSERT_EQ(closesocket(s), 0);
  // Handles step by four and are never reused, so the new socket cannot take the closed handle.
  SOCKET next = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_NE(next, s);  // never given again
  // Port 1 is never contacted: every call below refuses the handle before using the address.
  sockaddr a = loopback(1);
  char buf[4];
  u_long v = 0;
  int len = sizeof(int);
  fd_set set;
  FD_ZERO(&set);
  FD_SET(s, &set);
  timeval tv{0, 0};
  // A braced list runs its calls from left to right, so the last error checked below is select's.
  int results[] = {closesocket(s),
                   connect(s, &a, sizeof a),
                   bind(s, &a, sizeof a),
                   listen(s, 1),
                   send(s, "x", 1, 0),
                   recv(s, buf, sizeof buf, 0),
                   ioctlsocket(s, FIONBIO, &v),
                   getsockopt(s, SOL_SOCKET, SO_REUSEADDR, buf, &len),
                   select(0, &set, nullptr, nullptr, &tv)};
  for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i) EXPECT_EQ(results[i], SOCKET_ERROR) << "call " << i;
  // select, the last call in the list, reports the closed handle as WSAENOTSOCK through collect.
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  // accept fails with INVALID_SOCKET, not SOCKET_ERROR, because it returns a handle.
  EXPECT_EQ(accept(s, nullptr, nullptr), INVALID_SOCKET);
  closesocket(next);
}

TEST_F(Winsock, CreationRefusesOtherFamiliesAndTypes) {
  struct Case {
    int af, type, error;
  } cases[] = {{23, SOCK_STREAM, WSAEAFNOSUPPORT}, {AF_INET, 3, WSAESOCKTNOSUPPORT}};
  for (const auto& c : cases) {
    EXPECT_EQ(socket(c.af, c.type, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), c.error);
  }
}

TEST_F(Winsock, NamesAndAddressTexts) {
  hostent* h = gethostbyname("localhost");
  ASSERT_NE(h, nullptr);
  ASSERT_EQ(h->h_length, 4);
  ASSERT_NE(h->h_addr_list[0], nullptr);
  in_addr first;
  std::memcpy(&first, h->h_addr_list[0], 4);
  // Name lookup of localhost gives the loopback address as its first entry.
  EXPECT_STREQ(inet_ntoa(first), "127.0.0.1");

  struct Case {
    const char* text;
    uint32_t address;
  } cases[] = {{"127.0.0.1", htonl(0x7f000001)}, {"10.1.2.3", htonl(0x0a010203)},
               {"255.255.255.255", INADDR_NONE}, {"not an address", INADDR_NONE}};
  for (const auto& c : cases) EXPECT_EQ(inet_addr(c.text), c.address) << c.text;
  in_addr a;
  a.s_addr = htonl(0xC0A80001);
  EXPECT_STREQ(inet_ntoa(a), "192.168.0.1");
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(ntohl(htonl(0x01020304)), 0x01020304u);
}

TEST_F(Winsock, OptionsRoundTripAndTheirErrors) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  int on = 1, value = 0, len = sizeof value;
  // TCP_NODELAY set to 1 reads back as nonzero, without asking for exactly 1.
  ASSERT_EQ(setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on), 0);
  ASSERT_EQ(getsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&value), &len), 0);
  EXPECT_NE(value, 0);
  linger l{1, 0}, back{};
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l), 0);
  len = sizeof back;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&back), &len), 0);
  EXPECT_EQ(back.l_onoff, 1);
  EXPECT_EQ(back.l_linger, 0);
  // The linger option returns both fields and sets the length to the full structure.
  EXPECT_EQ(len, static_cast<int>(sizeof back));

  struct Case {
    int level, name, length, error;
  } cases[] = {{SOL_SOCKET, SO_REUSEADDR, 2, WSAEFAULT},
               {SOL_SOCKET, SO_LINGER, 0, WSAEFAULT},
               {SOL_SOCKET, 0x7777, 4, WSAENOPROTOOPT},
               {12345, SO_REUSEADDR, 4, WSAEINVAL}};
  for (const auto& c : cases) {
    EXPECT_EQ(setsockopt(s, c.level, c.name, reinterpret_cast<const char*>(&on), c.length), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), c.error) << c.name;
  }
  closesocket(s);
}

TEST_F(Winsock, GetAddrInfoAnswersAndRefusals) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  struct Answer {
    const char* node;
    const char* service;
  } answers[] = {{"127.0.0.1", "8080"}, {"localhost", "443"}, {"127.0.0.1", "0"}};
  for (const auto& c : answers) {
    addrinfo* list = nullptr;
    ASSERT_EQ(getaddrinfo(c.node, c.service, &hints, &list), 0) << c.node;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ai_family, AF_INET);
    EXPECT_EQ(list->ai_socktype, SOCK_STREAM);
    EXPECT_EQ(list->ai_protocol, IPPROTO_TCP);
    ASSERT_EQ(list->ai_addrlen, sizeof(sockaddr_in));
    sockaddr_in a;
    std::memcpy(&a, list->ai_addr, sizeof a);
    EXPECT_EQ(a.sin_family, AF_INET);
    EXPECT_EQ(ntohl(a.sin_addr.s_addr), INADDR_LOOPBACK) << c.node;
    EXPECT_EQ(ntohs(a.sin_port), std::stoi(c.service));
    // The hints ask for stream sockets, so every entry in the list is a stream entry.
    for (addrinfo* i = list; i; i = i->ai_next) EXPECT_EQ(i->ai_socktype, SOCK_STREAM);
    freeaddrinfo(list);
  }
  // Without a socket type both kinds are answered; the canonical name when asked.
  addrinfo open{};
  open.ai_flags = AI_CANONNAME;
  addrinfo* both = nullptr;
  ASSERT_EQ(getaddrinfo("127.0.0.1", "53", &open, &both), 0);
  // Without a socket type the second entry is the datagram one; the canonical name given is the
  // node text itself.
  ASSERT_NE(both->ai_next, nullptr);
  EXPECT_EQ(both->ai_next->ai_socktype, SOCK_DGRAM);
  ASSERT_NE(both->ai_canonname, nullptr);
  EXPECT_STREQ(both->ai_canonname, "127.0.0.1");
  freeaddrinfo(both);
  // Freeing a null list is accepted.
  freeaddrinfo(nullptr);

  addrinfo numeric = hints;
  numeric.ai_flags = AI_NUMERICHOST;
  addrinfo wrongFamily = hints;
  wrongFamily.ai_family = 23;
  struct Refusal {
    const char* node;
    const char* service;
    const addrinfo* hints;
    int result;
  } refusals[] = {{"127.0.0.1", "80x", &hints, EAI_SERVICE},     {"127.0.0.1", "65536", &hints, EAI_SERVICE},
                  {"127.0.0.1", "-1", &hints, EAI_SERVICE},      {"no-such-host.invalid", "80", &hints, EAI_NONAME},
                  {"localhost", "80", &numeric, EAI_NONAME},     {"127.0.0.1", "80", &wrongFamily, EAI_FAMILY},
                  {nullptr, nullptr, &hints, EAI_NONAME}};
  for (const auto& c : refusals) {
    // The list starts as a non-null marker so that each refusal is seen to set it to null.
    addrinfo* list = reinterpret_cast<addrinfo*>(1);
    EXPECT_EQ(getaddrinfo(c.node, c.service, c.hints, &list), c.result) << (c.node ? c.node : "-") << " " << (c.service ? c.service : "-");
    EXPECT_EQ(list, nullptr);
  }
}

// The events of a connected stream socket as Winsock records them: FD_WRITE
// once, FD_READ when data comes (again only after a receive), FD_CLOSE at the
// peer's end.
TEST_F(WinsockEvents, EventSelectRecordsWriteReadAndClose) {
  uint16_t port;
  int listener = peer::listenTcp(&port);
  ASSERT_GE(listener, 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr to = loopback(port);
  ASSERT_EQ(connect(s, &to, sizeof to), 0);
  int other = peer::acceptOne(listener);
  ASSERT_GE(other, 0);
  WSAEVENT ev = WSACreateEvent();
  ASSERT_NE(ev, WSA_INVALID_EVENT);
  // Selecting events switches the socket to non-blocking, so the receive below would block.
  ASSERT_EQ(WSAEventSelect(s, ev, FD_READ | FD_WRITE | FD_CLOSE), 0);
  // Now non-blocking.
  char buf[16];
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

  ASSERT_EQ(WSAWaitForMultipleEvents(1, &ev, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  WSANETWORKEVENTS seen;
  ASSERT_EQ(WSAEnumNetworkEvents(s, ev, &seen), 0);
  // FD_WRITE is recorded once after the select, with no error code.
  EXPECT_EQ(seen.lNetworkEvents, FD_WRITE);
  EXPECT_EQ(seen.iErrorCode[FD_WRITE_BIT], 0);
  // Still writable, but FD_WRITE is not recorded again without a blocked send.
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &ev, FALSE, 100, FALSE), WSA_WAIT_TIMEOUT);

  ASSERT_TRUE(peer::sendText(other, "hi"));
  ASSERT_EQ(WSAWaitForMultipleEvents(1, &ev, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  ASSERT_EQ(WSAEnumNetworkEvents(s, ev, &seen), 0);
  EXPECT_EQ(seen.lNetworkEvents, FD_READ);
  // "hi" arrived; receiving one byte leaves "i" waiting and re-enables FD_READ.
  ASSERT_EQ(recv(s, buf, 1, 0), 1);
  // One byte left: the receive let FD_READ be recorded again.
  ASSERT_EQ(WSAWaitForMultipleEvents(1, &ev, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  ASSERT_EQ(WSAEnumNetworkEvents(s, ev, &seen), 0);
  EXPECT_EQ(seen.lNetworkEvents, FD_READ);
  ASSERT_EQ(recv(s, buf, sizeof buf, 0), 1);
  EXPECT_EQ(buf[0], 'i');

  peer::close(other);
  ASSERT_EQ(WSAWaitForMultipleEvents(1, &ev, FALSE, 5000, FALSE), WSA_WAIT_EVENT_0);
  ASSERT_EQ(WSAEnumNetworkEvents(s, ev, &seen), 0);
  // An orderly close is recorded as FD_CLOSE with error code 0.
  EXPECT_EQ(seen.lNetworkEvents, FD_CLOSE);
  EXPECT_EQ(seen.iErrorCode[FD_CLOSE_BIT], 0);
  // The peer's end also gives a receive of 0.
  EXPECT_EQ(recv(s, buf, sizeof buf, 0), 0);
  // The end is told once.
  EXPECT_EQ(WSAWaitForMultipleEvents(1, &ev, FALSE, 100, FALSE), WSA_WAIT_TIMEOUT);
  EXPECT_EQ(closesocket(s), 0);
  EXPECT_TRUE(WSACloseEvent(ev));
  peer::close(listener);
}

TEST_F(WinsockEvents, ClosingASocketWakesAWaitOnAnotherThread) {
  uint16_t port;
  int listener = peer::listenTcp(&port);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr to = loopback(port);
  ASSERT_EQ(connect(s, &to, sizeof to), 0);
  int other = peer::acceptOne(listener);
  WSAEVENT ev = WSACreateEvent();
  ASSERT_EQ(WSAEventSelect(s, ev, FD_READ | FD_CLOSE), 0);
  DWORD answer = 1234;
  auto started = std::chrono::steady_clock::now();
  // The wait allows 30 seconds; it must end with event 0 because of the close, well inside the
  // 20-second bound checked below.
  std::thread waiter([&] { answer = WSAWaitForMultipleEvents(1, &ev, FALSE, 30000, FALSE); });
  // The waiter polls in slices; the close comes while it waits or before.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(closesocket(s), 0);
  waiter.join();
  EXPECT_EQ(answer, WSA_WAIT_EVENT_0);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
  WSANETWORKEVENTS seen;
  // After the close its handle is refused by the event calls as well.
  EXPECT_EQ(WSAEnumNetworkEvents(s, ev, &seen), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_TRUE(WSACloseEvent(ev));
  peer::close(other);
  peer::close(listener);
}

TEST_F(WinsockEvents, EventWaitsWithoutSocketsAndBadArguments) {
  WSAEVENT ev[2] = {WSACreateEvent(), WSACreateEvent()};
  // Neither event is set, so a 30-millisecond wait times out.
  EXPECT_EQ(WSAWaitForMultipleEvents(2, ev, FALSE, 30, FALSE), WSA_WAIT_TIMEOUT);
  ASSERT_TRUE(WSASetEvent(ev[1]));
  // Only the second event is set, so the wait answers with index 1.
  EXPECT_EQ(WSAWaitForMultipleEvents(2, ev, FALSE, 1000, FALSE), WSA_WAIT_EVENT_0 + 1);
  // Manual reset: still set until reset.
  EXPECT_EQ(WSAWaitForMultipleEvents(2, ev, FALSE, 0, FALSE), WSA_WAIT_EVENT_0 + 1);
  ASSERT_TRUE(WSAResetEvent(ev[1]));
  EXPECT_EQ(WSAWaitForMultipleEvents(2, ev, FALSE, 0, FALSE), WSA_WAIT_TIMEOUT);
  // A count of zero fails with WSA_INVALID_PARAMETER, and a null array fails too.
  EXPECT_EQ(WSAWaitForMultipleEvents(0, ev, FALSE, 0, FALSE), WSA_WAIT_FAILED);
  EXPECT_EQ(WSAGetLastError(), WSA_INVALID_PARAMETER);
  EXPECT_EQ(WSAWaitForMultipleEvents(1, nullptr, FALSE, 0, FALSE), WSA_WAIT_FAILED);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(WSAEventSelect(s, WSA_INVALID_EVENT, FD_READ), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  // Handles are multiples of four starting at 1024, so s + 1 is never a handle.
  EXPECT_EQ(WSAEventSelect(s + 1, ev[0], FD_READ), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  // A null result record is WSAEFAULT.
  EXPECT_EQ(WSAEnumNetworkEvents(s, ev[0], nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  // A socket not yet connected records nothing.
  ASSERT_EQ(WSAEventSelect(s, ev[0], FD_READ | FD_WRITE | FD_CLOSE), 0);
  EXPECT_EQ(WSAWaitForMultipleEvents(1, ev, FALSE, 50, FALSE), WSA_WAIT_TIMEOUT);
  closesocket(s);
  EXPECT_TRUE(WSACloseEvent(ev[0]));
  EXPECT_TRUE(WSACloseEvent(ev[1]));
}

TEST_F(Winsock, ADescriptorSetHoldsSixtyFour) {
  fd_set set;
  FD_ZERO(&set);
  // Seventy handles from 1000 to 1276 in steps of four are offered, and only the first 64 fit in
  // the set.
  for (SOCKET s = 1000; s < 1000 + 4 * 70; s += 4) FD_SET(s, &set);
  EXPECT_EQ(set.fd_count, 64u);
  // Adding a handle already present does not add it twice.
  FD_SET(1000, &set);  // no duplicates
  EXPECT_EQ(set.fd_count, 64u);
  FD_CLR(1000, &set);
  // Clearing one handle leaves 63, and that handle is no longer found.
  EXPECT_EQ(set.fd_count, 63u);
  EXPECT_FALSE(FD_ISSET(1000, &set));
}

}  // namespace
