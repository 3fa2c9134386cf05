// Sockets of the platform library against loopback peers that the test runs
// on the host: connecting, sending, receiving, accepting and closing with the
// callbacks on the main thread; a closed port; a peer's close; host lookups;
// handles that stay dead once closed; options and address texts.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "net_loop.h"
#include "socket_notice.h"
#include "varn_network.h"

namespace {

using net_test::pumpUntil;

// A host socket on 127.0.0.1 with an ephemeral port.
struct HostSocket {
  // Binding with a zeroed port lets the host pick a free ephemeral port, and getsockname reads
  // back which one. The port stays in network byte order so it can go straight into the library's
  // connect and send calls. Stream sockets also listen with a backlog of 4 so that a library
  // socket can connect. Datagram sockets are only bound.
  explicit HostSocket(int type) {
    fd = ::socket(AF_INET, type, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = a.sin_port;
    if (type == SOCK_STREAM) ::listen(fd, 4);
  }
  // A socket() failure leaves -1, which is skipped here.
  ~HostSocket() {
    if (fd >= 0) ::close(fd);
  }
  // True only when poll reports exactly one ready descriptor, so both a timeout (0) and an error
  // (-1) give false.
  bool readable(int ms = 5000) const {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) == 1;
  }
  int fd = -1;
  uint16_t port = 0;  // network byte order
};

// Waits up to 5 s for a queued connection before accepting, so a connect that never arrived yields
// -1 instead of blocking the test.
int acceptOn(const HostSocket& listener) { return listener.readable() ? ::accept(listener.fd, nullptr, nullptr) : -1; }

// One read of at most 256 bytes after up to 5 s of waiting. A timeout, an error or end of stream
// all give "", so a failed exchange shows up as a mismatch with the expected text.
std::string readSome(int fd) {
  pollfd p{fd, POLLIN, 0};
  if (::poll(&p, 1, 5000) != 1) return "";
  char b[256];
  ssize_t n = ::read(fd, b, sizeof b);
  return n > 0 ? std::string(b, static_cast<size_t>(n)) : "";
}

// Network byte order, the form the library both takes and reports addresses in; tests compare
// reported addresses with it directly.
const uint32_t kLoopback = htonl(INADDR_LOOPBACK);

// A host socket connected to a port of 127.0.0.1; -1 when it cannot connect.
int hostClient(uint16_t port) {
  int client = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // The port is already in network byte order and is copied unchanged.
  a.sin_port = port;
  a.sin_addr.s_addr = kLoopback;
  // The descriptor is returned only on success; otherwise it is closed here so the caller only
  // ever owns a connected socket.
  if (::connect(client, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return client;
  ::close(client);
  return -1;
}

// What the socket callbacks saw.
struct Seen {
  // Tests wait for exact counts, so an extra or repeated notice makes a count check fail. Only the
  // last socket and status are kept.
  int calls = 0;
  int socket = 0;
  int status = 0;
  intptr_t user = 0;
  // Starts true and is only ever ANDed, so a single callback off the main thread leaves it false
  // for the rest of the test.
  bool onMainThread = true;
};

// Set in each test's SetUp to the thread that pumps the loop; the callbacks compare against it.
std::thread::id g_main;

void record(int socket, int status, intptr_t user) {
  // The user value is the Seen address passed through as(), so the Seen must still exist when the
  // callback runs.
  Seen* s = reinterpret_cast<Seen*>(user);
  ++s->calls;
  s->socket = socket;
  s->status = status;
  s->onMainThread = s->onMainThread && std::this_thread::get_id() == g_main;
}

// The fixture's Seen members live as long as the test, so a callback that arrives late still finds
// valid memory.
intptr_t as(Seen& s) { return reinterpret_cast<intptr_t>(&s); }

class Sockets : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must run before any library call: notices need the started kernel and the event window to be
    // delivered through the loop.
    net_test::startProgram();
    g_main = std::this_thread::get_id();
  }
  // A stream socket connected to the peer, and the peer's side.
  int connected(const HostSocket& peer, int* peerSide) {
    int s = TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_STREAM);
    EXPECT_GT(s, 0);
    // A stream connect may finish at once (1) or be pending. In both cases the callback is
    // expected, and the test waits for it through the loop.
    int rc = TNETWORK_SocketConnect(s, kLoopback, peer.port, record, as(connect_));
    EXPECT_TRUE(rc == VARN_ERR_PENDING || rc == 1) << rc;
    EXPECT_TRUE(pumpUntil([&] { return connect_.calls == 1; }));
    EXPECT_EQ(connect_.status, 1);
    *peerSide = acceptOn(peer);
    EXPECT_GE(*peerSide, 0);
    return s;
  }
  // A stream socket listening on a free port of 127.0.0.1; -1 when it cannot.
  static int listening(uint16_t* port) {
    {
      // The probe only exists to learn a free port; leaving its scope closes it, so the library
      // socket can bind that port.
      HostSocket probe(SOCK_STREAM);
      *port = probe.port;
    }
    int s = TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_STREAM);
    int on = 1;
    // The chain stops at the first step that does not return 1, and any such step makes the result
    // -1.
    if (s <= 0 || TNETWORK_SetSocketOption(s, TNETWORK_OPT_REUSEADDR, &on, sizeof on) != 1 ||
        TNETWORK_SocketBind(s, kLoopback, *port) != 1 || TNETWORK_Listen(s, 4) != 1)
      return -1;
    return s;
  }
  // One record per kind of callback, so read, send, connect and accept counts never mix.
  Seen connect_, read_, send_, accept_;
};

TEST_F(Sockets, StreamConnectsSendsReceivesAndSeesThePeersClose) {
  HostSocket peer(SOCK_STREAM);
  int peerSide = -1;
  int s = connected(peer, &peerSide);
  EXPECT_EQ(connect_.socket, s);
  EXPECT_TRUE(connect_.onMainThread);

  EXPECT_EQ(TNETWORK_SocketSend(s, "hello", 5), 5);
  EXPECT_EQ(readSome(peerSide), "hello");

  // The read callback is armed before the receive, which finds no data and reports pending rather
  // than blocking.
  ASSERT_EQ(TNETWORK_SetReadCB(s, record, as(read_)), 1);
  char buffer[64];
  EXPECT_EQ(TNETWORK_SocketRecv(s, buffer, sizeof buffer), VARN_ERR_PENDING);
  ASSERT_EQ(::write(peerSide, "world", 5), 5);
  ASSERT_TRUE(pumpUntil([&] { return read_.calls == 1; }));
  EXPECT_EQ(read_.status, 1);
  EXPECT_TRUE(read_.onMainThread);
  EXPECT_EQ(TNETWORK_SocketRecv(s, buffer, sizeof buffer), 5);
  EXPECT_EQ(std::string(buffer, 5), "world");

  // Data ends the read notices until they are asked for again; the peer's close then shows as one.
  ASSERT_EQ(TNETWORK_SetReadCB(s, record, as(read_)), 1);
  ::close(peerSide);
  // The second arming plus the peer's close must produce exactly one more read notice.
  ASSERT_TRUE(pumpUntil([&] { return read_.calls == 2; }));
  // After the peer's close, receive gives -1 instead of 0 or pending.
  EXPECT_EQ(TNETWORK_SocketRecv(s, buffer, sizeof buffer), -1);
  EXPECT_EQ(TNETWORK_SocketSend(s, "x", 1), -1) << "the socket is closed after the peer's close";
  EXPECT_EQ(TNETWORK_SocketClose(s), 1);
}

TEST_F(Sockets, AClosedPortGivesOneFailedConnectNotice) {
  int port;
  {
    // Bound and listening, then closed when this scope ends, so nothing is listening at the port
    // by the time of the connect.
    HostSocket gone(SOCK_STREAM);
    port = gone.port;
  }
  int s = TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_STREAM);
  ASSERT_GT(s, 0);
  // Unlike a reachable peer, this connect must be pending, and the failure arrives later as status
  // -1.
  ASSERT_EQ(TNETWORK_SocketConnect(s, kLoopback, static_cast<uint16_t>(port), record, as(connect_)), VARN_ERR_PENDING);
  ASSERT_TRUE(pumpUntil([&] { return connect_.calls == 1; }));
  EXPECT_EQ(connect_.status, -1);
  EXPECT_TRUE(connect_.onMainThread);
  EXPECT_EQ(TNETWORK_SocketSend(s, "x", 1), -1) << "state 0";
  // Pumps with nothing to wait for, so any second failure notice would raise the count above one.
  net_test::pumpFor(200);
  EXPECT_EQ(connect_.calls, 1);
  TNETWORK_SocketClose(s);
}

TEST_F(Sockets, AConnectWithoutCallbackStillGetsReadNotices) {
  HostSocket peer(SOCK_STREAM);
  int s = TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_STREAM);
  ASSERT_GT(s, 0);
  // No connect callback is given. The read callback armed next must still fire whether the connect
  // finished at once or later.
  int rc = TNETWORK_SocketConnect(s, kLoopback, peer.port, nullptr, 0);
  ASSERT_TRUE(rc == VARN_ERR_PENDING || rc == 1) << rc;
  ASSERT_EQ(TNETWORK_SetReadCB(s, record, as(read_)), 1);
  int peerSide = acceptOn(peer);
  ASSERT_GE(peerSide, 0);
  ASSERT_EQ(::write(peerSide, "late", 4), 4);
  ASSERT_TRUE(pumpUntil([&] { return read_.calls == 1; }));
  char b[8];
  EXPECT_EQ(TNETWORK_SocketRecv(s, b, sizeof b), 4);
  ::close(peerSide);
  TNETWORK_SocketClose(s);
}

TEST_F(Sockets, DatagramsGoBothWays) {
  HostSocket peer(SOCK_DGRAM);
  int s = TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_DGRAM);
  ASSERT_GT(s, 0);
  // A datagram socket connects at once, its callback already called.
  EXPECT_EQ(TNETWORK_SocketConnect(s, kLoopback, peer.port, record, as(connect_)), 1);
  EXPECT_EQ(connect_.calls, 1);
  EXPECT_EQ(TNETWORK_SocketSend(s, "ping", 4), 4);
  sockaddr_in from{};
  socklen_t n = sizeof from;
  char b[16];
  ASSERT_TRUE(peer.readable());
  // from captures the library socket's local address, so the peer can reply to it.
  ASSERT_EQ(::recvfrom(peer.fd, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&from), &n), 4);
  EXPECT_EQ(std::string(b, 4), "ping");

  ASSERT_EQ(TNETWORK_SetReadCB(s, record, as(read_)), 1);
  ASSERT_EQ(::sendto(peer.fd, "pong", 4, 0, reinterpret_cast<sockaddr*>(&from), n), 4);
  ASSERT_TRUE(pumpUntil([&] { return read_.calls == 1; }));
  uint32_t address = 0, port = 0;
  char got[16];
  // The sender's address and port come back in network byte order, matching kLoopback and
  // peer.port.
  EXPECT_EQ(TNETWORK_SocketRecvFrom(s, got, sizeof got, &address, &port), 4);
  EXPECT_EQ(std::string(got, 4), "pong");
  EXPECT_EQ(address, kLoopback);
  EXPECT_EQ(port, peer.port);

  // An explicit destination on a socket that is already connected.
  EXPECT_EQ(TNETWORK_SocketSendTo(s, "again", 5, kLoopback, peer.port), 5);
  ASSERT_TRUE(peer.readable());
  EXPECT_EQ(::recv(peer.fd, b, sizeof b, 0), 5);
  TNETWORK_SocketClose(s);
}

TEST_F(Sockets, AListeningSocketAnnouncesAndAcceptsConnections) {
  uint16_t port = 0;
  int listener = listening(&port);
  ASSERT_GT(listener, 0);
  ASSERT_EQ(TNETWORK_SetAcceptCB(listener, record, as(accept_)), 1);
  uint32_t address = 0, peerPort = 0;
  // With no client queued, accept returns -1 at once rather than blocking.
  EXPECT_EQ(TNETWORK_Accept(listener, &address, &peerPort), -1) << "nobody waits yet";

  int client = hostClient(port);
  ASSERT_GE(client, 0);
  ASSERT_TRUE(pumpUntil([&] { return accept_.calls == 1; }));
  // The accept notice names the listening handle; the new connection only gets its own handle from
  // the accept call.
  EXPECT_EQ(accept_.socket, listener);
  EXPECT_TRUE(accept_.onMainThread);
  int s = TNETWORK_Accept(listener, &address, &peerPort);
  ASSERT_GT(s, 0);
  EXPECT_NE(s, listener);
  sockaddr_in mine{};
  socklen_t n = sizeof mine;
  getsockname(client, reinterpret_cast<sockaddr*>(&mine), &n);
  EXPECT_EQ(address, kLoopback);
  // The reported peer port is the client's local port, both in network byte order.
  EXPECT_EQ(peerPort, mine.sin_port);

  EXPECT_EQ(TNETWORK_SocketSend(s, "welcome", 7), 7);
  EXPECT_EQ(readSome(client), "welcome");
  ASSERT_EQ(TNETWORK_SetReadCB(s, record, as(read_)), 1);
  ASSERT_EQ(::write(client, "hi", 2), 2);
  ASSERT_TRUE(pumpUntil([&] { return read_.calls == 1; }));
  char b[8];
  EXPECT_EQ(TNETWORK_SocketRecv(s, b, sizeof b), 2);
  ::close(client);
  EXPECT_EQ(TNETWORK_SocketClose(s), 1);
  EXPECT_EQ(TNETWORK_SocketClose(listener), 1);
}

TEST_F(Sockets, AnAcceptAfterTheWorkerWasResetStartsANewOne) {
  uint16_t port = 0;
  int listener = listening(&port);
  ASSERT_GT(listener, 0);
  // The worker ends while the listener stays open.
  TNETWORK_Initialize();
  int client = hostClient(port);
  ASSERT_GE(client, 0);
  uint32_t address = 0, peerPort = 0;
  int s = -1;
  // Polled without the main loop. The assignment inside the lambda keeps the handle of the first
  // successful accept.
  ASSERT_TRUE(hs_test::waitFor([&] { return (s = TNETWORK_Accept(listener, &address, &peerPort)) > 0; }));
  ASSERT_EQ(TNETWORK_SetReadCB(s, record, as(read_)), 1);
  ASSERT_EQ(::write(client, "hi", 2), 2);
  EXPECT_TRUE(pumpUntil([&] { return read_.calls == 1; })) << "no worker polls the accepted socket";
  ::close(client);
  TNETWORK_SocketClose(s);
  TNETWORK_SocketClose(listener);
}

// A program may take a socket notice off the queue and handle the event
// itself; the notice must not stay behind for the life of the process.
TEST_F(Sockets, ANoticeTheProgramHandlesItselfIsReleased) {
  enum class Then { DefaultProcessesALaterNotice, ClosesTheSocket };
  // Each pass makes a fresh peer and resets the records, because connected() expects exactly one
  // connect call.
  for (Then then : {Then::DefaultProcessesALaterNotice, Then::ClosesTheSocket}) {
    SCOPED_TRACE(static_cast<int>(then));
    HostSocket peer(SOCK_STREAM);
    int peerSide = -1;
    connect_ = read_ = Seen{};
    int s = connected(peer, &peerSide);
    ASSERT_EQ(varn::keptNotices(), 0u);
    ASSERT_EQ(TNETWORK_SetReadCB(s, record, as(read_)), 1);
    ASSERT_EQ(::write(peerSide, "data", 4), 4);
    // Taken off the queue, no default processing.
    TKNL_Msg event{};
    // Takes the notice off the queue without default processing, the case in which the library
    // must keep track of it.
    ASSERT_TRUE(hs_test::waitFor([&] { return TKNL_PeekMessage(&event, 1) && event.code == TKNL_EV_STATE_NOTICE; }));
    EXPECT_EQ(varn::keptNotices(), 1u);
    if (then == Then::DefaultProcessesALaterNotice) {
      // The data still waits, so asking again brings a second notice.
      ASSERT_EQ(TNETWORK_SetReadCB(s, record, as(read_)), 1);
      ASSERT_TRUE(pumpUntil([&] { return read_.calls == 1; }));
      EXPECT_EQ(read_.status, 1);
      EXPECT_EQ(varn::keptNotices(), 0u);
      // The event the program kept names nothing now.
      EXPECT_EQ(TKNL_ProcessDefaultMessage(&event), 0);
      EXPECT_EQ(read_.calls, 1);
    } else {
      ASSERT_EQ(TNETWORK_SocketClose(s), 1);
      EXPECT_EQ(varn::keptNotices(), 0u);
      EXPECT_EQ(TKNL_ProcessDefaultMessage(&event), 0);
      EXPECT_EQ(read_.calls, 0);
    }
    // In the closing branch this is a second close, and its result is not checked.
    TNETWORK_SocketClose(s);
    ::close(peerSide);
    // Drains whatever is left before the next pass.
    net_test::pumpFor(100);
  }
}

TEST_F(Sockets, AClosedHandleIsDeadForEveryCallAndItsQueuedNoticeIsDropped) {
  HostSocket peer(SOCK_STREAM);
  int peerSide = -1;
  int s = connected(peer, &peerSide);
  ASSERT_EQ(TNETWORK_SetReadCB(s, record, as(read_)), 1);
  ASSERT_EQ(::write(peerSide, "data", 4), 4);
  // The read notice is posted, not yet dispatched, when the socket closes.
  MSG queued;
  // PM_NOREMOVE only looks, so the notice stays queued when the socket is closed.
  ASSERT_TRUE(hs_test::waitFor([&] {
    return PeekMessageW(&queued, nullptr, TKNL_EV_STATE_NOTICE, TKNL_EV_STATE_NOTICE, PM_NOREMOVE) != FALSE;
  }));
  ASSERT_EQ(TNETWORK_SocketClose(s), 1);
  // Dispatches the queued notice; a read count still at 0 shows it was dropped.
  net_test::pumpFor(200);
  EXPECT_EQ(read_.calls, 0);

  char b[8];
  int on = 1;
  uint32_t a = 0, p = 0;
  // Every call runs while the array is initialized, in the listed order, and the results are
  // checked afterwards. The option calls answer VARN_ERR_INVALID, while the other calls answer -1.
  struct Call {
    const char* what;
    int result;
    int expected;
  } calls[] = {
      {"close", TNETWORK_SocketClose(s), -1},
      {"bind", TNETWORK_SocketBind(s, kLoopback, 0), -1},
      {"connect", TNETWORK_SocketConnect(s, kLoopback, peer.port, record, 0), -1},
      {"listen", TNETWORK_Listen(s, 1), -1},
      {"accept", TNETWORK_Accept(s, &a, &p), -1},
      {"accept cb", TNETWORK_SetAcceptCB(s, record, 0), -1},
      {"send cb", TNETWORK_SetSendCB(s, record, 0), -1},
      {"read cb", TNETWORK_SetReadCB(s, record, 0), -1},
      {"send", TNETWORK_SocketSend(s, "x", 1), -1},
      {"send to", TNETWORK_SocketSendTo(s, "x", 1, kLoopback, peer.port), -1},
      {"recv", TNETWORK_SocketRecv(s, b, sizeof b), -1},
      {"recv from", TNETWORK_SocketRecvFrom(s, b, sizeof b, &a, &p), -1},
      {"set option", TNETWORK_SetSocketOption(s, TNETWORK_OPT_NODELAY, &on, sizeof on), VARN_ERR_INVALID},
      {"get option", TNETWORK_GetSocketOption(s, TNETWORK_OPT_NODELAY, &on, sizeof on), VARN_ERR_INVALID},
  };
  for (const auto& c : calls) EXPECT_EQ(c.result, c.expected) << c.what;
  // A new socket never takes the old handle.
  int next = TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_STREAM);
  EXPECT_GT(next, 0);
  // The closed handle is not reused by the next creation.
  EXPECT_NE(next, s);
  TNETWORK_SocketClose(next);
  ::close(peerSide);
}

TEST_F(Sockets, AUserValueOfFourStillReachesItsCallback) {
  HostSocket peer(SOCK_DGRAM);
  int s = TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_DGRAM);
  ASSERT_EQ(TNETWORK_SocketConnect(s, kLoopback, peer.port, nullptr, 0), 1);
  // Static, so that the captureless lambda converts to the plain function pointer the library
  // takes.
  static int calls = 0;
  static intptr_t user = 0;
  // The user value 4 is a small integer, not an address. It must arrive unchanged.
  ASSERT_EQ(TNETWORK_SetReadCB(
                s, [](int, int, intptr_t u) { ++calls, user = u; }, 4),
            1);
  ASSERT_EQ(TNETWORK_SocketSend(s, "me", 2), 2);
  sockaddr_in from{};
  socklen_t n = sizeof from;
  char b[4];
  ASSERT_TRUE(peer.readable());
  ASSERT_EQ(::recvfrom(peer.fd, b, sizeof b, 0, reinterpret_cast<sockaddr*>(&from), &n), 2);
  ASSERT_EQ(::sendto(peer.fd, "ok", 2, 0, reinterpret_cast<sockaddr*>(&from), n), 2);
  ASSERT_TRUE(pumpUntil([] { return calls == 1; }));
  EXPECT_EQ(user, 4);
  TNETWORK_SocketClose(s);
}

TEST_F(Sockets, TheWifiNoticeIsHandledAndCarriesNoRecord) {
  // Two notices with the same third field and different values are both handled (1). A third field
  // not handled here gives 0.
  for (int32_t change : {6, 7}) {
    TKNL_Msg e{0, TKNL_EV_STATE_NOTICE, 4, change, 0, 0, 0};
    EXPECT_EQ(TKNL_ProcessDefaultMessage(&e), 1);
  }
  TKNL_Msg stray{0, TKNL_EV_STATE_NOTICE, 9, 0x12345, 0, 0, 0};
  EXPECT_EQ(TKNL_ProcessDefaultMessage(&stray), 0);
}

TEST_F(Sockets, LookupsAnswerOnTheirOwnThreadsWithoutTheMainLoop) {
  // The main thread only waits: an answer that needed the main loop would never come.
  struct Answer {
    // Atomic because each field is written on a lookup thread while the main thread reads it.
    std::atomic<int> calls{0};
    std::atomic<uint32_t> address{0};
    std::atomic<bool> main{false};
  } answers[3];
  // All three lookups are started before any answer is awaited, so they are outstanding together.
  for (auto& answer : answers)
    ASSERT_EQ(TNETWORK_GetHostByName(
                  "localhost",
                  [](uint32_t address, intptr_t user) {
                    auto* a = reinterpret_cast<Answer*>(user);
                    a->address = address;
                    a->main = std::this_thread::get_id() == g_main;
                    ++a->calls;
                  },
                  reinterpret_cast<intptr_t>(&answer)),
              1);
  for (auto& answer : answers) {
    // Only waits, with no pumping. An answer that depended on the main loop would time out here.
    ASSERT_TRUE(hs_test::waitFor([&] { return answer.calls == 1; }));
    EXPECT_EQ(answer.address, kLoopback);
    EXPECT_FALSE(answer.main);
  }

  EXPECT_EQ(TNETWORK_GetHostByName(nullptr, nullptr, 0), -1);
  // A 260-character name is refused with -1.
  EXPECT_EQ(TNETWORK_GetHostByName(std::string(260, 'a').c_str(), nullptr, 0), -1) << "longer than the name buffer";
}

TEST_F(Sockets, CreationTakesOnlyIpv4StreamsAndDatagrams) {
  struct Case {
    int family, type;
    bool made;
  } cases[] = {{2, 1, true}, {2, 2, true}, {2, 3, false}, {23, 1, false}, {0, 1, false}};
  for (const auto& c : cases) {
    int s = TNETWORK_SocketCreate(c.family, c.type);
    EXPECT_EQ(s > 0, c.made) << c.family << "/" << c.type;
    if (s > 0) TNETWORK_SocketClose(s);
  }
}

TEST_F(Sockets, OptionsAndAddressTexts) {
  int s = TNETWORK_SocketCreate(TNETWORK_AF_INET, TNETWORK_SOCK_STREAM);
  int on = 1, got = 0;
  // A zero value length is reported as too small rather than invalid.
  EXPECT_EQ(TNETWORK_SetSocketOption(s, TNETWORK_OPT_REUSEADDR, &on, 0), VARN_ERR_BUFFER_SMALL);
  EXPECT_EQ(TNETWORK_SetSocketOption(s, 16, &on, sizeof on), VARN_ERR_INVALID);
  EXPECT_EQ(TNETWORK_SetSocketOption(s, TNETWORK_OPT_NODELAY, nullptr, sizeof on), VARN_ERR_INVALID);
  EXPECT_EQ(TNETWORK_SetSocketOption(s, TNETWORK_OPT_NODELAY, &on, sizeof on), 1);
  EXPECT_EQ(TNETWORK_GetSocketOption(s, TNETWORK_OPT_NODELAY, &got, sizeof got), 1);
  EXPECT_NE(got, 0);
  // A zero-length buffer is invalid, but a 2-byte one is too small for the value.
  EXPECT_EQ(TNETWORK_GetSocketOption(s, TNETWORK_OPT_NODELAY, &got, 0), VARN_ERR_INVALID);
  EXPECT_EQ(TNETWORK_GetSocketOption(s, TNETWORK_OPT_NODELAY, &got, 2), VARN_ERR_BUFFER_SMALL) << "no room for the value";
  // Linger is given as two 16-bit values, on/off then seconds, and read back as a 32-bit count of
  // seconds.
  uint16_t lingerOn[2] = {1, 7};
  EXPECT_EQ(TNETWORK_SetSocketOption(s, TNETWORK_OPT_LINGER, lingerOn, sizeof lingerOn), 1);
  int32_t seconds = -1;
  EXPECT_EQ(TNETWORK_GetSocketOption(s, TNETWORK_OPT_LINGER, &seconds, sizeof seconds), 1);
  EXPECT_EQ(seconds, 7);
  uint16_t lingerOff[2] = {0, 0};
  EXPECT_EQ(TNETWORK_SetSocketOption(s, TNETWORK_OPT_LINGER, lingerOff, sizeof lingerOff), 1);
  // With linger switched off, reading it back gives VARN_ERR_INVALID instead of 0.
  EXPECT_EQ(TNETWORK_GetSocketOption(s, TNETWORK_OPT_LINGER, &seconds, sizeof seconds), VARN_ERR_INVALID);
  TNETWORK_SocketClose(s);

  uint32_t address = 0;
  EXPECT_EQ(TNETWORK_InetAton("10.1.2.3", &address), 1);
  EXPECT_EQ(address, htonl(0x0A010203));
  // All ones is reported as -1, yet the value is still written to address.
  EXPECT_EQ(TNETWORK_InetAton("255.255.255.255", &address), -1);
  EXPECT_EQ(address, 0xFFFFFFFFu);
  char text[16];
  EXPECT_EQ(TNETWORK_InetNtoa(htonl(0x0A010203), text, 8), VARN_ERR_BUFFER_SMALL) << "exactly the text's length";
  EXPECT_EQ(TNETWORK_InetNtoa(htonl(0x0A010203), text, 9), 1);
  EXPECT_STREQ(text, "10.1.2.3");
  EXPECT_EQ(TNETWORK_Htons(0x1234), htons(0x1234));
  EXPECT_EQ(TNETWORK_Ntohl(TNETWORK_Htonl(0x01020304)), 0x01020304u);
}

}  // namespace
