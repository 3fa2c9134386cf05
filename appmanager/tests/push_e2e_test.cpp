// Pushes end to end: raw pushes handed to the real manager by handsetctl start the application they address,
// which subscribes and reads exactly the pushed body; malformed pushes are refused without harm.
#include <cstdio>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "appmgr_client.h"
#include "handset_testkit.h"
#include "manager_fixture.h"

namespace {

using namespace e2e;

void writeFile(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

class Pushes : public Ambroker {
 protected:
  void SetUp() override {
    HandsetRoot::SetUp();
    // The push lines of the log, and one aid mapping table.
    writeFile(root_ + "/fs/VARN/appmgrlog.conf", "00001" + std::string(27, '0'));
    ASSERT_EQ(system(("mkdir -p '" + root_ + "/fs/VARN/aidmappingtable'").c_str()), 0);
    writeFile(root_ + "/fs/VARN/aidmappingtable/operator.xml",
              "<?xml version=\"1.0\"?><table><service name=\"mms\">"
              "<aid source=\"svc0000001\" target=\"t000000007\"/></service></table>");
    manager_ = startManager();
    installClient("t000000006");
    installClient("t000000007");
    ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  }
  DWORD launched(const std::string& appId) {
    int id = 0;
    EXPECT_TRUE(hs_test::waitFor([&] { return appmgrFindProcess(appId.c_str(), &id, 1) == 1; }, kSlowMs));
    adopt(static_cast<DWORD>(id));
    return static_cast<DWORD>(id);
  }
  std::string amsLog() { return hs_test::readFile(root_ + "/fs/VARN/AMS.log"); }
};

TEST_F(Pushes, ARawPushStartsItsApplicationWhichReadsExactlyTheBody) {
  ASSERT_EQ(hs_test::ctl("push '425ca\\vb\\vc\\vT000000006 first body'"), 0);
  DWORD app = launched("t000000006");
  EXPECT_TRUE(clientLogHas(app, "launched VARN_NORMAL_ t000000006 NOTIFICATION_ACTION\n"));
  EXPECT_TRUE(clientLogHas(app, "noti subscribe 1\n"));
  EXPECT_TRUE(clientLogHas(app, "noti push.smsc.morvane.co.kr PID_425c time 19700101000000 size 27 body "
                                "a\vb\vc\vT000000006 first body\nreleased 1\n"))
      << clientLog(app);
  // A second push to the running application goes to its listener.
  ASSERT_EQ(hs_test::ctl("push '425c\\v\\v\\vt000000006 second'"), 0);
  EXPECT_TRUE(clientLogHas(app, "size 20 body \v\v\vt000000006 second\nreleased 1\n")) << clientLog(app);
  // The data files went with their notifications.
  EXPECT_EQ(system(("test -z \"$(ls '" + root_ + "/fs/VARN/system' | grep 'txt$')\"").c_str()), 0);

  // Addressed through the operator's aid mapping table.
  ASSERT_EQ(hs_test::ctl("push '425cx\\vy\\vz\\vSVC0000001mapped'"), 0);
  DWORD mapped = launched("t000000007");
  EXPECT_TRUE(clientLogHas(mapped, "body x\vy\vz\vSVC0000001mapped\n")) << clientLog(mapped);
}

TEST_F(Pushes, MalformedPushesAreRefusedWithoutHarm) {
  std::string big = root_ + "/big.push";
  writeFile(big, "425c" + std::string(19900, 'b'));
  std::string binary = root_ + "/binary.push";
  writeFile(binary, std::string("425c\v\v\v\0\0\0\0\0\0\0\0\0\0\xff\xfe", 19));
  struct {
    const char* what;
    std::string args;
    const char* logLine;  // what the manager's log says of it
  } const cases[] = {
      {"empty", "push ''", "raw push of 0 bytes dropped"},
      {"three bytes", "push 425", "raw push of 3 bytes dropped"},
      {"beyond what a delivery carries", "push --file '" + big + "'", "raw push of 19904 bytes dropped"},
      {"an aid of NULs", "push --file '" + binary + "'", "push PID_425c to 0 target(s)"},
      {"an application that is not installed", "push '425c\\v\\v\\vT000000099'", "push PID_425c to 0 target(s)"},
      {"an aid too short for an application", "push '425c\\v\\v\\vab'", "push PID_425c to 0 target(s)"},
      {"an aid that is a path", "push '425c\\v\\v\\v../../../x'", "push PID_425c to 0 target(s)"},
      {"no subscriber for the channel", "push 'zzzzbody'", "push PID_zzzz to 0 target(s)"},
      // A line end in the push id stays inside its line of the log.
      {"a line end in the push id", "push '4\\n2czz'", "push PID_4\\x0a2c to 0 target(s)"},
  };
  for (const auto& c : cases) {
    size_t before = occurrences(amsLog(), c.logLine);
    EXPECT_EQ(hs_test::ctl(c.args), 0) << c.what;
    EXPECT_TRUE(hs_test::waitFor([&] { return occurrences(amsLog(), c.logLine) == before + 1; }, kSlowMs))
        << c.what << "\n" << amsLog();
  }
  EXPECT_EQ(occurrences(amsLog(), "\n2c"), 0u);  // no forged line
  EXPECT_EQ(appmgrIsRunning("t000000099"), -28);
  EXPECT_EQ(appmgrIsRunning("gtest00000"), -5);  // still serving
  EXPECT_EQ(hs_test::ctl("push 'bad\\q'"), 2);   // an escape handsetctl does not know
  EXPECT_EQ(stopManager(), 0u);
  EXPECT_NE(hs_test::ctl("push 425cx"), 0);  // no manager to hand it to
}

TEST_F(Pushes, PushesForAnApplicationThatIsStartingGoToTheOneInstanceStarted) {
  HWND manager = FindWindowW(u"VARNAPPMGR", u"AppMgr");
  ASSERT_NE(manager, nullptr);
  for (int i = 0; i < 20; ++i) {
    std::string raw = "425c\v\v\vt000000006 push " + std::to_string(100 + i);
    COPYDATASTRUCT cds{0, static_cast<DWORD>(raw.size()), raw.data()};
    ASSERT_EQ(SendMessageW(manager, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), TRUE);
  }
  DWORD app = launched("t000000006");
  for (int i = 0; i < 20; ++i)
    EXPECT_TRUE(clientLogHas(app, "t000000006 push " + std::to_string(100 + i) + "\n")) << i << clientLog(app);
  int ids[32];
  EXPECT_EQ(appmgrFindProcess("t000000006", ids, 32), 1);
  int instances = 0;
  for (const auto& entry : std::filesystem::directory_iterator(root_ + "/fs/tmp"))
    if (entry.path().filename().string().rfind("client_", 0) == 0 &&
        hs_test::readFile(entry.path().string()).find("launched VARN_NORMAL_ t000000006") != std::string::npos)
      ++instances;
  EXPECT_EQ(instances, 1);
}

}  // namespace
