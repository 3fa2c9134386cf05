// The plain sockets of the layer over the platform's: a whole exchange with
// the store's callbacks, the current-socket rule and the argument checks;
// the network kind and the profile a connection asks for.
#include <string>
#include <vector>

#include "loopback_server.h"
#include "net_loop.h"

namespace {

using hs_test::LoopbackServer;
using store_net_test::NetLoop;

struct Call {
  char kind;  // 'c' connect, 'r' read
  int socket, result;
};
std::vector<Call> g_calls;
void onConnect(int s, int r, void*) { g_calls.push_back({'c', s, r}); }
void onRead(int s, int r, void*) { g_calls.push_back({'r', s, r}); }

using StorePlainSocket = NetLoop;

TEST_F(StorePlainSocket, AnExchangeThroughTheLayersCallbacks) {
  g_calls.clear();
  LoopbackServer server(certs, {"HTTP/1.0 200 OK\r\n\r\n", "body"}, 30);
  ASSERT_NE(server.port(), 0);
  int s = QVLStd_socketCreate(2, 1);
  ASSERT_GT(s, 0);
  uint32_t address = 0;
  ASSERT_EQ(QVLStd_inetAddress("127.0.0.1", &address), 0);
  EXPECT_LT(QVLStd_inetAddress("local host", &address), 0);
  int rc = QVLStd_socketConnect(s, address, QVLStd_htons(static_cast<uint16_t>(server.port())), onConnect, nullptr);
  if (rc == QVLSTD_PENDING_SOCKET) {
    ASSERT_TRUE(pumpUntil([] { return !g_calls.empty(); }));
    EXPECT_EQ(g_calls[0].kind, 'c');
    EXPECT_EQ(g_calls[0].result, 0);
  } else {
    // Connected at once: the store's callback is not called for it.
    ASSERT_EQ(rc, 0);
    EXPECT_TRUE(g_calls.empty());
  }
  const char request[] = "GET /x HTTP/1.0\r\n\r\n";
  ASSERT_EQ(QVLStd_socketSend(s, request, sizeof request - 1), static_cast<int>(sizeof request - 1));
  std::string got;
  for (;;) {
    char buf[64];
    int n = QVLStd_socketRecv(s, buf, sizeof buf);
    if (n > 0) {
      got.append(buf, n);
      continue;
    }
    if (n != QVLSTD_PENDING_SOCKET) break;
    size_t before = g_calls.size();
    ASSERT_EQ(QVLStd_socketSetReadCallback(s, onRead, nullptr), 0);
    ASSERT_TRUE(pumpUntil([&] { return g_calls.size() > before; }));
    EXPECT_EQ(g_calls.back().kind, 'r');
  }
  EXPECT_EQ(got, "HTTP/1.0 200 OK\r\n\r\nbody");
  EXPECT_EQ(server.request(), request);
  EXPECT_EQ(QVLStd_socketClose(s), 0);
  EXPECT_EQ(QVLStd_socketClose(s), QVLSTD_BAD_HANDLE);
}

TEST_F(StorePlainSocket, ArgumentChecks) {
  char buf[4];
  struct Case {
    int got, want;
  } cases[] = {{QVLStd_socketCreate(0, 1), QVLSTD_UNSUPPORTED},
               {QVLStd_socketCreate(2, 0), QVLSTD_UNSUPPORTED},
               {QVLStd_socketSend(-1, "x", 1), QVLSTD_BAD_HANDLE},
               {QVLStd_socketSend(5, "x", -1), QVLSTD_INVALID},
               {QVLStd_socketRecv(-1, buf, 4), QVLSTD_BAD_HANDLE},
               {QVLStd_socketRecv(5, buf, -1), QVLSTD_INVALID},
               {QVLStd_socketSetReadCallback(-1, onRead, nullptr), QVLSTD_BAD_HANDLE},
               {QVLStd_socketSetReadCallback(5, nullptr, nullptr), QVLSTD_INVALID},
               {QVLStd_socketSetSendCallback(5, nullptr, nullptr), QVLSTD_INVALID},
               {QVLStd_socketConnect(-1, 0, 0, onConnect, nullptr), QVLSTD_BAD_HANDLE},
               {QVLStd_socketConnect(5, 0, 0, nullptr, nullptr), QVLSTD_INVALID},
               {QVLStd_socketClose(-1), QVLSTD_BAD_HANDLE},
               {QVLStd_connectNetwork(nullptr, nullptr), QVLSTD_FAIL}};
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) EXPECT_EQ(cases[i].got, cases[i].want) << i;
}

// Without Wi-Fi the store's wish for it gives the cellular kind; a kind set
// by hand stays until the next wish for Wi-Fi.
TEST_F(StorePlainSocket, NetworkKindFollowsWifi) {
  ASSERT_EQ(hs_test::ctl("wifi off"), 0);
  QVLStd_initNetworkKind(QVLSTD_NET_WIFI);
  EXPECT_EQ(QVLStd_getNetworkKind(), QVLSTD_NET_CELLULAR);
  QVLStd_initNetworkKind(0);
  EXPECT_EQ(QVLStd_getNetworkKind(), QVLSTD_NET_CELLULAR);
  QVLStd_setNetworkKind(QVLSTD_NET_WIFI);
  QVLStd_initNetworkKind(0);  // Wi-Fi tried again: not there
  EXPECT_EQ(QVLStd_getNetworkKind(), QVLSTD_NET_CELLULAR);
}

}  // namespace
