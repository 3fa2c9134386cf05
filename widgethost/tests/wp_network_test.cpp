// The script objects' network ports on a fresh handset root, the test process running as a platform program:
// the script timer table, roaming and Wi-Fi state as handsetctl sets them, the shared data connection with its
// holders, socket operations against loopback peers, deferred steps and host-name lookups handed to the main
// thread.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "net_loop.h"
#include "platform_loop.h"
#include "varn_network.h"
#include "wp_network.h"
#include "wp_timer.h"

namespace {

using widget_test::pumpFor;
using widget_test::pumpUntil;

// Every test starts a fresh program and records its own thread as the main thread. TearDown
// deletes every id from 1 to kWpTimerSlots, in use or not, so a table a test filled does not carry
// its slots into the next test; deleting a free id passes harmlessly, as TimerTableIdsAndFullTable
// checks.
class NetPort : public ::testing::Test {
 protected:
  void SetUp() override {
    net_test::startProgram();
    // Kept so the socket and lookup tests can copy it into g_mainThread before their callbacks
    // compare threads.
    main_ = std::this_thread::get_id();
  }
  void TearDown() override {
    for (int id = 1; id <= kWpTimerSlots; ++id) wptimer_delete(id);
  }
  std::thread::id main_;
};

// ---- The timer table. ----

std::vector<std::pair<int, intptr_t>> g_fired;
// The id that deleteAndCreate gets when it creates a timer after deleting its own.
int g_reused = 0;

void record(int id, intptr_t user) { g_fired.push_back({id, user}); }

// Frees its own slot from inside its own callback, then takes a slot at once, so the test can see
// that the freed id is handed out again while the callback is still running.
void deleteAndCreate(int id, intptr_t user) {
  record(id, user);
  wptimer_delete(id);
  g_reused = wptimer_create(record);
}

TEST_F(NetPort, TimerTableIdsAndFullTable) {
  // On an empty table ids come out in order, 1 up to kWpTimerSlots, and the next request gets
  // kWpTimerFull instead of an id.
  for (int i = 1; i <= kWpTimerSlots; ++i) ASSERT_EQ(wptimer_create(record), i);
  EXPECT_EQ(wptimer_create(record), kWpTimerFull);
  wptimer_delete(7);
  EXPECT_EQ(wptimer_used(), kWpTimerSlots - 1);
  // Slot 7 is the only free one, so the next create must return it.
  EXPECT_EQ(wptimer_create(record), 7);
  // Ids outside the table and the full table's answer pass through harmlessly.
  for (int bad : {0, 31, kWpTimerFull}) {
    wptimer_start(bad, 1, 5);
    wptimer_delete(bad);
  }
  // The count is unchanged, so none of the bad ids deleted or took a real slot.
  EXPECT_EQ(wptimer_used(), kWpTimerSlots);
}

TEST_F(NetPort, TimerFiresOnceOnTheMainThreadAndDeletedSlotsNever) {
  g_fired.clear();
  g_reused = 0;
  // TearDown left the table empty, so these two get ids 1 and 2.
  int a = wptimer_create(deleteAndCreate);
  int b = wptimer_create(record);
  ASSERT_EQ(a, 1);
  ASSERT_EQ(b, 2);
  // The second argument is the period and the third the value handed back to the callback, as the
  // 77 in g_fired shows.
  wptimer_start(a, 10, 77);
  wptimer_start(b, 20, 88);
  wptimer_delete(b);  // before its period ends
  ASSERT_TRUE(pumpUntil([] { return !g_fired.empty(); }));
  EXPECT_EQ(g_fired[0], (std::pair<int, intptr_t>{1, 77}));
  // Deleted inside its own callback, the id is the next one taken.
  EXPECT_EQ(g_reused, 1);
  // 200 ms is well past b's 20 ms period: a second entry would mean b fired after its deletion, or
  // a fired twice. The one slot left in use is the one deleteAndCreate took.
  pumpFor(200);
  EXPECT_EQ(g_fired.size(), 1u);
  EXPECT_EQ(wptimer_used(), 1);
}

// ---- Roaming and Wi-Fi. ----

TEST_F(NetPort, RoamingAndWifiFollowTheHandset) {
  struct Case {
    const char* command;
    int roaming, wifi;
  };
  // Each command moves the handset to a new state, so every row is read with the effect of the
  // rows before it in force.
  const Case cases[] = {
      {"roaming off", 0, 0}, {"roaming on", 1, 0}, {"roaming off", 0, 0},
      {"wifi on", 0, 1},     {"wifi powered", 0, 0},  // Wi-Fi bits without the "on" bit
      {"wifi off", 0, 0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(hs_test::ctl(c.command), 0) << c.command;
    EXPECT_EQ(wp_is_roaming(), c.roaming) << c.command;
    EXPECT_EQ(wp_is_wifi_on(), c.wifi) << c.command;
  }
}

// ---- The data connection. ----

struct NetReport {
  int status;
  intptr_t user;
};
std::vector<NetReport> g_net;
void onNet(int status, intptr_t user) { g_net.push_back({status, user}); }

TEST_F(NetPort, ConnectionProfileFollowsWifiAndIsHeldUntilTheLastRelease) {
  struct Case {
    const char* wifi;
    const char* radio;
    int answer, profile;
  };
  // The profile is Wi-Fi only while Wi-Fi has its "on" bit; "wifi powered" falls back to cellular,
  // and with neither Wi-Fi nor radio the connect fails at once with -1.
  const Case cases[] = {
      {"wifi off", "radio on", 0, TNETWORK_KIND_CELLULAR},
      {"wifi on", "radio off", 0, TNETWORK_KIND_WIFI},
      {"wifi powered", "radio on", 0, TNETWORK_KIND_CELLULAR},
      {"wifi off", "radio off", -1, 0},
  };
  // Holder tokens that connect fills in and release takes back.
  int first = 0, second = 0;
  for (const Case& c : cases) {
    ASSERT_EQ(hs_test::ctl(c.wifi), 0);
    ASSERT_EQ(hs_test::ctl(c.radio), 0);
    g_net.clear();
    ASSERT_EQ(wpnet_connect(onNet, 1, &first), c.answer) << c.wifi << " " << c.radio;
    if (c.answer != 0) {
      EXPECT_EQ(wpnet_profile(), 0);
      EXPECT_EQ(wpnet_holders(), 0);
      continue;
    }
    // A second requester while the first is pending: the first keeps its callback.
    EXPECT_EQ(wpnet_connect(onNet, 2, &second), kWpnetAlreadyUp);
    ASSERT_TRUE(pumpUntil([] { return !g_net.empty(); }));
    EXPECT_EQ(g_net[0].status, 0);
    EXPECT_EQ(g_net[0].user, 1);
    EXPECT_EQ(wpnet_profile(), c.profile) << c.wifi << " " << c.radio;
    EXPECT_EQ(wpnet_holders(), 2);
    // One holder's release leaves the connection up for the other.
    wpnet_release(&first);
    EXPECT_EQ(wpnet_profile(), c.profile);
    // A second release of the same token does not drop the count again: holders stay at 1.
    wpnet_release(&first);
    EXPECT_EQ(wpnet_holders(), 1);
    wpnet_release(&second);
    EXPECT_EQ(wpnet_profile(), 0);
    EXPECT_EQ(wpnet_holders(), 0);
  }
}

// Releasing the only holder before the connection answers cancels the answer: no callback arrives
// in 300 ms, and no profile stays up.
TEST_F(NetPort, ReleasedRequesterHearsNothing) {
  ASSERT_EQ(hs_test::ctl("radio on"), 0);
  g_net.clear();
  int holder = 0;
  ASSERT_EQ(wpnet_connect(onNet, 3, &holder), 0);
  wpnet_release(&holder);
  pumpFor(300);
  EXPECT_TRUE(g_net.empty());
  EXPECT_EQ(wpnet_profile(), 0);
}

// ---- Sockets, deferred steps and lookups. ----

struct Listener {
  // Binding loopback with port 0 lets the system choose a free port, which getsockname reads back;
  // port stays in network byte order, as wpsock_connect takes it.
  Listener() {
    fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    port = a.sin_port;
    ::listen(fd, 4);
  }
  ~Listener() { ::close(fd); }
  // Waits at most 5 s for a connection and gives -1 if none comes.
  int accept() const {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 5000) == 1 ? ::accept(fd, nullptr, nullptr) : -1;
  }
  int fd;
  uint16_t port;
};

struct SockReport {
  int socket, status;
  intptr_t user;
  bool main;
};
std::vector<SockReport> g_sock;
std::thread::id g_mainThread;
// Records whether the callback ran on the thread that runs the tests' main loop.
void onSock(int socket, int status, intptr_t user) {
  g_sock.push_back({socket, status, user, std::this_thread::get_id() == g_mainThread});
}

TEST_F(NetPort, SocketOperationsMapThePlatformAnswers) {
  g_mainThread = main_;
  g_sock.clear();
  EXPECT_EQ(wpsock_create(2, 0), kWpsockInvalidKind);
  EXPECT_EQ(wpsock_create(0, 1), kWpsockInvalidKind);
  char b[8];
  EXPECT_EQ(wpsock_recv(-1, b, 1), kWpsockInvalidSocket);
  EXPECT_EQ(wpsock_send(3, b, -1), kWpsockInvalidArgument);
  EXPECT_EQ(wpsock_connect(3, 0, 0, nullptr, 0), kWpsockInvalidArgument);
  EXPECT_EQ(wpsock_read_later(3, nullptr, 0), kWpsockInvalidArgument);
  // A malformed address gives 0xFFFFFFFF.
  EXPECT_EQ(wpsock_inet_aton("1.2.3.x"), 0xFFFFFFFFu);
  char text[16];
  EXPECT_EQ(wpsock_inet_ntoa(wpsock_inet_aton("10.0.0.7"), text), 1);
  EXPECT_STREQ(text, "10.0.0.7");
  // The result is a signed 16-bit value, so the platform htons value is cast the same way before
  // comparing.
  EXPECT_EQ(wpsock_htons(0x1234), static_cast<int16_t>(htons(0x1234)));

  Listener peer;
  int s = wpsock_create(2, 1);
  ASSERT_GT(s, 0);
  // Connect may complete at once (1) or later (kWpsockWouldBlock); in both cases the test expects
  // the connect callback to come through the loop.
  int rc = wpsock_connect(s, htonl(INADDR_LOOPBACK), peer.port, onSock, 5);
  ASSERT_TRUE(rc == kWpsockWouldBlock || rc == 1) << rc;
  int fd = peer.accept();
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(pumpUntil([] { return !g_sock.empty(); }));
  EXPECT_EQ(g_sock[0].status, 0);
  EXPECT_EQ(g_sock[0].user, 5);
  EXPECT_TRUE(g_sock[0].main);
  // The peer has sent nothing yet, so recv reports that it would block instead of waiting.
  EXPECT_EQ(wpsock_recv(s, b, sizeof b), kWpsockWouldBlock);
  ASSERT_EQ(wpsock_set_read_cb(s, onSock, 6), 1);
  ASSERT_EQ(::write(fd, "hi", 2), 2);
  ASSERT_TRUE(pumpUntil([] { return g_sock.size() >= 2; }));
  EXPECT_EQ(g_sock[1].user, 6);
  EXPECT_EQ(wpsock_recv(s, b, sizeof b), 2);
  // The peer's close reads as 0 bytes, not as an error code.
  ::close(fd);
  // The 2 bytes are already read, so recv stops blocking only once the close arrives.
  ASSERT_TRUE(pumpUntil([&] { return wpsock_recv(s, b, sizeof b) != kWpsockWouldBlock; }));
  EXPECT_EQ(wpsock_recv(s, b, sizeof b), 0);
  EXPECT_EQ(wpsock_close(s), 0);
}

TEST_F(NetPort, DeferredStepsRunWithStatusZeroUnlessForgotten) {
  g_mainThread = main_;
  g_sock.clear();
  // Each deferred step takes a timer slot until it runs; forgetting user 3 frees its slot at once,
  // leaving two in use.
  ASSERT_EQ(wpsock_read_later(9, onSock, 1), 0);
  ASSERT_EQ(wpsock_write_later(10, onSock, 2), 0);
  ASSERT_EQ(wpsock_read_later(11, onSock, 3), 0);
  wpsock_forget(3);
  EXPECT_EQ(wptimer_used(), 2);
  // The extra 400 ms would reveal a late callback for the forgotten step; after both run, all
  // slots are free again.
  ASSERT_TRUE(pumpUntil([] { return g_sock.size() >= 2; }));
  pumpFor(400);
  ASSERT_EQ(g_sock.size(), 2u);
  for (const SockReport& r : g_sock) {
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.main);
    EXPECT_EQ(r.socket, r.user == 1 ? 9 : 10);
  }
  EXPECT_EQ(wptimer_used(), 0);
  // A full table refuses the step instead of losing it silently.
  for (int i = 0; i < kWpTimerSlots; ++i) wptimer_create(record);
  EXPECT_EQ(wpsock_read_later(9, onSock, 1), kWpTimerFull);
}

struct HostReport {
  uint32_t address;
  intptr_t user;
  bool main;
};
std::vector<HostReport> g_hosts;
void onHost(uint32_t address, intptr_t user) {
  g_hosts.push_back({address, user, std::this_thread::get_id() == g_mainThread});
}

TEST_F(NetPort, LookupsReachTheirOwnCallbacksOnTheMainThread) {
  g_mainThread = main_;
  g_hosts.clear();
  EXPECT_EQ(wpsock_gethostbyname(nullptr, onHost, 0), kWpsockInvalidArgument);
  EXPECT_EQ(wpsock_gethostbyname("localhost", nullptr, 0), kWpsockInvalidArgument);
  // Three at once, one of them forgotten before it answers.
  ASSERT_EQ(wpsock_gethostbyname("localhost", onHost, 1), 0);
  // A failed lookup answers with 0xFFFFFFFF; the 20 s limit below leaves room for a slow resolver
  // to give up.
  ASSERT_EQ(wpsock_gethostbyname("no-such-host.invalid", onHost, 2), 0);
  ASSERT_EQ(wpsock_gethostbyname("localhost", onHost, 3), 0);
  // Forgetting user 3 keeps its answer away from onHost, so exactly two reports are expected.
  wpsock_forget(3);
  ASSERT_TRUE(pumpUntil([] { return g_hosts.size() >= 2; }, 20000));
  pumpFor(200);
  ASSERT_EQ(g_hosts.size(), 2u);
  for (const HostReport& h : g_hosts) {
    EXPECT_TRUE(h.main);
    EXPECT_EQ(h.address, h.user == 1 ? htonl(INADDR_LOOPBACK) : 0xFFFFFFFFu) << h.user;
  }
}

}  // namespace
