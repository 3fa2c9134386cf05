// The client core's monitoring list and exported critical section, in one process.
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "appmgr_client.h"

namespace {

int g_lastFd = -1, g_lastEvent = 0, g_calls = 0, g_which = 0;

int first(int fd, int event, int) {
  g_lastFd = fd, g_lastEvent = event, ++g_calls, g_which = 1;
  return 11;
}
int second(int fd, int event, int) {
  g_lastFd = fd, g_lastEvent = event, ++g_calls, g_which = 2;
  return 22;
}

class MonitoringList : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a_), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, b_), 0);
    g_calls = 0;
  }
  void TearDown() override {
    appmgrMonitorRemove(a_[0]);
    appmgrMonitorRemove(b_[0]);
    for (int fd : {a_[0], a_[1], b_[0], b_[1]}) close(fd);
  }
  int a_[2], b_[2];
};

TEST_F(MonitoringList, EmptyListIsNotWaitedOn) { EXPECT_EQ(appmgrServeMonitoringList(), 0); }

TEST_F(MonitoringList, DescriptorAddedTwiceIsListedOnceWithTheLastCallback) {
  EXPECT_EQ(appmgrMonitorAdd(a_[0], kMonitorReadable, first), 1);
  EXPECT_EQ(appmgrMonitorAdd(a_[0], kMonitorError, second), 1);
  EXPECT_EQ(appmgrMonitorCount(), 1);
  ASSERT_EQ(write(a_[1], "x", 1), 1);
  EXPECT_EQ(appmgrServeMonitoringList(), 22);
  EXPECT_EQ(g_which, 2);
  EXPECT_EQ(g_lastEvent, kEventReadable);
  EXPECT_EQ(appmgrMonitorCount(), 0);  // one-shot
}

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

TEST_F(MonitoringList, AnAnnouncementWithNothingToReadDoesNotWait) {
  appmgrMonitorAdd(a_[0], kMonitorReadable | kMonitorError, first);
  EXPECT_EQ(appmgrServeMonitoringList(), 0);  // nothing ready: back at once
  EXPECT_EQ(g_calls, 0);
  EXPECT_EQ(appmgrMonitorCount(), 1);  // still listed for the data to come
  ASSERT_EQ(write(a_[1], "x", 1), 1);
  EXPECT_EQ(appmgrServeMonitoringList(), 11);
}

TEST(CollaborationLock, ExistsOnceTheServicesStarted) {
  varn_lock_t none{nullptr, 0};
  EXPECT_EQ(_varn_criticalsection_enter(&none), -1);
  EXPECT_EQ(_varn_criticalsection_leave(nullptr), -1);
  varn_lock_t* lock = appmgrCollaborationLock();
  EXPECT_EQ(_varn_criticalsection_enter(lock), -1);
  appmgrStartServices("t000000001", -1);
  EXPECT_EQ(appmgrLockEnter(lock), 1);
  EXPECT_EQ(appmgrLockEnter(lock), 1);  // the same thread may enter again
  EXPECT_EQ(lock->count, 2);
  EXPECT_EQ(appmgrLockLeave(lock), 1);
  EXPECT_EQ(appmgrLockLeave(lock), 1);
  EXPECT_EQ(lock->count, 0);
}

}  // namespace
