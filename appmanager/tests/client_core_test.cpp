// The client core's monitoring list and exported critical section, in one process.
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "channel_reader.h"

namespace {

// The globals record the last callback's descriptor, its event and which callback ran. Only
// g_calls is reset between tests.
int g_lastFd = -1, g_lastEvent = 0, g_calls = 0, g_which = 0;

// Each callback returns its own value, 11 or 22, so a test can tell which one ran from what
// appmgrServeMonitoringList returns.
int first(int fd, int event, int) {
  g_lastFd = fd, g_lastEvent = event, ++g_calls, g_which = 1;
  return 11;
}
int second(int fd, int event, int) {
  g_lastFd = fd, g_lastEvent = event, ++g_calls, g_which = 2;
  return 22;
}

// Each socket pair's [0] end is monitored, and writing a byte to its [1] end makes it readable.
class MonitoringList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a_), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, b_), 0);
    g_calls = 0;
  }
  // Entries are removed before the descriptors close, so nothing listed by one test carries into
  // the next.
  void TearDown() override {
    appmgrMonitorRemove(a_[0]);
    appmgrMonitorRemove(b_[0]);
    for (int fd : {a_[0], a_[1], b_[0], b_[1]}) close(fd);
  }
  int a_[2], b_[2];
};

TEST_F(MonitoringList, EmptyListIsNotWaitedOn) { EXPECT_EQ(appmgrServeMonitoringList(), 0); }

TEST_F(MonitoringList, DescriptorAddedTwiceIsListedOnceWithTheLastCallback) {
  // Adding the same descriptor a second time replaces the entry in place. The test expects the
  // readable event to be reported even though the second registration asked for errors, and the
  // entry to be dropped once served.
  EXPECT_EQ(appmgrMonitorAdd(a_[0], kMonitorReadable, first), 1);
  EXPECT_EQ(appmgrMonitorAdd(a_[0], kMonitorError, second), 1);
  EXPECT_EQ(appmgrMonitorCount(), 1);
  ASSERT_EQ(write(a_[1], "x", 1), 1);
  EXPECT_EQ(appmgrServeMonitoringList(), 22);
  EXPECT_EQ(g_which, 2);
  EXPECT_EQ(g_lastEvent, kEventReadable);
  EXPECT_EQ(appmgrMonitorCount(), 0);  // one-shot
}

// b becomes ready first, yet a is served first, because the list is walked in the order of adding.
// Each serve runs a single callback.
TEST_F(MonitoringList, OneServeHandsOneReadyEntryInListOrder) {
  appmgrMonitorAdd(a_[0], kMonitorReadable | kMonitorError, first);
  appmgrMonitorAdd(b_[0], kMonitorReadable | kMonitorError, second);
  ASSERT_EQ(write(b_[1], "x", 1), 1);
  ASSERT_EQ(write(a_[1], "y", 1), 1);
  EXPECT_EQ(appmgrServeMonitoringList(), 11);
  EXPECT_EQ(g_lastFd, a_[0]);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(appmgrServeMonitoringList(), 22);
  EXPECT_EQ(g_lastFd, b_[0]);
  EXPECT_EQ(appmgrMonitorCount(), 0);
}

// With nothing ready, serving returns 0 at once and the entry stays listed.
TEST_F(MonitoringList, AnAnnouncementWithNothingToReadDoesNotWait) {
  appmgrMonitorAdd(a_[0], kMonitorReadable | kMonitorError, first);
  EXPECT_EQ(appmgrServeMonitoringList(), 0);  // nothing ready: back at once
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(appmgrMonitorCount(), 1);  // still listed for the data to come
  ASSERT_EQ(write(a_[1], "x", 1), 1);
  EXPECT_EQ(appmgrServeMonitoringList(), 11);
}

// Before services start, the exchange lock cannot be entered, and a null or empty lock is refused.
// Afterwards it is reentrant on one thread: count climbs to 2 and falls back to 0.
TEST(ExchangeLock, ExistsOnceTheServicesStarted) {
  varn_lock_t none{nullptr, 0};
  EXPECT_EQ(_varn_criticalsection_enter(&none), -1);
  EXPECT_EQ(_varn_criticalsection_leave(nullptr), -1);
  varn_lock_t* lock = appmgrExchangeLock();
  EXPECT_EQ(_varn_criticalsection_enter(lock), -1);
  // A callback descriptor of -1 is enough to set up the lock.
  appmgrStartServices("t000000001", -1);
  EXPECT_EQ(appmgrLockEnter(lock), 1);
  EXPECT_EQ(appmgrLockEnter(lock), 1);  // the same thread may enter again
  EXPECT_EQ(lock->count, 2);
  EXPECT_EQ(appmgrLockLeave(lock), 1);
  EXPECT_EQ(appmgrLockLeave(lock), 1);
  EXPECT_EQ(lock->count, 0);
}

// A request made on another thread while an exchange holds the lock waits for
// it: its packet never leaves together with the exchange's pending one.
TEST(ExchangeLock, RequestsOfOtherThreadsWaitForTheExchangeInProgress) {
  // The main thread holds the lock while a packet is pending. The other thread's
  // appmgrSetDefaultCB must wait until the exchange has been sent and the lock released, so each
  // socket receives exactly one header.
  appmgrStartServices("t000000001", -1);
  int exchange[2], callback[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, exchange), 0);
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, callback), 0);
  varn_lock_t* lock = appmgrExchangeLock();
  ASSERT_EQ(appmgrLockEnter(lock), 1);
  ASSERT_NE(TAPPC_tpacket_alloc(appmgr::kCatCollaboration, 0, 0, appmgr::kTypeRequest, 0, 0, nullptr), nullptr);
  int marked = 0;
  std::thread other([&] { marked = appmgrSetDefaultCB(callback[0]); });
  usleep(20000);  // gives the other thread the chance to cut in (not needed to pass)
  EXPECT_EQ(TAPPC_SendMessageEx(exchange[0]), 0);
  appmgrLockLeave(lock);
  other.join();
  EXPECT_EQ(marked, 1);
  // Closing the writing ends lets the final reads see end of file (0) once the single packet has
  // been consumed.
  close(exchange[0]);
  close(callback[0]);
  struct {
    int fd;
    uint16_t category, code;
  } const expected[] = {{exchange[1], appmgr::kCatCollaboration, 0},
                        {callback[1], appmgr::kCatProcess, appmgr::kSetDefaultCB}};
  for (const auto& e : expected) {
    appmgr::PacketHeader h{};
    ASSERT_EQ(read(e.fd, &h, sizeof h), static_cast<ssize_t>(sizeof h));
    EXPECT_EQ(h.category, e.category);
    EXPECT_EQ(h.code, e.code);
    EXPECT_EQ(h.length, 0u);
  }
  for (int* pair : {exchange, callback}) {
    char byte;
    EXPECT_EQ(read(pair[1], &byte, 1), 0);  // nothing more than its one packet
    close(pair[1]);
  }
}

// What the manager wrote unasked on the notification channel and was kept
// for its reader goes with the channel: a later channel that gets the same
// descriptor number starts clean.
TEST(ServiceChannels, ClosingForgetsWhatWasKeptForTheNotificationChannel) {
  // A temporary handset root is set in the environment before any channel opens, and this test
  // listens on the manager's socket path itself.
  char dir[] = "/tmp/client_core_XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  ASSERT_EQ(std::system(("mkdir -p " + std::string(dir) + "/fs/tmp").c_str()), 0);
  setenv("VARN_HANDSET_ROOT", dir, 1);
  int listener = xcesocket(XCE_AF_LOCAL, XCE_SOCK_STREAM, 0);
  xce_sockaddr_un a{};
  a.sun_family = XCE_AF_LOCAL;
  std::strcpy(a.sun_path, appmgr::kServerSocketPath);
  ASSERT_EQ(xcebind(listener, &a, sizeof a), 0);
  ASSERT_EQ(xcelisten(listener, 5), 0);

  // The manager's side: every channel is welcomed.
  auto sendPacket = [](int fd, int code, int category, int32_t value) {
    appmgr::PacketHeader h = appmgr::makeHeader(category, code, appmgr::kTypeReply, sizeof value);
    char b[sizeof h + sizeof value];
    std::memcpy(b, &h, sizeof h);
    std::memcpy(b + sizeof h, &value, sizeof value);
    return write(fd, b, sizeof b) == static_cast<ssize_t>(sizeof b);
  };
  std::vector<int> accepted;
  std::thread manager([&] {
    // Accepts the whole pool plus one connection. For each, it reads the full hello, a header plus
    // a ConnectRequest, with MSG_WAITALL, and answers with a connect reply of 1.
    for (int i = 0; i < kCollaborationPoolSize + 1; ++i) {
      int c = xceaccept(listener, nullptr, nullptr);
      char hello[sizeof(appmgr::PacketHeader) + sizeof(appmgr::ConnectRequest)];
      if (c < 0 || recv(c, hello, sizeof hello, MSG_WAITALL) != static_cast<ssize_t>(sizeof hello)) return;
      sendPacket(c, appmgr::kConnect, appmgr::kCatProcess, 1);
      accepted.push_back(c);
    }
  });
  EXPECT_EQ(appmgrOpenServiceChannels("t000000001"), kCollaborationPoolSize + 1);
  manager.join();
  int fd = appmgrNotificationChannel();
  ASSERT_GE(fd, 0);
  ASSERT_EQ(accepted.size(), static_cast<size_t>(kCollaborationPoolSize + 1));
  // A delivery arrives ahead of the answer to a registration and is kept.
  ASSERT_TRUE(sendPacket(accepted.back(), appmgr::kDelivery, appmgr::kCatNotification, 99));
  ASSERT_TRUE(sendPacket(accepted.back(), appmgr::kRegisterListener, appmgr::kCatNotification, 1));
  int32_t id = 5;
  EXPECT_EQ(chan::exchangeInt(fd, appmgr::kCatNotification, appmgr::kRegisterListener, &id, sizeof id), 1);
  ASSERT_TRUE(chan::hasKept(fd));

  // Closing the channels empties the notification channel and drops what was kept, so a later
  // channel given the same descriptor number starts with nothing.
  appmgrCloseServiceChannels();
  EXPECT_EQ(appmgrNotificationChannel(), -1);
  EXPECT_FALSE(chan::hasKept(fd));
  for (int c : accepted) close(c);
  xceclose(listener);
  std::system(("rm -rf " + std::string(dir)).c_str());
}

}  // namespace
