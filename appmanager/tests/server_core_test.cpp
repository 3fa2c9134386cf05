// The server core and the process registry in one process: peers speak raw packets, the test drives the select passes.
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>
#include <string>

#include <gtest/gtest.h>

#include "appmgr_log.h"
#include "collaboration_routing.h"
#include "dataproxy_routing.h"
#include "push_module.h"
#include "shared_blocks.h"
#include "cebase.h"
#include "connections.h"
#include "handset.h"
#include "handset_testkit.h"
#include "manager_text.h"
#include "process_registry.h"
#include "raw_peer.h"
#include "server_core.h"
#include "server_fixture.h"
#include "server_hooks.h"
#include "windows.h"

using raw::Bytes;
using raw::Peer;
using raw::Reply;
using raw::operator+;

namespace {

using namespace serverfix;

// The first hello from a process makes its record. Each further hello from that process on another
// connection only raises connectionCount, so 12 extra channels give 12 with one record.
TEST_F(ServerCore, HelloRegistersOnceAndCountsFurtherChannels) {
  Peer main;
  ASSERT_TRUE(main.connected());
  EXPECT_EQ(hello(main, "m100s00302"), 1);
  Peer* more[12];
  for (auto& p : more) {
    p = new Peer();
    EXPECT_EQ(hello(*p, "m100s00302"), 1);
  }
  ambroker::ProcessRecord* r = ambroker::registryByPid(getpid());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->connectionCount, 12);
  EXPECT_EQ(ambroker::registryCount(), 1);
  EXPECT_STREQ(r->appId, "m100s00302");
  for (auto* p : more) delete p;
}

TEST_F(ServerCore, HelloThatNamesAnotherProcessIsRefused) {
  Peer p;
  // The third argument is the process id the hello claims. An id other than the connection's own,
  // or a negative one, is refused and makes no record.
  EXPECT_EQ(hello(p, "liar", getpid() + 1), -1);
  EXPECT_EQ(hello(p, "liar", -4), -1);
  EXPECT_EQ(ambroker::registryCount(), 0);
  // Requests that act for "this process" find none; the connection still serves.
  p.write(raw::packet(kProcess, 2));
  EXPECT_EQ(askInt(p, kProcess, 3, raw::text("liar", 12)), -28);
}

TEST_F(ServerCore, ConnectionWithoutHelloLeavesNoRecord) {
  {
    Peer p;
    // The connection is accepted before it closes, so the pass must notice the end of its stream
    // and drop it.
    accept();
  }
  pump();
  EXPECT_EQ(ambroker::registryCount(), 0);
  EXPECT_EQ(ambroker::serverConnectionCount(), 0);
}

// Children register appA twice and appB once, and the asker never says hello. Code 3 answers -5
// for an application with a registered process and -28 for an unknown or empty id.
TEST_F(ServerCore, ProcessQueriesAnswerAsTheTableSays) {
  Peer older(true), newer(true), other(true), asker;
  ASSERT_TRUE(older.connected() && newer.connected() && other.connected());
  EXPECT_EQ(hello(older, "appA"), 1);
  EXPECT_EQ(hello(newer, "appA"), 1);
  EXPECT_EQ(hello(other, "appB"), 1);

  struct {
    const char* appId;
    int answer;
  } const running[] = {{"appA", -5}, {"appB", -5}, {"appC", -28}, {"", -28}};
  for (const auto& c : running) EXPECT_EQ(askInt(asker, kProcess, 3, raw::text(c.appId, 12)), c.answer) << c.appId;

  // Newest first, and a capacity below the count is refused.
  std::string both = std::to_string(newer.pid()) + "," + std::to_string(older.pid());
  struct {
    const char* appId;
    int capacity;
    int count;
    std::string text;
  } const finds[] = {{"appA", 3, 2, both}, {"appA", 2, 2, both}, {"appA", 1, -18, ""}, {"appC", 5, -28, ""}};
  // Code 4 takes an id and a capacity in process ids. The head packet gives the count and the
  // length of a following text packet of ids, newest first, separated by commas. A capacity of 1
  // against two ids is refused with -18, and no text packet follows.
  for (const auto& c : finds) {
    Reply head = ask(asker, kProcess, 4, raw::text(c.appId, 12) + raw::i32(c.capacity));
    EXPECT_EQ(raw::intAt(head.payload), c.count) << c.appId << " " << c.capacity;
    if (c.count < 1) {
      EXPECT_EQ(raw::intAt(head.payload, 4), 0);
      continue;
    }
    // The length counts the terminating zero, so the text "123,122" would announce 8.
    EXPECT_EQ(raw::intAt(head.payload, 4), static_cast<int>(c.text.size() + 1));
    Reply data;
    ASSERT_TRUE(asker.read(data));
    EXPECT_EQ(raw::textAt(data.payload, 0, data.payload.size()), c.text);
  }

  // Code 5 counts processes. Code 6 sends the count, then a text packet of application ids, newest
  // registration first.
  EXPECT_EQ(askInt(asker, kProcess, 5), 3);
  Reply list = ask(asker, kProcess, 6);
  EXPECT_EQ(raw::intAt(list.payload), 3);
  Reply listText;
  ASSERT_TRUE(asker.read(listText));
  EXPECT_EQ(raw::textAt(listText.payload, 0, listText.payload.size()), "appB,appA,appA");

  // Code 8 answers a 16-byte id and state for a known process id. For 0 or an unknown id it gives
  // an empty payload, not the -1 of the state request.
  Reply name = ask(asker, kProcess, 8, raw::i32(other.pid()));
  ASSERT_EQ(name.payload.size(), 16u);
  EXPECT_EQ(raw::textAt(name.payload, 0, 12), "appB");
  EXPECT_EQ(raw::intAt(name.payload, 12), 1);
  EXPECT_TRUE(ask(asker, kProcess, 8, raw::i32(0)).payload.empty());
  EXPECT_TRUE(ask(asker, kProcess, 8, raw::i32(999999)).payload.empty());

  // Code 9 answers 1, then a text packet holding the home folder.
  Reply home = ask(asker, kProcess, 9);
  EXPECT_EQ(raw::intAt(home.payload), 1);
  Reply homeText;
  ASSERT_TRUE(asker.read(homeText));
  EXPECT_EQ(raw::textAt(homeText.payload, 0, homeText.payload.size()), "\\VARN");
}

// With no process the count is 0, but the list is refused with -28 and a zero length.
TEST_F(ServerCore, ProcessListWithNoProcessAnswersNotFound) {
  Peer p;
  EXPECT_EQ(askInt(p, kProcess, 5), 0);
  Reply list = ask(p, kProcess, 6);
  EXPECT_EQ(raw::intAt(list.payload), -28);
  EXPECT_EQ(raw::intAt(list.payload, 4), 0);
  expectNoReply(p);  // no text packet follows
}

// The callbacks are capture-free lambdas passed as function pointers, so their results go through
// globals that each test resets.
int g_closedPid = 0, g_closeCalls = 0, g_launches = 0;
std::string g_launchedFor;

// Goodbye (code 1) lowers connectionCount while more than one further channel is counted. At one
// or fewer it removes the record, calls each close listener with the process id and runs the
// launch waiting for that application. Later goodbyes find no record.
TEST_F(ServerCore, GoodbyeWhenAtMostOneFurtherChannelIsCountedRemovesTheRecordAndRunsTheAwaitedLaunch) {
  g_closedPid = g_closeCalls = g_launches = 0;
  ambroker::closeListenerAdd([](int pid, void*) { g_closedPid = pid, ++g_closeCalls; }, nullptr);
  ambroker::registrySetDeferredLaunch([](const char*, void*) { ++g_launches; }, "appA", nullptr);
  Peer main, second, third;
  hello(main, "appA");
  hello(second, "appA");
  hello(third, "appA");  // count 2
  third.write(raw::packet(kProcess, 1));  // 2 before: the record stays
  pump();
  ASSERT_NE(ambroker::registryByPid(getpid()), nullptr);
  EXPECT_EQ(ambroker::registryByPid(getpid())->connectionCount, 1);
  EXPECT_EQ(g_closeCalls, 0);
  second.write(raw::packet(kProcess, 1));  // 1 before: the record goes
  pump();
  EXPECT_EQ(ambroker::registryByPid(getpid()), nullptr);
  EXPECT_EQ(g_closedPid, getpid());
  EXPECT_EQ(g_closeCalls, 1);
  EXPECT_EQ(g_launches, 1);
  main.write(raw::packet(kProcess, 1));  // nothing left to remove
  pump();
  EXPECT_EQ(g_closeCalls, 1);
  // Goodbye ends only the record, so all three connections remain.
  EXPECT_EQ(ambroker::serverConnectionCount(), 3);  // goodbye does not close a connection
}

TEST_F(ServerCore, ClosingTheMainConnectionRemovesTheRecordAndRunsTheAwaitedLaunchOnce) {
  g_closeCalls = g_launches = 0;
  ambroker::closeListenerAdd([](int, void*) { ++g_closeCalls; }, nullptr);
  ambroker::registrySetDeferredLaunch(
      [](const char* appId, void*) {
        ++g_launches;
        g_launchedFor = appId;
      },
      "appA", nullptr);
  {
    Peer main, callback;
    hello(main, "appA");
    hello(callback, "appA");
    callback.write(raw::packet(kProcess, 2));
    pump();
    // The callback channel is the second connection in the server's list, the one the callback
    // peer opened.
    EXPECT_EQ(ambroker::registryByPid(getpid())->callbackFd, ambroker::serverConnections()->next->fd);
  }
  // Closing the peers removes the record. The launch and the close listener each run once.
  pump();
  EXPECT_EQ(ambroker::registryCount(), 0);
  EXPECT_EQ(g_launches, 1);
  EXPECT_EQ(g_launchedFor, "appA");
  EXPECT_EQ(g_closeCalls, 1);
  // The next process of that application starts nothing.
  {
    Peer again;
    hello(again, "appA");
  }
  pump();
  // The deferred launch is used up by its first run, so a later appA record ending starts nothing.
  EXPECT_EQ(g_launches, 1);
}

TEST_F(ServerCore, ClosedCallbackChannelIsForgotten) {
  Peer main;
  hello(main, "appA");
  {
    Peer callback;
    hello(callback, "appA");
    callback.write(raw::packet(kProcess, 2));
    pump();
    EXPECT_GT(ambroker::registryByPid(getpid())->callbackFd, 0);
  }
  // Closing only the callback channel keeps the record and resets callbackFd to 0. A notice then
  // has no channel, and registrySendNotice answers -9.
  pump();
  ASSERT_NE(ambroker::registryByPid(getpid()), nullptr);
  EXPECT_EQ(ambroker::registryByPid(getpid())->callbackFd, 0);
  EXPECT_EQ(ambroker::registrySendNotice(ambroker::registryByPid(getpid()), 3, "0x20001", false), -9);
}

TEST_F(ServerCore, EventWindowMustBelongToTheProcessAndReceivesNotices) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"ServerCoreTest";
  RegisterClassW(&wc);
  HWND own = CreateWindowExW(0, u"ServerCoreTest", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  // The window handle travels as a 32-bit int in the request.
  int32_t handle = static_cast<int32_t>(reinterpret_cast<uintptr_t>(own));

  Peer main, callback;
  hello(main, "appA");
  hello(callback, "appA");
  callback.write(raw::packet(kProcess, 2));
  // Code 7 sets the event window only for a window the process owns; a foreign handle leaves it 0.
  main.write(raw::packet(kProcess, 7, raw::i32(0x1234)));  // not a window of this process
  pump();
  ambroker::ProcessRecord* r = ambroker::registryByPid(getpid());
  EXPECT_EQ(r->window, 0);
  main.write(raw::packet(kProcess, 7, raw::i32(handle)));
  pump();
  EXPECT_EQ(r->window, handle);

  // This notice reaches both the callback channel and the event window, where it is posted as
  // message 0x40001.
  EXPECT_EQ(ambroker::registrySendNotice(r, 3, "0x20001", true), 1);
  Reply notice;
  ASSERT_TRUE(callback.readable(1000));
  ASSERT_TRUE(callback.read(notice));
  // Notices are type 2 packets with category and code 10, carrying an int and a 64-byte text.
  EXPECT_EQ(notice.type, 2);
  EXPECT_EQ(notice.category, 10);
  EXPECT_EQ(notice.code, 10);
  ASSERT_EQ(notice.payload.size(), 68u);
  EXPECT_EQ(raw::intAt(notice.payload), 3);
  EXPECT_EQ(raw::textAt(notice.payload, 4, 64), "0x20001");
  MSG msg;
  EXPECT_TRUE(PeekMessageW(&msg, own, 0x40001, 0x40001, PM_REMOVE));
  DestroyWindow(own);
}

TEST_F(ServerCore, QueuedMessageIsSentWhenAskedForAndWindowRequestsAnswerFixedValues) {
  Peer p;
  hello(p, "appA");
  // The only connection is p's, at the head of the list.
  ambroker::Connection* c = ambroker::serverConnections();
  const int32_t words[5] = {7, 8, 9, 10, 11};
  // A queued message waits on its connection until the client asks with code 0. The answer is 13
  // ints (52 bytes): the five words, then eight zeros.
  ASSERT_EQ(ambroker::serverQueueMessage(c, words), 0);
  expectNoReply(p);  // not asked for yet
  Reply m = ask(p, kMessage, 0);
  EXPECT_EQ(m.category, 11);
  EXPECT_EQ(m.code, 0);
  ASSERT_EQ(m.payload.size(), 52u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(raw::intAt(m.payload, 4 * i), words[i]);
  for (int i = 5; i < 13; ++i) EXPECT_EQ(raw::intAt(m.payload, 4 * i), 0);

  // Code 1 takes an int and sends no answer. Codes 2 and 3 answer fixed values under category 1,
  // -1 and 0.
  p.write(raw::packet(kMessage, 1, raw::i32(5)));
  expectNoReply(p);
  Reply created = ask(p, kMessage, 2);
  EXPECT_EQ(created.category, 1);
  EXPECT_EQ(created.code, 0);
  EXPECT_EQ(raw::intAt(created.payload), -1);
  Reply destroyed = ask(p, kMessage, 3);
  EXPECT_EQ(destroyed.category, 1);
  EXPECT_EQ(destroyed.code, 1);
  EXPECT_EQ(raw::intAt(destroyed.payload), 0);
}

// Each unhandled packet is read whole, payload included, and dropped. The next request is
// therefore still parsed from its header, and the -28 after every case shows the stream stayed in
// step.
TEST_F(ServerCore, PacketsWithoutHandlerAreDroppedAndTheConnectionStaysUsable) {
  struct {
    const char* what;
    Bytes packet;
  } const cases[] = {
      {"reply type", raw::packet(kProcess, 3, raw::text("x", 12), 2)},
      {"category 9", raw::packet(9, 0, raw::i32(1))},
      {"category 17", raw::packet(17, 0, raw::i32(1))},
      {"category 0", raw::packet(0, 0)},
      {"code 40", raw::packet(kProcess, 40, raw::i32(1))},
      {"code 10 (notice)", raw::packet(kProcess, 10, raw::i32(1))},
      {"category 12 beyond its codes", raw::packet(12, 8, Bytes(140, 0))},
      {"short hello", raw::packet(kProcess, 0, Bytes{1, 2})},
      {"largest payload", raw::packet(kMessage, 1, Bytes(19984, 7))},
  };
  Peer p;
  for (const auto& c : cases) {
    ASSERT_TRUE(p.write(c.packet)) << c.what;
    // A hello too short to hold a process id is the one case that is answered, with -1.
    if (std::string(c.what) == "short hello") {
      Reply r;
      pumpFor(p);
      ASSERT_TRUE(p.read(r));
      EXPECT_EQ(raw::intAt(r.payload), -1) << "a hello without a process id is refused";
      continue;
    }
    expectNoReply(p);
    EXPECT_EQ(askInt(p, kProcess, 3, raw::text("nothing", 12)), -28) << "after " << c.what;
  }
}

// The 28-byte request (16 of header, 12 of id) arrives one byte per pass. The fast peer is still
// answered between bytes, so a partial packet does not hold up the pass. The slow request is
// answered once complete.
TEST_F(ServerCore, PacketWrittenByteByByteDoesNotHoldOtherClients) {
  Peer slow, fast;
  Bytes request = raw::packet(kProcess, 3, raw::text("appA", 12));
  for (size_t i = 0; i < request.size(); ++i) {
    ASSERT_TRUE(slow.write(Bytes{request[i]}));
    pump(1);
    if (i % 7 == 0) {
      EXPECT_EQ(askInt(fast, kProcess, 5), 0);
    }
  }
  pumpFor(slow);
  Reply r;
  ASSERT_TRUE(slow.read(r));
  EXPECT_EQ(raw::intAt(r.payload), -28);
}

TEST_F(ServerCore, OversizedAnnounceClosesOnlyThatConnection) {
  Peer bad, good;
  hello(good, "appA");
  // The announced 19985 is one above the 19984-byte payload accepted elsewhere. The server closes
  // this connection, while the other stays registered and answered.
  ASSERT_TRUE(bad.write(raw::packet(kProcess, 3, Bytes(16, 0), 1, 19985)));
  pump();
  EXPECT_TRUE(bad.closedByServer());
  EXPECT_EQ(askInt(good, kProcess, 3, raw::text("appA", 12)), -5);
  EXPECT_EQ(ambroker::serverConnectionCount(), 1);
}

TEST_F(ServerCore, OnePassServesEveryConnectionHoweverManyAreOpen) {
  constexpr int kPeers = 80;
  Peer* peers[kPeers];
  for (auto& p : peers) {
    p = new Peer();
    ASSERT_TRUE(p->connected());
    accept();
  }
  for (auto* p : peers) ASSERT_TRUE(p->write(raw::packet(kProcess, 5)));
  // One pass sees every connection with a request.
  EXPECT_EQ(ambroker::serverPass(-1), kPeers);
  int answered = 0;
  for (auto* p : peers) answered += p->readable(0) ? 1 : 0;
  EXPECT_EQ(answered, kPeers);
  for (auto* p : peers) delete p;
}

// Code 5 of category 14 hands out a shared block of the asked size, as an int32 address, only to a
// process with a checked hello. A stranger, a zero size or one above kSharedBlockMax gets -1. Each
// process holds at most kSharedBlocksPerProcess blocks and kSharedBytesPerProcess bytes.
TEST_F(ServerCore, SharedMemoryGoesOnlyToACheckedProcessWithinItsBoundAndIsFreedWhenItGoes) {
  Peer stranger;
  EXPECT_EQ(askInt(stranger, 14, 5, raw::i32(256)), -1);  // no hello: no block
  std::vector<int32_t> blocks;
  {
    Peer p(true);  // a process that ends at once: its blocks go with its record
    ASSERT_EQ(hello(p, "appA"), 1);
    EXPECT_EQ(askInt(p, 14, 5, raw::i32(0)), -1);
    EXPECT_EQ(askInt(p, 14, 5, raw::i32(ambroker::kSharedBlockMax + 1)), -1);  // more than any window object
    for (int32_t block; (block = askInt(p, 14, 5, raw::i32(256))) > 0;) {
      EXPECT_TRUE(HsIsShared(reinterpret_cast<void*>(static_cast<uintptr_t>(block))));
      blocks.push_back(block);
      // Ends the loop should the bound never be reached.
      ASSERT_LE(blocks.size(), 1000u);
    }
    EXPECT_EQ(blocks.size(), static_cast<size_t>(ambroker::kSharedBlocksPerProcess));
    // A block the process freed itself no longer counts.
    freesharedmemory(blocks.back());
    blocks.pop_back();
    // After the free one more block fits, and then the bound holds again.
    EXPECT_GT(askInt(p, 14, 5, raw::i32(256)), 0);
    EXPECT_EQ(askInt(p, 14, 5, raw::i32(256)), -1);
    EXPECT_EQ(ambroker::sharedBlocksHeld(p.pid()), ambroker::kSharedBlocksPerProcess);
  }
  // The child has ended and its connection closed, so this pass removes its record and frees every
  // block it held.
  pump();
  EXPECT_EQ(ambroker::registryCount(), 0);
  for (int32_t block : blocks) EXPECT_EQ(xcesharedtag(block), 0u) << "block " << block << " still held";
  // Bytes are bounded too.
  Peer q(true);
  ASSERT_EQ(hello(q, "appB"), 1);
  int taken = 0;
  while (askInt(q, 14, 5, raw::i32(ambroker::kSharedBlockMax)) > 0) ++taken;
  // Blocks of kSharedBlockMax bytes run out at kSharedBytesPerProcess / kSharedBlockMax.
  EXPECT_EQ(taken, ambroker::kSharedBytesPerProcess / ambroker::kSharedBlockMax);
}

// What one process makes the manager keep is bounded, and goes with its record.
TEST_F(ServerCore, EachProcessIsBoundedInWhatItMakesTheManagerKeep) {
  // Payloads for a collaboration (category 12 code 6), a data-proxy instance (13/15) and a push
  // listener (16/0), each made distinct by its id.
  auto collaboration = [](int id) {
    return raw::i32(id) + Bytes(24, 0) + raw::text("uri", 64) + raw::text("VIEW", 24) + raw::i32(0) +
           Bytes{1, 0, 0, 0} + raw::i32(0) + raw::i32(0) + raw::i32(0) + raw::i32(0);
  };
  auto instance = [](int id) { return raw::i32(0) + raw::i32(id) + raw::text("nobody.provides", 64) + raw::i32(0); };
  auto listener = [](int id) {
    return raw::i32(0) + raw::i32(id) + raw::text("x", 12) + raw::text("producer", 30) + raw::text("channel", 30);
  };
  struct {
    const char* what;
    uint16_t category, code;
    std::function<Bytes(int)> request;
    int cap, accepted, refused;
    std::function<int()> kept;
  } const cases[] = {
      {"collaborations", 12, 6, collaboration, ambroker::kCollaborationsPerProcess, 1, -1,
       [] { return ambroker::collaborationPendingCount(); }},
      {"data-proxy instances", 13, 15, instance, ambroker::kInstancesPerProcess, -63, -1,
       [] { return ambroker::dataProxyInstanceCount(); }},
      {"push listeners", 16, 0, listener, ambroker::kListenersPerProcess, 1, -17,
       [] { return ambroker::pushListenerCount(); }},
  };
  // Each kind allows cap entries per process and refuses the next one. A data-proxy instance
  // answers -63 yet is kept, since the count reaches cap + 1 with the other process's entry.
  for (const auto& c : cases) {
    {
      Peer p(true), other(true);
      ASSERT_EQ(hello(p, "appA"), 1) << c.what;
      ASSERT_EQ(hello(other, "appB"), 1) << c.what;
      for (int i = 1; i <= c.cap; ++i) ASSERT_EQ(askInt(p, c.category, c.code, c.request(i)), c.accepted) << c.what;
      EXPECT_EQ(askInt(p, c.category, c.code, c.request(c.cap + 1)), c.refused) << c.what;
      // Another process has its own bound.
      EXPECT_EQ(askInt(other, c.category, c.code, c.request(c.cap + 2)), c.accepted) << c.what;
      EXPECT_EQ(c.kept(), c.cap + 1) << c.what;
      // A goodbye that ends the record frees the process's entries, though its channel stays open.
      p.write(raw::packet(kProcess, 1));
      pump();
      EXPECT_EQ(c.kept(), 1) << c.what;
    }
    // Closing both peers removes the other record too, leaving no entries.
    pump();
    EXPECT_EQ(c.kept(), 0) << c.what;
  }
}

// A client that leaves its replies unread holds back nobody: the server never
// waits on its socket, and drops it once it has left too much unread.
TEST_F(ServerCore, ClientThatNeverReadsHoldsBackNobodyAndLosesItsConnection) {
  // The hog asks for 8196-byte image answers and never reads them. The loop stops once the answers
  // exceed twice kOutputMax plus 1 MiB, or when a write fails. The server keeps serving others and
  // drops the hog once too much is left unread.
  Peer hog, other;
  accept();
  const Bytes imageInfo = raw::packet(15, 16, raw::text("key", 64));  // an 8 KB reply each
  int sent = 0;
  while (sent * 8196 < 2 * static_cast<int>(ambroker::kOutputMax) + 1024 * 1024 && hog.write(imageInfo)) {
    ++sent;
    ambroker::serverPass(-1);
  }
  pump();
  EXPECT_EQ(askInt(other, kProcess, 5), 0);
  EXPECT_EQ(ambroker::serverConnectionCount(), 1);  // the hog's connection went
  EXPECT_TRUE(hog.closedByServer());
}

int g_timerRuns = 0, g_watchRuns = 0, g_moduleCalls = 0;

// With the tables emptied, timers take the slots 0 to kHookSlots - 1 in order and a full table
// answers -1. A removed slot is reused by the next add. A missing callback or an out-of-range slot
// answers -9, and close and event listeners follow the same rules.
TEST_F(ServerCore, HookTablesRefuseWhenFullOrWithoutCallback) {
  auto tick = [](void*) { ++g_timerRuns; };
  ambroker::hooksReset();  // without the built-in notification module's timers and listener
  EXPECT_EQ(ambroker::timerAdd(0, 0, nullptr, nullptr), -9);
  EXPECT_EQ(ambroker::timerRemove(32), -9);
  EXPECT_EQ(ambroker::timerRemove(-1), -9);
  for (int i = 0; i < ambroker::kHookSlots; ++i) EXPECT_EQ(ambroker::timerAdd(3600, 0, tick, nullptr), i);
  EXPECT_EQ(ambroker::timerAdd(1, 0, tick, nullptr), -1);
  EXPECT_EQ(ambroker::timerRemove(5), 1);
  EXPECT_EQ(ambroker::timerAdd(1, 0, tick, nullptr), 5);

  auto closed = [](int, void*) {};
  auto event = [](int, int, void*) {};
  EXPECT_EQ(ambroker::closeListenerAdd(nullptr, nullptr), -9);
  EXPECT_EQ(ambroker::eventListenerAdd(nullptr, nullptr), -9);
  for (int i = 0; i < ambroker::kHookSlots; ++i) {
    EXPECT_EQ(ambroker::closeListenerAdd(closed, nullptr), i);
    EXPECT_EQ(ambroker::eventListenerAdd(event, nullptr), i);
  }
  EXPECT_EQ(ambroker::closeListenerAdd(closed, nullptr), -1);
  EXPECT_EQ(ambroker::eventListenerAdd(event, nullptr), -1);
  // fireEventListeners and reserved1 both answer 1 here.
  EXPECT_EQ(ambroker::serverInterface()->fireEventListeners(1, 2), 1);
  EXPECT_EQ(ambroker::serverInterface()->reserved1(), 1);
  EXPECT_STREQ(ambroker::serverInterface()->name, "AppMgr_Base.IAppMgr_IPCServer");
}

TEST_F(ServerCore, TimersRunOnceTheirIntervalHasPassed) {
  g_timerRuns = 0;
  // The interval is 2 seconds and 500 milliseconds, while timerRunDue takes seconds and
  // microseconds.
  int slot = ambroker::timerAdd(2, 500, [](void*) { ++g_timerRuns; }, nullptr);
  ambroker::timerRunDue(1000, 0);  // first run: never ran before
  EXPECT_EQ(g_timerRuns, 1);
  // 1002 s plus 500000 µs is exactly 2.5 s after the run at 1000 s, so one microsecond more is
  // needed.
  ambroker::timerRunDue(1002, 500000);  // exactly due: not past
  EXPECT_EQ(g_timerRuns, 1);
  ambroker::timerRunDue(1002, 500001);
  EXPECT_EQ(g_timerRuns, 2);
  ambroker::timerRemove(slot);
  // A removed timer is not run.
  ambroker::timerRunDue(2000, 0);
  EXPECT_EQ(g_timerRuns, 2);
}

TEST_F(ServerCore, WatchedDescriptorAndModuleCategoryAreServed) {
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  g_watchRuns = g_moduleCalls = 0;
  // The callback runs when its descriptor is readable during a pass. It reads the byte, so the
  // pipe is not reported again.
  ambroker::DescriptorWatch* w = ambroker::serverInterface()->addWatch(
      fds[0], [](int fd, void*) {
        char c;
        if (read(fd, &c, 1) == 1) ++g_watchRuns;
      },
      nullptr);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(write(fds[1], "x", 1), 1);
  pump(2);
  EXPECT_EQ(g_watchRuns, 1);
  // initWatch marks the watch's descriptor -1, and a null watch answers -9.
  EXPECT_EQ(ambroker::serverInterface()->initWatch(w), 1);
  EXPECT_EQ(w->fd, -1);
  EXPECT_EQ(ambroker::serverInterface()->initWatch(nullptr), -9);
  close(fds[0]);
  close(fds[1]);

  // A module that answers every request with 77 through serverReplyInt.
  static const ambroker::ModuleInterface module = {
      "test.module", nullptr, nullptr,
      [](ambroker::Connection* c, int category, int code, const uint8_t*) {
        ++g_moduleCalls;
        return ambroker::serverReplyInt(c, category, code, 77);
      },
      nullptr};
  const ambroker::ServerInterface* server = ambroker::serverInterface();
  // Category 16 belongs to the built-in notification module; a test module takes a free one.
  EXPECT_EQ(server->registerModule(9, "test.module"), -1);
  // A null name is refused.
  EXPECT_EQ(server->registerModule(17, nullptr), -1);
  EXPECT_EQ(server->registerModule(17, "test.module"), 1);
  EXPECT_EQ(server->registerModule(17, "other"), 1);  // already mapped: unchanged
  // Category 16 is already mapped, so it too answers 1.
  EXPECT_EQ(server->registerModule(16, "test.module"), 1);
  Peer p;
  expectNoReply(p);
  p.write(raw::packet(17, 1, raw::i32(1)));
  expectNoReply(p);  // a name without module drops the packet
  // Restarting with the module in the options makes test.module known, and category 17 is mapped
  // again after the restart.
  ambroker::serverShutdown();
  const ambroker::ModuleInterface* modules[] = {&module};
  ambroker::ServerOptions options;
  options.modules = modules;
  options.moduleCount = 1;
  options.installSignals = false;
  // installSignals false keeps signal handlers out of the test process.
  ASSERT_EQ(ambroker::serverInit(options), 0);
  ambroker::serverInterface()->registerModule(17, "test.module");
  Peer q;
  EXPECT_EQ(askInt(q, 17, 1, raw::i32(1)), 77);
  EXPECT_EQ(g_moduleCalls, 1);
}

// narrowFit answers how many bytes of text fit in limit without splitting a double-byte character.
// "a" plus two such characters fits 1 byte in 2 and 3 bytes in 3. A lone 0xB0 at the end counts as
// one byte, so "a\xB0" takes 2.
TEST(ManagerText, NarrowTextIsCutOnlyBetweenCharacters) {
  const std::string two = "\xB0\xA1\xB0\xA1";  // two double-byte characters
  struct {
    std::string text;
    size_t limit, fit;
  } const cases[] = {
      {"abc", 2, 2},       {"abc", 9, 3},       {two, 3, 2},          {two, 4, 4},   {two, 1, 0},
      {"a" + two, 2, 1},   {"a" + two, 3, 3},   {"a\xB0", 5, 2},      {"", 4, 0},    {two, 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ambroker::narrowFit(c.text, c.limit), c.fit) << c.text << " " << c.limit;
}

// A watch left on a descriptor closed under it does not stop the pass: the request is answered and
// the watch's fd becomes -1.
TEST_F(ServerCore, WatchLeftOnAClosedDescriptorDoesNotStopTheServer) {
  Peer p;
  accept();
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  ambroker::DescriptorWatch* w = ambroker::serverInterface()->addWatch(fds[0], [](int, void*) {}, nullptr);
  ASSERT_NE(w, nullptr);
  close(fds[0]);
  close(fds[1]);
  EXPECT_EQ(askInt(p, kProcess, 5), 0);
  EXPECT_EQ(w->fd, -1);
}

// logInit reads the first 32 characters of \VARN\appmgrlog.conf; character i sets bit 31 - i when
// it is 1 and leaves it clear otherwise. A shorter text gives mask 0. In 1x1, 29 zeros, 111 only
// characters 0 and 2 count, giving 0xA0000000, and the trailing 111 lies past the 32nd character.
TEST_F(ServerCore, LogMaskComesFromTheConfigurationAndFiltersLines) {
  struct {
    std::string conf;
    uint32_t mask;
  } const cases[] = {
      {"1" + std::string(31, '0'), 0x80000000u},
      {std::string(31, '0') + "1", 0x1u},
      {std::string(31, '1'), 0},
      {"1x1" + std::string(29, '0') + "111", 0xA0000000u},
  };
  for (const auto& c : cases) {
    FILE* f = HsFopen("\\VARN\\appmgrlog.conf", "w");
    ASSERT_NE(f, nullptr);
    std::fputs(c.conf.c_str(), f);
    std::fclose(f);
    EXPECT_EQ(ambroker::logInit("\\VARN"), c.mask) << c.conf;
  }
  // The file still holds the last case's text.
  ambroker::logInit("\\VARN");  // mask 0xA0000000
  ambroker::logWrite(0x1, "src.cpp", "fn", 3, 0, "hidden %d\n", 1);
  ambroker::logWrite(0x20000000, "src.cpp", "fn", 4, 0, "shown %d\n", 2);
  EXPECT_EQ(hs_test::readFile(root_ + "/fs/VARN/AMS.log"), "<src.cpp, fn:4>  shown 2\n");
}

}  // namespace
