// End to end on a fresh handset: ambroker with real client programs, a malformed peer, notices, churn and signals.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ambrolink.h"
#include "appmgr_client.h"
#include "cebase.h"
#include "handset.h"
#include "handset_testkit.h"
#include "manager_fixture.h"
#include "process_registry.h"
#include "raw_peer.h"
#include "server_core.h"
#include "windows.h"

using raw::Bytes;
using raw::Peer;
using raw::Reply;
using raw::operator+;

namespace {

using namespace e2e;

// Two processes of one app and one of another, plus this test process connected as gtest00000.
TEST_F(Ambroker, RegistryAnswersAboutRealClientsAndForgetsAKilledOne) {
  PROCESS_INFORMATION first = startClient("t000000001");
  ASSERT_TRUE(startedClient(first.dwProcessId));
  PROCESS_INFORMATION second = startClient("t000000001");
  ASSERT_TRUE(startedClient(second.dwProcessId));
  PROCESS_INFORMATION other = startClient("t000000002");
  ASSERT_TRUE(startedClient(other.dwProcessId));
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);

  // -5 is expected for an app with a live process and -28 for one with none.
  EXPECT_EQ(appmgrIsRunning("t000000001"), -5);
  EXPECT_EQ(appmgrIsRunning("t000000002"), -5);
  EXPECT_EQ(appmgrIsRunning("t000000009"), -28);

  int ids[3] = {};
  // Ids come newest first; room for fewer ids than there are processes gives -18, and zero room
  // gives -9.
  EXPECT_EQ(appmgrFindProcess("t000000001", ids, 3), 2);
  EXPECT_EQ(ids[0], static_cast<int>(second.dwProcessId));  // newest first
  EXPECT_EQ(ids[1], static_cast<int>(first.dwProcessId));
  EXPECT_EQ(appmgrFindProcess("t000000001", ids, 1), -18);
  EXPECT_EQ(appmgrFindProcess("t000000009", ids, 3), -28);
  EXPECT_EQ(appmgrFindProcess("t000000001", ids, 0), -9);

  // Category 10 code 5 counts connected processes: three clients and this test.
  EXPECT_EQ(askInt(10, 5), 4);
  // Category 10 code 6 answers in two reads: a count and a byte length, then a comma-separated
  // list of app ids, newest first.
  ASSERT_NE(TAPPC_tpacket_alloc(10, 6, 0, 1, 0, 0, nullptr), nullptr);
  ASSERT_EQ(TAPPC_SendMessage(), 0);
  int32_t head[2] = {};
  ASSERT_EQ(TAPPC_tpacket_readTypedExtraData(10, 6, head, sizeof head), 8);
  EXPECT_EQ(head[0], 4);
  char list[1024] = {};
  ASSERT_EQ(TAPPC_tpacket_readTypedExtraData(10, 6, list, sizeof list), head[1]);
  EXPECT_STREQ(list, "gtest00000,t000000002,t000000001,t000000001");

  char appId[12] = {};
  // An unknown process id gives -1 and id 0 gives -9.
  EXPECT_EQ(appmgrGetAppName(static_cast<int>(other.dwProcessId), appId), 1);
  EXPECT_STREQ(appId, "t000000002");
  EXPECT_EQ(appmgrGetAppName(getpid(), appId), 1);
  EXPECT_STREQ(appId, "gtest00000");
  EXPECT_EQ(appmgrGetAppName(999999, appId), -1);
  EXPECT_EQ(appmgrGetAppName(0, appId), -9);

  // A block of the shared region for window objects, reachable here at the manager's value.
  int block = TAPPC_CreateSharedMemory(64);
  ASSERT_GT(block, 0);
  EXPECT_TRUE(HsIsShared(reinterpret_cast<void*>(static_cast<uintptr_t>(block))));
  freesharedmemory(block);
  // A refused block (larger than any window object) is answered with -1 at once, and the refusal
  // leaves the channel at a packet boundary: the next request is answered as usual.
  EXPECT_EQ(TAPPC_CreateSharedMemory(64 * 1024 + 1), -1);
  EXPECT_EQ(TAPPC_CreateSharedMemory(0), -1);
  EXPECT_EQ(appmgrIsRunning("t000000002"), -5);

  // SIGKILL leaves no goodbye, so the manager must notice the closed connection itself; the wait
  // bounds how long that may take.
  ASSERT_EQ(kill(static_cast<pid_t>(other.dwProcessId), SIGKILL), 0);
  EXPECT_TRUE(hs_test::waitFor([] { return appmgrIsRunning("t000000002") == -28; }, kSlowMs));
  EXPECT_EQ(askInt(10, 5), 3);
  EXPECT_EQ(appmgrIsRunning("t000000001"), -5);
}

// Each dropped packet is followed by a valid one; the reply carrying code 3 shows that the dropped
// packet got no answer and the stream stayed aligned.
TEST_F(Ambroker, MalformedPeerLeavesTheManagerServingOthers) {
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  const Bytes isRunning = raw::text("gtest00000", 12);
  struct {
    const char* what;
    Bytes packet;
  } const dropped[] = {
      {"reply type", raw::packet(10, 3, isRunning, 2)},
      {"category 9", raw::packet(9, 3, isRunning)},
      {"category 17", raw::packet(17, 3, isRunning)},
      {"code 40", raw::packet(10, 40, isRunning)},
  };
  Peer peer;
  ASSERT_TRUE(peer.connected());
  for (const auto& c : dropped) {
    ASSERT_TRUE(peer.write(c.packet)) << c.what;
    // The manager answers the next request, and nothing for the dropped one.
    ASSERT_TRUE(peer.write(raw::packet(10, 3, isRunning)));
    Reply r;
    ASSERT_TRUE(peer.readable(kSlowMs)) << c.what;
    ASSERT_TRUE(peer.read(r));
    EXPECT_EQ(r.code, 3) << c.what;
    EXPECT_EQ(raw::intAt(r.payload), -5) << c.what;
    EXPECT_EQ(appmgrIsRunning("gtest00000"), -5) << c.what;
  }

  // A header in single bytes, while the others are served in between.
  Bytes slow = raw::packet(10, 5);
  // Between the single bytes the manager keeps answering this test, and the raw peer does not
  // count as a process.
  for (uint8_t b : slow) {
    ASSERT_TRUE(peer.write(Bytes{b}));
    EXPECT_EQ(askInt(10, 5), 1);
  }
  // Once the last header byte arrives, the raw peer gets its own count.
  Reply count;
  ASSERT_TRUE(peer.readable(kSlowMs));
  ASSERT_TRUE(peer.read(count));
  EXPECT_EQ(raw::intAt(count.payload), 1);

  // An announce beyond the limit costs that peer its connection, nobody else.
  Peer greedy;
  // This header announces more than the manager accepts, so only this connection is closed, and
  // `peer` is still answered after it.
  ASSERT_TRUE(greedy.write(raw::packet(10, 3, Bytes(16, 0), 1, 19985)));
  ASSERT_TRUE(greedy.readable(kSlowMs));
  EXPECT_TRUE(greedy.closedByServer());
  EXPECT_EQ(appmgrIsRunning("gtest00000"), -5);
  ASSERT_TRUE(peer.write(raw::packet(10, 3, isRunning)));
  Reply r;
  ASSERT_TRUE(peer.readable(kSlowMs));
  ASSERT_TRUE(peer.read(r));
  EXPECT_EQ(raw::intAt(r.payload), -5);
}

// Fifty processes over five app ids (c000001000 to c000001004) each run "churn 3"; exit code 0 is
// expected from each.
TEST_F(Ambroker, FiftyClientsConnectAndLeaveRepeatedlyAndTheManagerStopsClean) {
  constexpr int kClients = 50;
  std::vector<PROCESS_INFORMATION> clients;
  for (int i = 0; i < kClients; ++i) clients.push_back(startClient("c00000" + std::to_string(1000 + i % 5), "churn 3"));
  for (auto& c : clients) {
    DWORD pid = c.dwProcessId;
    EXPECT_EQ(finish(c), 0u) << clientLog(pid);
  }
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  // Only this test is still counted, so every churned connection was forgotten.
  EXPECT_EQ(askInt(10, 5), 1);
  TAPPC_Disconnect();

  HWND window = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  ASSERT_NE(window, nullptr);
  // Closing the manager's window ends it with code 0, and its socket path is gone.
  ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
  EXPECT_EQ(finish(manager_), 0u);
  EXPECT_FALSE(exists(socket()));
}

TEST_F(Ambroker, StopSignalRemovesTheSocketAndACrashIsNotAnOrderlyExit) {
  // SIGTERM runs onSignal, which closes the listener, unlinks the socket path and exits with 0.
  ASSERT_EQ(kill(static_cast<pid_t>(manager_.dwProcessId), SIGTERM), 0);
  EXPECT_EQ(finish(manager_), 0u);
  EXPECT_FALSE(exists(socket()));

  manager_ = startManager();
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  EXPECT_EQ(appmgrIsRunning("gtest00000"), -5);
  TAPPC_Disconnect();

  // SIGSEGV is raised again with the default action, so the exit code is neither 0 nor that of a
  // running process.
  ASSERT_EQ(kill(static_cast<pid_t>(manager_.dwProcessId), SIGSEGV), 0);
  DWORD code = finish(manager_);
  EXPECT_NE(code, 0u);
  EXPECT_NE(code, static_cast<DWORD>(STILL_ACTIVE));
}

// The manager's server core in the test process, so that the test can make it write notices.
class NoticeToClient : public HandsetRoot {};

TEST_F(NoticeToClient, EveryNoticeReachesTheClientWindowAsItsMessage) {
  // installSignals off leaves this test process's signals alone; serverPass(-1) polls, so the test
  // thread drives the server.
  ambroker::ServerOptions options;
  options.home = "\\VARN";
  options.installSignals = false;
  ASSERT_EQ(ambroker::serverInit(options), 0);
  PROCESS_INFORMATION client = startClient("t000000001");
  ambroker::ProcessRecord* record = nullptr;
  // Notices need the client's event window and callback descriptor, which appear only after its
  // hello has been handled.
  bool ready = hs_test::waitFor(
      [&] {
        ambroker::serverPass(-1);
        record = ambroker::registryByPid(static_cast<int>(client.dwProcessId));
        return record && record->window && record->callbackFd > 0;
      },
      kSlowMs);
  ASSERT_TRUE(ready);

  struct {
    int kind;
    const char* text;
    const char* line;
  } const notices[] = {
      {0, "1234", "msg 0x8001 1234\nreceive 1234 failed"},  // the program asks for the request: none        {1, "contacts", "msg 0x8002 contacts"},
      {2, "ignored", "msg 0x8005 (none)"},   {3, "0x20001", "msg 0x8006 0x20001"},
      {4, "-42", "msg 0x8004 -42"},          {7, "unknown", nullptr},
      {0, "", "msg 0x8001 (none)"},          {3, "0x20004", "msg 0x8006 0x20004"},
  };
  // The client logs its start and window handle first, then one line per notice it receives.
  std::string expected = "start 1 window " + std::to_string(record->window) + "\n";
  for (const auto& n : notices) {
    // Every notice is answered 1; a kind with no expected line leaves nothing in the client log.
    EXPECT_EQ(ambroker::registrySendNotice(record, n.kind, n.text, true), 1);
    if (n.line) expected += std::string(n.line) + "\n";
  }
  EXPECT_TRUE(hs_test::waitFor(
      [&] {
        ambroker::serverPass(-1);
        return clientLog(client.dwProcessId) == expected;
      },
      kSlowMs))
      << clientLog(client.dwProcessId);
  // Frees all that serverInit made, so that a later test can start a server again.
  ambroker::serverShutdown();
}

}  // namespace
