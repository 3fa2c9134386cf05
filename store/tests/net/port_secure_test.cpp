// The secure sockets against loopback TLS peers: the certificate verdicts, a
// whole exchange through the workers, the waits' time-out, and closes at any
// moment that leave no worker and no report behind.
#include <random>
#include <string>
#include <vector>

#include "loopback_server.h"
#include "net_loop.h"

namespace {

using hs_test::LoopbackServer;
using store_net_test::NetLoop;

struct Event {
  int event, socket, result;
  void* user;
};
std::vector<Event> g_events;
void onEvent(int event, int socket, int result, void* user) { g_events.push_back({event, socket, result, user}); }

class StoreSecureSocket : public NetLoop {
 protected:
  void SetUp() override {
    NetLoop::SetUp();
    g_events.clear();
  }
  bool eventCame(int event, int ms = 15000) {
    return pumpUntil([&] {
      for (const Event& e : g_events)
        if (e.event == event) return true;
      return false;
    }, ms);
  }
  const Event* last() const { return g_events.empty() ? nullptr : &g_events.back(); }
  // Connects to the peer and waits for the connect's event; its result.
  int connectTo(int port, void* user = nullptr) {
    sock = QVLStd_secureSocketCreate(2, 1, onEvent);
    EXPECT_GT(sock, 0);
    EXPECT_EQ(QVLStd_secureSocketConnect(sock, "localhost", port, user), QVLSTD_PENDING);
    EXPECT_TRUE(eventCame(0));
    return g_events.empty() ? 99 : g_events.back().result;
  }
  // Receives until the peer's end (a receive of 0, or a failure: the test
  // peer closes without TLS's closing alert): what came.
  std::string receiveAll() {
    std::string got;
    char buf[512];
    for (;;) {
      int n = QVLStd_secureSocketRecv(sock, buf, sizeof buf);
      if (n > 0) {
        got.append(buf, n);
      } else if (n == QVLSTD_PENDING) {
        size_t before = g_events.size();
        if (!pumpUntil([&] { return g_events.size() > before; })) return got + "<no event>";
        if (g_events.back().event != 2 || g_events.back().result != 0) return got + "<failed>";
      } else {
        return got;
      }
    }
  }
  int sock = 0;
};

TEST_F(StoreSecureSocket, OnlyATrustedCertificateNamingTheHostIsAccepted) {
  struct Case {
    const char* cert;
    bool accepted;
  } cases[] = {{"good", true}, {"unknown", false}, {"other", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cert);
    g_events.clear();
    LoopbackServer server(certs, {"HTTP/1.0 200 OK\r\n\r\nhello"}, 30, cert(c.cert));
    ASSERT_NE(server.port(), 0);
    int marker = 5;
    int result = connectTo(server.port(), &marker);
    EXPECT_EQ(last()->user, &marker);
    if (c.accepted) {
      ASSERT_EQ(result, 0);
      const char request[] = "GET / HTTP/1.0\r\n\r\n";
      EXPECT_EQ(QVLStd_secureSocketSend(sock, request, sizeof request - 1), static_cast<int>(sizeof request - 1));
      EXPECT_EQ(receiveAll(), "HTTP/1.0 200 OK\r\n\r\nhello");
      EXPECT_EQ(server.request(), request);
    } else {
      EXPECT_LT(result, 0);
      // Nothing can be sent and the peer saw no request.
      EXPECT_LT(QVLStd_secureSocketSend(sock, "x", 1), 0);
      pumpFor(100);
      EXPECT_EQ(server.request(), "");
    }
    size_t before = g_events.size();
    EXPECT_EQ(QVLStd_secureSocketClose(sock), 0);
    ASSERT_EQ(g_events.size(), before + 1);
    EXPECT_EQ(g_events.back().event, 3);
    EXPECT_EQ(g_events.back().socket, sock);
    EXPECT_EQ(g_events.back().result, 0);
    EXPECT_EQ(g_events.back().user, nullptr);
  }
}

TEST_F(StoreSecureSocket, RefusalsBeforeAnyWorker) {
  EXPECT_EQ(QVLStd_secureSocketClose(1234), 0);  // no current socket: nothing
  EXPECT_TRUE(g_events.empty());
  int s = QVLStd_secureSocketCreate(2, 1, onEvent);
  ASSERT_GT(s, 0);
  EXPECT_EQ(QVLStd_secureSocketConnect(s, nullptr, 443, nullptr), QVLSTD_INVALID);
  EXPECT_EQ(QVLStd_secureSocketConnect(s, "no-such-host.invalid", 443, nullptr), QVLSTD_FAIL);
  EXPECT_EQ(QVLStd_secureSocketConnect(s + 4, "localhost", 443, nullptr), QVLSTD_INVALID);
  char buf[4];
  EXPECT_EQ(QVLStd_secureSocketSend(s + 4, "x", 1), QVLSTD_INVALID);
  EXPECT_EQ(QVLStd_secureSocketRecv(s + 4, buf, sizeof buf), QVLSTD_INVALID);
  EXPECT_EQ(QVLStd_secureSocketRecv(s, buf, 0), 0);
  pumpFor(150);
  EXPECT_TRUE(g_events.empty());
  EXPECT_EQ(QVLStd_secureSocketClose(s), 0);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].event, 3);
}

TEST_F(StoreSecureSocket, ASilentPeerEndsTheReadWaitAfterTenSeconds) {
  // The peer answers nothing for twenty seconds.
  LoopbackServer server(certs, {""}, 20000, cert("good"));
  ASSERT_EQ(connectTo(server.port()), 0);
  const char request[] = "GET / HTTP/1.0\r\n\r\n";
  ASSERT_EQ(QVLStd_secureSocketSend(sock, request, sizeof request - 1), static_cast<int>(sizeof request - 1));
  char buf[16];
  ASSERT_EQ(QVLStd_secureSocketRecv(sock, buf, sizeof buf), QVLSTD_PENDING);
  auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(eventCame(2, 30000));
  EXPECT_EQ(last()->result, QVLSTD_UNREACHABLE);
  EXPECT_GE(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(9500));
  QVLStd_secureSocketClose(sock);
}

// The peer's end is a receive of 0 at once, not a wait that times out.
TEST_F(StoreSecureSocket, ThePeersCloseIsAnEndNotAWait) {
  LoopbackServer server(certs, {"abc"}, 0, cert("good"));
  ASSERT_EQ(connectTo(server.port()), 0);
  const char request[] = "GET / HTTP/1.0\r\n\r\n";
  ASSERT_GT(QVLStd_secureSocketSend(sock, request, sizeof request - 1), 0);
  auto asked = std::chrono::steady_clock::now();
  EXPECT_EQ(receiveAll(), "abc");
  EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(5));
  QVLStd_secureSocketClose(sock);
}

// A close while a worker's report is on its way drops that report only: the
// layer's other timers (a transport's delivery among them) still fire.
TEST_F(StoreSecureSocket, ACloseDeletesOnlyItsReportTimer) {
  LoopbackServer server(certs, {"x"}, 30, cert("good"));
  static int fired = 0;
  fired = 0;
  int own = QVLStd_timerCreate([](int id, void*) {
    ++fired;
    QVLStd_timerDelete(id);
  });
  ASSERT_EQ(own, 1);
  QVLStd_timerStart(own, 300, nullptr);
  sock = QVLStd_secureSocketCreate(2, 1, onEvent);
  ASSERT_EQ(QVLStd_secureSocketConnect(sock, "localhost", server.port(), nullptr), QVLSTD_PENDING);
  // The connect's report timer is the next one; the main loop does not run, so it cannot fire yet.
  ASSERT_TRUE(hs_test::waitFor([] { return QVLStd_timerIsRunning(2) == 1; }, 15000));
  EXPECT_EQ(QVLStd_secureSocketClose(sock), 0);
  EXPECT_EQ(QVLStd_timerIsRunning(2), 0);
  ASSERT_TRUE(pumpUntil([] { return fired == 1; }, 5000));
  pumpFor(200);
  ASSERT_EQ(g_events.size(), 1u);
  EXPECT_EQ(g_events[0].event, 3);
}

// Closes at random moments: in the handshake, in a wait, with a report on its
// way. Close returns without waiting for a time-out, and nothing but event 3
// reaches the callback after it.
TEST_F(StoreSecureSocket, ClosesAtAnyMomentLeaveNothingBehind) {
  LoopbackServer tls(certs, {"HTTP/1.0 200 OK\r\n\r\n", "late"}, 40, cert("good"), true);
  // A peer that never answers the handshake (it waits for an HTTP request).
  LoopbackServer mute(certs, {""}, 30, "", true);
  std::mt19937 random(1);
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    g_events.clear();
    bool silent = round % 4 == 3;
    int port = silent ? mute.port() : tls.port();
    sock = QVLStd_secureSocketCreate(2, 1, onEvent);
    ASSERT_GT(sock, 0);
    ASSERT_EQ(QVLStd_secureSocketConnect(sock, "localhost", port, nullptr), QVLSTD_PENDING);
    int stage = silent ? 0 : static_cast<int>(random() % 3);
    if (stage > 0 && pumpUntil([] { return !g_events.empty(); }, 5000) && g_events[0].result == 0) {
      QVLStd_secureSocketSend(sock, "GET / HTTP/1.0\r\n\r\n", 18);
      char buf[8];
      if (stage == 2) QVLStd_secureSocketRecv(sock, buf, sizeof buf);
    }
    pumpFor(static_cast<int>(random() % 30));
    size_t before = g_events.size();
    auto closing = std::chrono::steady_clock::now();
    EXPECT_EQ(QVLStd_secureSocketClose(sock), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - closing, std::chrono::seconds(5));
    ASSERT_EQ(g_events.size(), before + 1);
    EXPECT_EQ(g_events.back().event, 3);
    pumpFor(round % 20 == 0 ? 120 : 2);
    EXPECT_EQ(g_events.size(), before + 1);
  }
}

}  // namespace
