// Data proxies end to end: the real manager, a requester program and a provider program it starts on demand.
#include <string>

#include <gtest/gtest.h>

#include "appmgr_client.h"
#include "handset_testkit.h"
#include "manager_fixture.h"
#include "registry_fixture.h"

namespace {

using namespace e2e;

class DataProxies : public Ambroker {
 protected:
  void SetUp() override {
    Ambroker::SetUp();
    ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql",
                                       "INSERT INTO app_tbl (app_id, data_type) VALUES "
                                       "  ('t000000005', 'application/x-varn-app');"
                                       "INSERT INTO sdp_tbl VALUES ('t000000005', 'contacts.db');"));
    installClient("t000000005");
  }
  // The provider the manager started, once it runs.
  DWORD provider() {
    if (TAPPC_getFD() < 0) {
      EXPECT_EQ(TAPPC_Connect("gtest00000"), 1);
    }
    int id = 0;
    EXPECT_TRUE(hs_test::waitFor([&] { return appmgrFindProcess("t000000005", &id, 1) == 1; }, kSlowMs));
    adopt(static_cast<DWORD>(id));
    return static_cast<DWORD>(id);
  }
};

TEST_F(DataProxies, AnUnknownNameGivesMinus63AndAProviderIsStartedForAKnownOne) {
  DWORD requester = running("t000000001");
  command("t000000001", "do sdp get nothing.db");
  EXPECT_TRUE(clientLogHas(requester, "sdp get -63\n")) << clientLog(requester);

  command("t000000001", "do sdp get contacts.db");
  EXPECT_TRUE(clientLogHas(requester, "sdp get 1\n")) << clientLog(requester);
  DWORD p = provider();
  EXPECT_TRUE(clientLogHas(p, "launched VARN_NORMAL_ t000000005 SQLDATAPROXY_ACTION REQ_REG_DATA_PROXY contacts.db\n"));
  EXPECT_TRUE(clientLogHas(p, "provider register contacts.db 1\nprovider wanted\n")) << clientLog(p);
  EXPECT_TRUE(clientLogHas(requester, "sdp ready\n")) << clientLog(requester);

  // The query reaches the provider with its texts; its cursor and its update's result reach the requester.
  command("t000000001", "do sdp select name kim");
  EXPECT_TRUE(clientLogHas(p, "provider select name|kim|\nprovider cursor 1\n")) << clientLog(p);
  EXPECT_TRUE(clientLogHas(requester, "sdp select 1\n"));
  EXPECT_TRUE(clientLogHas(requester, "sdp event 0x10001\n")) << clientLog(requester);
  command("t000000001", "do sdp update phone=1 id=2");
  EXPECT_TRUE(clientLogHas(p, "provider 0x20004 phone=1|id=2|\n")) << clientLog(p);
  EXPECT_TRUE(clientLogHas(requester, "sdp event 0x10002\n")) << clientLog(requester);
  command("t000000001", "do sdp delete where id=3");
  EXPECT_TRUE(clientLogHas(p, "provider 0x20006 |where|id=3\n")) << clientLog(p);
  EXPECT_TRUE(clientLogHas(requester, "sdp event 0x10004\n")) << clientLog(requester);

  // Requests from two threads at once, while the window reads the instance's events: every
  // answer reaches the thread that asked.
  command("t000000001", "do sdp threads 40");
  EXPECT_TRUE(clientLogHas(requester, "sdp threads 80 80\n")) << clientLog(requester);

  command("t000000001", "do sdp close");
  EXPECT_TRUE(clientLogHas(requester, "sdp close 1\n"));
  EXPECT_TRUE(clientLogHas(p, "provider close\nprovider deregister 1\n")) << clientLog(p);

  // The provider deregistered from inside its callback and still hears the manager: the next
  // requester's notice reaches it and it registers again.
  command("t000000001", "do sdp get contacts.db");
  EXPECT_TRUE(clientLogHas(p, "provider deregister 1\nmsg 0x8002 contacts.db\nprovider register contacts.db 1\n"))
      << clientLog(p);
  EXPECT_TRUE(clientLogHas(requester, "sdp get 1\nsdp ready\n")) << clientLog(requester);
}

TEST_F(DataProxies, ARunningProviderIsAskedByNotice) {
  DWORD p = running("t000000005");
  DWORD requester = running("t000000001");
  command("t000000001", "do sdp get contacts.db");
  EXPECT_TRUE(clientLogHas(p, "msg 0x8002 contacts.db\nprovider register contacts.db 1\n")) << clientLog(p);
  EXPECT_TRUE(clientLogHas(requester, "sdp ready\n")) << clientLog(requester);
  command("t000000001", "do sdp baseline");
  EXPECT_TRUE(clientLogHas(requester, "sdp baseline +0\n"));
  command("t000000001", "do sdp closeon 10003");
  command("t000000001", "do sdp insert a b");
  EXPECT_TRUE(clientLogHas(p, "provider 0x20005 a|b|\n")) << clientLog(p);
  // The requester closes the instance from inside the event's callback: its channel is no longer watched.
  EXPECT_TRUE(clientLogHas(requester, "sdp event 0x10003\nsdp closed in callback 1\n")) << clientLog(requester);
  EXPECT_TRUE(clientLogHas(p, "provider close\nprovider deregister 1\n")) << clientLog(p);
  command("t000000001", "do sdp monitored");
  EXPECT_TRUE(clientLogHas(requester, "sdp monitored -1\n")) << clientLog(requester);
}

// More channels than a descriptor set holds, on both sides: the last
// instance's events still reach the requester, and its queries the provider.
TEST_F(DataProxies, EveryChannelOfAProgramWithManyInstancesIsWatched) {
  DWORD p = running("t000000005");
  DWORD requester = running("t000000001");
  command("t000000001", "do sdp many contacts.db 80");
  EXPECT_TRUE(clientLogHas(requester, "sdp many 80\n")) << clientLog(requester);
  EXPECT_TRUE(logCount(requester, "sdp ready\n", 80)) << clientLog(requester);
  command("t000000001", "do sdp insert a b");
  EXPECT_TRUE(clientLogHas(p, "provider 0x20005 a|b|\n")) << clientLog(p);
  EXPECT_TRUE(clientLogHas(requester, "sdp event 0x10003\n")) << clientLog(requester);
}

}  // namespace
