// The client side of collaborations and notifications in one process, against the server core on its own thread.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "appmgr_client.h"
#include "collaboration_routing.h"
#include "handset_testkit.h"
#include "push_module.h"
#include "registry_fixture.h"
#include "server_core.h"
#include "server_fixture.h"
#include "varn_collaboration.h"
#include "varn_kernel.h"
#include "varn_notification.h"
#include "windows.h"

namespace {

constexpr const char* kApp = "t000000001";

class ClientServices : public serverfix::ServerCore {
 protected:
  void SetUp() override {
    ServerCore::SetUp();
    server_ = std::thread([] { ambroker::serverRun(); });
    int callback = appmgrConnect(kApp);
    ASSERT_GE(callback, 0);
    appmgrStartServices(kApp, callback);
    callback_ = callback;
  }
  void TearDown() override {
    appmgrDisconnect(callback_);
    ambroker::serverStop();
    server_.join();
    ServerCore::TearDown();
  }
  // Serves the monitoring list as the event window would, until `done` holds.
  static bool serveUntil(const std::function<bool()>& done) {
    return hs_test::waitFor([&] {
      appmgrServeMonitoringList();
      return done();
    }, 30000);
  }
  std::thread server_;
  int callback_ = -1;
};

// A push record for this application with `body`.
std::vector<uint8_t> pushFor(const std::string& body) {
  std::vector<uint8_t> r(162 + body.size() + 1, 0);
  std::strcpy(reinterpret_cast<char*>(r.data()), "producer");
  std::strcpy(reinterpret_cast<char*>(r.data() + 30), kApp);
  std::strcpy(reinterpret_cast<char*>(r.data() + 42), "PID_425c");
  std::strcpy(reinterpret_cast<char*>(r.data() + 72), "00000000000");
  std::strcpy(reinterpret_cast<char*>(r.data() + 132), "19700101000000");
  std::memcpy(r.data() + 162, body.data(), body.size());
  return r;
}

struct Seen {
  int calls = 0;
  int size = -100;
  int time13 = 0, time14 = 0, time15 = 0, other = 0;
  std::string time, originator, producer, channel, body;
  long position = -1;
  bool fileMade = false, fileGone = false;
  int released = 0;
};
Seen g_seen;
std::string g_root;

void onNotification(TNTF_Noti* noti, int, int, int) {
  Seen& s = g_seen;
  ++s.calls;
  s.size = TNTF_GetDataSize(noti);
  char buf[32] = {};
  s.time13 = TNTF_GetDataInfo(noti, "TIME", buf, 13);
  s.time14 = TNTF_GetDataInfo(noti, "TIME", buf, 14);
  s.time15 = TNTF_GetDataInfo(noti, "TIME", buf, 15);
  s.time = buf;
  TNTF_GetDataInfo(noti, "ORG_PHONE_NUMBER", buf, sizeof buf);
  s.originator = buf;
  s.other = TNTF_GetDataInfo(noti, "OTHER", buf, sizeof buf);
  s.producer = TNTF_GetProducer(noti);
  s.channel = TNTF_GetChannel(noti);
  TfsFileHandle* f = TNTF_GetDataStream(noti);
  s.body.clear();
  if (f) {
    s.position = static_cast<long>(TFS_Ftell(f));
    TFS_Fseek(f, 0, SEEK_SET);
    char data[64];
    size_t n = TFS_Fread(data, 1, sizeof data, f);
    s.body.assign(data, n);
    s.fileMade = access((g_root + "/fs/VARN/system/1.txt").c_str(), F_OK) == 0;
  }
  s.released = TNTF_ReleaseNoti(noti);
  s.fileGone = access((g_root + "/fs/VARN/system/1.txt").c_str(), F_OK) != 0;
}

TEST_F(ClientServices, NotificationsAreReadWithTheirDataAndReleased) {
  g_seen = Seen{};
  g_root = root_;
  EXPECT_EQ(TNTF_Subscribe("p", "c", nullptr), -9);
  int id = TNTF_Subscribe("producer", "PID_425c", onNotification);
  ASSERT_GT(id, 0);

  // An empty body: a data size of 1, a body of 0 bytes.
  ambroker::pushQueueIncoming(pushFor(""));
  ASSERT_TRUE(serveUntil([] { return g_seen.calls == 1; }));
  EXPECT_EQ(g_seen.size, 0);
  EXPECT_EQ(g_seen.time13, -18);  // 14 digits do not fit 13 bytes
  EXPECT_EQ(g_seen.time14, -18);  // nor without their NUL
  EXPECT_EQ(g_seen.time15, 1);
  EXPECT_EQ(g_seen.time, "19700101000000");
  EXPECT_EQ(g_seen.originator, "00000000000");
  EXPECT_EQ(g_seen.other, -9);
  EXPECT_EQ(g_seen.producer, "producer");
  EXPECT_EQ(g_seen.channel, "PID_425c");
  EXPECT_EQ(g_seen.body, "");

  ambroker::pushQueueIncoming(pushFor("hello"));
  ASSERT_TRUE(serveUntil([] { return g_seen.calls == 2; }));
  EXPECT_EQ(g_seen.size, 5);
  EXPECT_EQ(g_seen.body, "hello");
  EXPECT_EQ(g_seen.position, 5);  // left after the data
  EXPECT_TRUE(g_seen.fileMade);
  EXPECT_EQ(g_seen.released, 1);
  EXPECT_TRUE(g_seen.fileGone);

  // A delivery that arrives while a subscription awaits its answer is kept and read, not lost.
  ambroker::pushQueueIncoming(pushFor("kept"));
  ASSERT_TRUE(hs_test::waitFor([] { return ambroker::pushIncomingCount() == 0 && ambroker::pushRoutedCount() == 0; }));
  usleep(100000);
  EXPECT_EQ(g_seen.calls, 2);
  int second = TNTF_Subscribe("producer", "PID_425c", onNotification);
  EXPECT_GT(second, 0);
  EXPECT_EQ(g_seen.calls, 3);
  EXPECT_EQ(g_seen.body, "kept");

  EXPECT_EQ(TNTF_Unsubscribe(-1), -9);
  EXPECT_EQ(TNTF_Unsubscribe(id), 1);
  EXPECT_EQ(TNTF_Unsubscribe(id), -28);
  EXPECT_EQ(TNTF_ReleaseNoti(nullptr), -9);
  EXPECT_EQ(TNTF_GetProducer(nullptr), nullptr);
  char fake[256] = {};
  EXPECT_EQ(TNTF_GetDataSize(reinterpret_cast<TNTF_Noti*>(fake)), -9);  // not a delivered notification
}

std::atomic<int> g_delivered{0}, g_wrongSize{0};

void countNotification(TNTF_Noti* noti, int, int, int) {
  if (TNTF_GetDataSize(noti) != 6) ++g_wrongSize;
  if (TNTF_ReleaseNoti(noti) != 1) ++g_wrongSize;
  ++g_delivered;
}

// Subscriptions on another thread share the notification channel with the
// main thread's reading of deliveries: neither may read the other's packets.
TEST_F(ClientServices, SubscriptionsOnAnotherThreadLoseNoDelivery) {
  ASSERT_GT(TNTF_Subscribe("producer", "PID_425c", countNotification), 0);
  constexpr int kPushes = 10;
  for (int i = 0; i < kPushes; ++i) ambroker::pushQueueIncoming(pushFor("push-" + std::to_string(i)));
  std::atomic<bool> done{false};
  std::atomic<int> subscribed{0}, refused{0};
  std::thread subscriber([&] {
    while (!done && subscribed + refused < 3000) {
      int id = TNTF_Subscribe("producer", "PID_425c", countNotification);
      // Ids made a second apart less a microsecond are alike: the manager then answers -5;
      // past the listeners one process may hold it answers -17, an exchange all the same.
      if (id > 0) ++subscribed;
      else if (id != -5 && id != -17) ++refused;
      usleep(500);
    }
  });
  EXPECT_TRUE(serveUntil([] { return g_delivered == kPushes; }));
  done = true;
  subscriber.join();
  EXPECT_EQ(g_delivered, kPushes);
  EXPECT_EQ(g_wrongSize, 0);
  EXPECT_EQ(refused, 0);
  EXPECT_GT(subscribed, 0);
}

TEST_F(ClientServices, PouchesAreCheckedAndFilesAreNeverTruncatedToProveThem) {
  char data[8] = "abcdefg";
  TCLB_Pouch* memory = TCLB_OpenMemoryPouch(data, sizeof data, TCLB_MODE_READ);
  ASSERT_NE(memory, nullptr);
  EXPECT_EQ(TCLB_PouchGetSize(memory), 8);
  EXPECT_EQ(TCLB_PouchSetMime(memory, "text/plain"), 1);
  EXPECT_STREQ(TCLB_PouchGetMime(memory), "text/plain");
  EXPECT_EQ(TCLB_PouchSetAccessLevel(memory, -1), -9);
  EXPECT_EQ(TCLB_ClosePouch(memory), 1);
  EXPECT_EQ(TCLB_ClosePouch(nullptr), -9);
  EXPECT_EQ(TCLB_OpenMemoryPouch(nullptr, 4, 1), nullptr);

  FILE* f = std::fopen((root_ + "/fs/tmp/kept.txt").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fputs("keep me", f);
  std::fclose(f);
  EXPECT_EQ(TCLB_OpenFilePouch("/abspath/tmp/kept.txt", 3), nullptr);  // no such mode
  EXPECT_EQ(TCLB_OpenFilePouch("/abspath/tmp/missing.txt", TCLB_MODE_READ), nullptr);
  TCLB_Pouch* out = TCLB_OpenFilePouch("/abspath/tmp/kept.txt", TCLB_MODE_WRITE);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(TCLB_PouchGetSize(out), 7);
  EXPECT_EQ(hs_test::readFile(root_ + "/fs/tmp/kept.txt"), "keep me");
  TCLB_Pouch* in = TCLB_OpenFilePouch("/abspath/tmp/kept.txt", TCLB_MODE_READ);
  ASSERT_NE(in, nullptr);
  TfsFileHandle* stream = TCLB_PouchOpenStream(in);
  ASSERT_NE(stream, nullptr);
  EXPECT_EQ(TCLB_PouchCloseStream(in, stream), 1);
  EXPECT_EQ(TCLB_PouchGetSize(in), -1);
  EXPECT_EQ(hs_test::readFile(root_ + "/fs/tmp/kept.txt"), "keep me");  // read, never truncated
  TCLB_ClosePouch(in);
  TCLB_ClosePouch(out);

  EXPECT_EQ(TCLB_ReceiveCollaboration("12abc"), nullptr);
  EXPECT_EQ(TCLB_ReceiveCollaboration("0"), nullptr);
  EXPECT_EQ(TCLB_ReceiveCollaboration("99999"), nullptr);  // not pending
  EXPECT_EQ(TCLB_CompleteCollaboration(nullptr, 1), -9);
  EXPECT_EQ(TCLB_GetInPouch(nullptr, 0), nullptr);
}

int g_doneId = 0, g_doneResult = 0;

TEST_F(ClientServices, LibraryHandlersRunInTheRequestersProcess) {
  ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql",
                                     "INSERT INTO app_tbl (app_id, data_type) VALUES "
                                     "('lib0000001', 'application/x-varn-lib'), ('lib0000002', 'application/x-varn-lib'),"
                                     "('lib0000003', 'application/x-varn-lib');"));
  // Searches: the ids joined by ",".
  char found[64];
  EXPECT_EQ(TCLB_SearchURIHandler(nullptr, nullptr, found, sizeof found), -9);
  EXPECT_EQ(TCLB_SearchURIHandler("", "VIEW", found, sizeof found), 2);
  EXPECT_STREQ(found, "m100s00302,s200a00001");
  EXPECT_EQ(TCLB_SearchMIMEHandler("text/html", nullptr, found, sizeof found), 1);
  EXPECT_STREQ(found, "m100s00302");
  EXPECT_EQ(TCLB_SearchURIHandler("ftp", "VIEW", found, sizeof found), 0);

  auto done = [](int id, int result, void*) { g_doneId = id, g_doneResult = result; };
  // Missing, and without "TCLB_dllInit": refused before anything is sent.
  EXPECT_EQ(TCLB_RequestCollaboration("lib0000001", "x://", nullptr, nullptr, "VIEW", done, nullptr, nullptr), -1);
  ASSERT_TRUE(hs_test::install(hs_test::imageDir() + "/VARN/lib/libDosk.dll", "\\VARN\\lib\\lib0000003.dll"));
  EXPECT_EQ(TCLB_RequestCollaboration("lib0000003", "x://", nullptr, nullptr, "VIEW", done, nullptr, nullptr), -1);
  EXPECT_EQ(ambroker::collaborationPendingCount(), 0);

  ASSERT_TRUE(hs_test::install(HANDLER_LIB_PATH, "\\VARN\\lib\\lib0000002.dll"));
  int id = TCLB_RequestCollaboration("lib0000002", "x://", nullptr, nullptr, "VIEW", done, nullptr, nullptr);
  ASSERT_GT(id, 0);
  EXPECT_EQ(ambroker::collaborationPendingCount(), 1);
  // The program is told through its queue (no event window here: the thread's own queue).
  TKNL_Msg event{};
  ASSERT_TRUE(TKNL_PeekMessage(&event, 1));
  EXPECT_EQ(event.code, 262u);
  EXPECT_EQ(event.param1, id);
  // The library takes the request in this process and completes it: the requester's callback runs.
  TCLB_Record* record = TCLB_ReceiveCollaboration(std::to_string(id).c_str());
  ASSERT_NE(record, nullptr);
  EXPECT_STREQ(TCLB_GetRequesterApp(record), kApp);
  EXPECT_EQ(TCLB_GetInPouchCount(record), 0);
  EXPECT_EQ(TCLB_GetInPouch(record, 0), nullptr);
  EXPECT_EQ(TCLB_CompleteCollaboration(record, 9), 1);
  EXPECT_EQ(g_doneId, id);
  EXPECT_EQ(g_doneResult, 9);
  EXPECT_EQ(ambroker::collaborationPendingCount(), 0);

  // Two requests open on one handler at once: each completion finds its
  // request and ends in its own callback, whichever comes first.
  static std::vector<std::pair<int, int>> calls;
  auto record2 = [](int id2, int result, void*) { calls.emplace_back(id2, result); };
  int a = TCLB_RequestCollaboration("lib0000002", "x://", nullptr, nullptr, "VIEW", record2, nullptr, nullptr);
  int b = TCLB_RequestCollaboration("lib0000002", "x://", nullptr, nullptr, "VIEW", record2, nullptr, nullptr);
  ASSERT_GT(a, 0);
  ASSERT_GT(b, 0);
  while (TKNL_PeekMessage(&event, 1)) {
  }
  TCLB_Record* first = TCLB_ReceiveCollaboration(std::to_string(a).c_str());
  TCLB_Record* second = TCLB_ReceiveCollaboration(std::to_string(b).c_str());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(TCLB_CompleteCollaboration(first, 5), 1);
  EXPECT_EQ(TCLB_CompleteCollaboration(second, 6), 1);
  EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{a, 5}, {b, 6}}));
  EXPECT_EQ(ambroker::collaborationPendingCount(), 0);
}

}  // namespace

namespace {

TEST_F(ClientServices, AtFiveLoadedHandlersTheIdleOnesAreReleasedFirstComeFirst) {
  std::string marks = root_ + "/marks";
  ASSERT_EQ(::mkdir(marks.c_str(), 0700), 0);
  ASSERT_EQ(::setenv("COLLAB_HANDLER_MARKS", marks.c_str(), 1), 0);
  std::string rows;
  for (int n = 1; n <= 7; ++n) {
    std::string app = "lib100000" + std::to_string(n);
    rows += std::string(rows.empty() ? "" : ",") + "('" + app + "', 'application/x-varn-lib')";
    ASSERT_TRUE(hs_test::install(HANDLER_LIB_PATH, "\\VARN\\lib\\" + app + ".dll"));
  }
  ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql",
                                     "INSERT INTO app_tbl (app_id, data_type) VALUES " + rows + ";"));
  auto unloaded = [&](int n) { return ::access((marks + "/lib100000" + std::to_string(n) + ".dll.unloaded").c_str(), F_OK) == 0; };
  auto done = [](int, int, void*) {};
  auto request = [&](int n) {
    int id = TCLB_RequestCollaboration(("lib100000" + std::to_string(n)).c_str(), "x://", nullptr, nullptr, "VIEW",
                                       done, nullptr, nullptr);
    EXPECT_GT(id, 0) << n;
    TKNL_Msg event{};
    while (TKNL_PeekMessage(&event, 1)) {
    }
    return id;
  };

  // 1 stays busy; 2..5 are handled and idle. Five entries: nothing is released yet.
  int busy = request(1);
  for (int n = 2; n <= 5; ++n) {
    TCLB_Record* record = TCLB_ReceiveCollaboration(std::to_string(request(n)).c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(TCLB_CompleteCollaboration(record, 0), 1);
  }
  for (int n = 1; n <= 5; ++n) EXPECT_FALSE(unloaded(n)) << n;
  // A sixth handler: the oldest idle one goes, the busy one stays.
  int sixth = request(6);
  EXPECT_FALSE(unloaded(1));
  EXPECT_TRUE(unloaded(2));
  EXPECT_FALSE(unloaded(3));
  // A handler already loaded is used again without loading or releasing anything.
  TCLB_Record* again = TCLB_ReceiveCollaboration(std::to_string(request(4)).c_str());
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(TCLB_CompleteCollaboration(again, 0), 1);
  EXPECT_FALSE(unloaded(3));
  EXPECT_FALSE(unloaded(4));
  TCLB_Record* first = TCLB_ReceiveCollaboration(std::to_string(busy).c_str());
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(TCLB_CompleteCollaboration(first, 0), 1);

  // Loaded again and busy, 3, 4 and 5 join 6; a seventh releases the idle 1. With all five in
  // use, one more handler is loaded anyway and nothing is released; each completes.
  std::vector<int> open = {sixth, request(3), request(4), request(5), request(7)};
  EXPECT_TRUE(unloaded(1));
  open.push_back(request(2));
  for (int n = 3; n <= 7; ++n) EXPECT_FALSE(unloaded(n)) << n;
  for (int id : open) {
    TCLB_Record* record = TCLB_ReceiveCollaboration(std::to_string(id).c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(TCLB_CompleteCollaboration(record, 0), 1) << id;
  }
  EXPECT_EQ(ambroker::collaborationPendingCount(), 0);
  ::unsetenv("COLLAB_HANDLER_MARKS");
}

}  // namespace
