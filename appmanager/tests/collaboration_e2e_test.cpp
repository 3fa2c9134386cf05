// Collaborations end to end: the real manager and two test programs exchanging file and memory pouches.
#include <signal.h>

#include <string>

#include <gtest/gtest.h>

#include "appmgr_client.h"
#include "handset_testkit.h"
#include "manager_fixture.h"
#include "registry_fixture.h"
#include "windows.h"

namespace {

using namespace e2e;

// The fixture adds nothing to Ambroker, so each test starts from the manager that Ambroker sets
// up, with no collaboration rows unless the test writes them.
class Collaborations : public Ambroker {};

TEST_F(Collaborations, FileAndMemoryPouchesGoToTheTargetAndTheReplyComesBack) {
  ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql",
                                     "INSERT INTO coll_rel_tbl (coll_id, app_id) VALUES (50, 't000000002');"
                                     "INSERT INTO coll_tbl VALUES (50, 'VIEW', 'view://demo', 'text/x-demo');"));
  DWORD requester = running("t000000001");
  DWORD target = running("t000000002");

  // The two words after the action choose the in- and out-pouch kinds, and the rest is the text
  // placed in the in-pouch; the expected logs show the target echoing that text back after
  // "reply:".
  command("t000000001", "do collab t000000002 view://x VIEW file file hello file");
  EXPECT_TRUE(clientLogHas(requester, "done result 1 out reply:hello file\n")) << clientLog(requester);
  EXPECT_TRUE(clientLogHas(target, "received t000000001 VIEW view://x in 1 out 1\nin hello file\ncompleted 1\n"))
      << clientLog(target);

  command("t000000001", "do collab t000000002 view://x VIEW mem mem hi memory");
  EXPECT_TRUE(clientLogHas(requester, "done result 1 out reply:hi memory\n")) << clientLog(requester);
  EXPECT_TRUE(clientLogHas(target, "in hi memory\ncompleted 1\n")) << clientLog(target);

  // Without a target: found by the URI in the registry database.
  command("t000000001", "do collab - view://demo VIEW mem file by uri");
  EXPECT_TRUE(clientLogHas(requester, "done result 1 out reply:by uri\n")) << clientLog(requester);
  EXPECT_TRUE(clientLogHas(target, "received t000000001 VIEW view://demo in 1 out 1\nin by uri\n"));

  // An in-pouch the target opens for writing: its carrier goes with the request too.
  command("t000000001", "do collab t000000002 view://x VIEW memw mem written");
  // The reply text is expected to be empty here, yet the request still completes with result 1.
  EXPECT_TRUE(clientLogHas(requester, "done result 1 out reply:\n")) << clientLog(requester);

  // Nothing handles the URI: refused before anything is sent.
  command("t000000001", "do collab - none://x VIEW none none x");
  EXPECT_TRUE(clientLogHas(requester, "request -63\n")) << clientLog(requester);
  // The exchange files went with their requests.
  EXPECT_EQ(std::system(("test -z \"$(ls -A '" + root_ + "/fs/VARN/system/pouch')\"").c_str()), 0);
}

// t000000003 is only installed, not running, so the request must start it.
TEST_F(Collaborations, ATargetThatDoesNotRunIsStartedWithTheRequest) {
  installClient("t000000003");
  DWORD requester = running("t000000001");
  command("t000000001", "do collab t000000003 view://x EDIT mem file started");
  EXPECT_TRUE(clientLogHas(requester, "done result 1 out reply:started\n")) << clientLog(requester);
  int ids[2] = {};
  // The test connects under its own id to look up the started process; a count of exactly 1 means
  // one copy was launched.
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  ASSERT_EQ(appmgrFindProcess("t000000003", ids, 2), 1);
  // adopt lets the test read this process's log, which it did not start through running().
  adopt(static_cast<DWORD>(ids[0]));
  EXPECT_TRUE(clientLogHas(static_cast<DWORD>(ids[0]), "launched VARN_NORMAL_ t000000003 EDIT "));
  EXPECT_TRUE(clientLogHas(static_cast<DWORD>(ids[0]), "in started\ncompleted 1\n"));
}

// "hold 11" sends eleven requests that the target holds open: ten are accepted and the eleventh
// gets -7.
TEST_F(Collaborations, TheEleventhRequestIsRefusedAndAKilledTargetGivesTargetGone) {
  DWORD requester = running("t000000001");
  DWORD target = running("t000000002");
  command("t000000001", "do hold 11 t000000002");
  EXPECT_TRUE(logCount(requester, "request 1\n", 10)) << clientLog(requester);
  EXPECT_TRUE(logCount(requester, "request -7\n", 1)) << clientLog(requester);
  EXPECT_TRUE(logCount(target, "holding\n", 10)) << clientLog(target);

  // Killing the target must end all ten held requests with result 4 and an empty out-pouch.
  ASSERT_EQ(kill(static_cast<pid_t>(target), SIGKILL), 0);
  EXPECT_TRUE(logCount(requester, "done result 4 out \n", 10)) << clientLog(requester);
  // The pool is free again.
  DWORD again = running("t000000002");
  // A fresh copy accepts a new request, so the ten held slots were released when the target died.
  command("t000000001", "do collab t000000002 view://x VIEW none mem after");
  EXPECT_TRUE(clientLogHas(requester, "done result 1 out reply:\n")) << clientLog(requester);
  EXPECT_TRUE(clientLogHas(again, "completed 1\n"));
}

}  // namespace
