// The real manager under load and faults: many idle connections, a client that never reads, shared-memory takers.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include <gtest/gtest.h>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "cebase.h"
#include "handset.h"
#include "manager_fixture.h"
#include "raw_peer.h"
#include "shared_blocks.h"
#include "windows.h"

using raw::Bytes;
using raw::Peer;
using raw::Reply;
using raw::operator+;

namespace {

using namespace e2e;

const Bytes kIsRunning = raw::packet(10, 3, raw::text("gtest00000", 12));

// The median time of a few request round trips, in milliseconds. The bound the
// tests put on it lies far below what a stalled pass costs (100 ms and more).
double medianRoundTripMs(Peer& p, int rounds = 15) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    auto start = std::chrono::steady_clock::now();
    Reply r;
    if (!p.write(kIsRunning) || !p.readable(kSlowMs) || !p.read(r)) return 1e9;
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

constexpr double kPromptMs = 20;

class ManagerLoad : public Ambroker {};

TEST_F(ManagerLoad, RequestIsAnsweredPromptlyWhileAnotherProcessHolds200IdleConnections) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    // Each connection is seen served once, then left idle.
    std::vector<Peer*> held;
    for (int i = 0; i < 200; ++i) {
      auto* p = new Peer();
      Reply r;
      if (!p->connected() || !p->write(kIsRunning) || !p->readable(kSlowMs) || !p->read(r)) _exit(1);
      held.push_back(p);
    }
    if (write(ready[1], "r", 1) != 1) _exit(1);
    pause();
    _exit(0);
  }
  ASSERT_GT(holder, 0);
  close(ready[1]);
  char c = 0;
  bool held = read(ready[0], &c, 1) == 1;
  close(ready[0]);
  if (held) {
    Peer asker;
    EXPECT_LT(medianRoundTripMs(asker), kPromptMs);
  }
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  ASSERT_TRUE(held) << "the holder could not open its connections";
}

TEST_F(ManagerLoad, ClientThatNeverReadsDoesNotDelayAnotherAndLosesItsConnection) {
  Peer hog, other;
  ASSERT_TRUE(hog.connected() && other.connected());
  // 8 KB replies, far more than the socket and the manager keep for a client.
  const Bytes imageInfo = raw::packet(15, 16, raw::text("key", 64));
  for (int i = 0; i < 150 && hog.write(imageInfo); ++i) {
  }
  EXPECT_LT(medianRoundTripMs(other), kPromptMs);
  // The hog reads nothing, not even while it waits: read replies would make room and keep it connected.
  EXPECT_TRUE(hs_test::waitFor([&] { return hog.hungUp(); }, kSlowMs));
  EXPECT_LT(medianRoundTripMs(other), kPromptMs);
}

TEST_F(ManagerLoad, SharedBlocksGoOnlyToCheckedProcessesWithinTheirBoundAndAreFreedWhenTheyGo) {
  Peer stranger;
  Reply r;
  ASSERT_TRUE(stranger.write(raw::packet(14, 5, raw::i32(64))) && stranger.readable(kSlowMs) && stranger.read(r));
  EXPECT_EQ(raw::intAt(r.payload), -1) << "no hello, no shared memory";

  std::vector<int32_t> blocks;
  {
    Peer taker(true);
    ASSERT_TRUE(taker.write(raw::packet(10, 0, raw::i32(taker.pid()) + raw::text("t000000009", 12))));
    ASSERT_TRUE(taker.readable(kSlowMs) && taker.read(r));
    ASSERT_EQ(raw::intAt(r.payload), 1);
    for (int i = 0; i < 1000; ++i) {
      ASSERT_TRUE(taker.write(raw::packet(14, 5, raw::i32(64 * 1024))) && taker.readable(kSlowMs) && taker.read(r));
      int32_t block = raw::intAt(r.payload);
      if (block <= 0) break;
      blocks.push_back(block);
    }
    EXPECT_EQ(blocks.size(), static_cast<size_t>(ambroker::kSharedBytesPerProcess / (64 * 1024)));
  }
  // The taker has gone: every block it held is free again.
  EXPECT_TRUE(hs_test::waitFor(
      [&] { return std::all_of(blocks.begin(), blocks.end(), [](int32_t b) { return xcesharedtag(b) == 0; }); },
      kSlowMs));

  // Another process gets its window object, and its message reaches the manager's window.
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  int block = TAPPC_CreateSharedMemory(256);
  EXPECT_GT(block, 0);
  freesharedmemory(block);
  HWND manager = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  ASSERT_NE(manager, nullptr);
  std::u16string text = u"t000000009 - DEFAULT_ACTION";
  COPYDATASTRUCT data{0, static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)), const_cast<char16_t*>(text.c_str())};
  EXPECT_EQ(SendMessageW(manager, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data)), TRUE);
}

}  // namespace
