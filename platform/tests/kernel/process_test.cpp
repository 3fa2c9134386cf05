// Processes, libraries and shared memory on a fresh handset, without the application manager.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "handset.h"
#include "handset_testkit.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "windows.h"

namespace {

class ProcessCalls : public ::testing::Test {
 protected:
  // Each test starts from a fresh root, and a handset path such as /tmp is read on the host as
  // root_ + "/fs" followed by that path.
  void SetUp() override { root_ = hs_test::makeRoot(); }

  // Installs the probe as the application `id`.
  void installProbe(const std::string& id) {
    // The id names both the folder under \VARN\app and the program file inside it.
    ASSERT_TRUE(hs_test::install(PROBE_PATH, "\\VARN\\app\\" + id + "\\" + id + ".exe"));
  }
  // What the probe of process `pid` wrote, once it has written it.
  std::string probeReport(int pid) {
    std::string path = root_ + "/fs/tmp/probe_" + std::to_string(pid) + ".txt";
    std::string text;
    // words is the last field the probe prints, so finding it means the whole report has been
    // written; 30000 is the wait limit.
    hs_test::waitFor([&] { return (text = hs_test::readFile(path)).find("words") != std::string::npos; }, 30000);
    return text;
  }

  std::string root_;
};

TEST_F(ProcessCalls, StartsTheApplicationInItsFolderWithTheLaunchLine) {
  installProbe("p000000001");
  struct {
    const char* action;
    std::vector<const char*> args;
    int flags;
    const char* report;
  } const cases[] = {
      {nullptr, {}, 0,
       "cmd VARN_NORMAL_ p000000001 DEFAULT_ACTION\ncwd \\VARN\\app\\p000000001\nstate launched normal\n"
       "words p000000001|DEFAULT_ACTION\n"},
      // An argument holding a blank reaches the program as two words.
      {"CREATE_ACTION", {"DL_CONTENTS", "3G Wi-Fi"}, TKNL_PROCESS_EMPTY,
       "cmd VARN_EMPTY_ p000000001 CREATE_ACTION DL_CONTENTS 3G Wi-Fi\ncwd \\VARN\\app\\p000000001\n"
       "state launched empty\nwords p000000001|CREATE_ACTION|DL_CONTENTS|3G|Wi-Fi\n"},
  };
  for (const auto& c : cases) {
    // cases is const, so data() yields const char* const*; the cast only drops the outer const to
    // fit the parameter.
    int pid = TKNL_CreateProcess("p000000001", c.action, static_cast<int>(c.args.size()),
                                 const_cast<const char**>(c.args.data()), c.flags);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(probeReport(pid), c.report);
  }

  // Shell syntax is plain text to the program: nothing else runs.
  std::string marker = root_ + "/shellran";
  // Each argument is a single word of shell syntax around marker, so a shell reading the line
  // would run touch and create that file. The probe must instead echo all three words as given.
  std::string sub = "$(touch", target = marker + ");`touch", tail = marker + "`|&>";
  const char* shellish[] = {sub.c_str(), target.c_str(), tail.c_str()};
  int pid = TKNL_CreateProcess("p000000001", "VIEW", 3, shellish, 0);
  ASSERT_GT(pid, 0);
  EXPECT_EQ(probeReport(pid), "cmd VARN_NORMAL_ p000000001 VIEW " + sub + " " + target + " " + tail +
                                  "\ncwd \\VARN\\app\\p000000001\nstate launched normal\nwords p000000001|VIEW|" +
                                  sub + "|" + target + "|" + tail + "\n");
  struct stat st;
  // stat fails while marker does not exist.
  EXPECT_NE(stat(marker.c_str(), &st), 0);
}

TEST_F(ProcessCalls, RefusesWhatCannotNameAnInstalledProgram) {
  installProbe("p000000001");
  // A folder in place of the program file gives a path that exists yet is answered like a missing
  // program, with -28.
  ASSERT_EQ(std::system(("mkdir -p '" + root_ + "/fs/VARN/app/d000000001/d000000001.exe'").c_str()), 0);
  const std::string tooLong(1000, 'x');
  // Two 1000-character arguments push the line past 1023 characters.
  const char* longArgs[] = {tooLong.c_str(), tooLong.c_str()};
  const char* nullArg[] = {"a", nullptr};
  struct {
    const char* what;
    const char* id;
    const char* action;
    int argc;
    const char** argv;
    int result;
  } const cases[] = {
      {"null id", nullptr, nullptr, 0, nullptr, -9},
      {"climbing id", "../../system/ambroker/ambroker", nullptr, 0, nullptr, -9},
      {"separator", "p00000/001", nullptr, 0, nullptr, -9},
      {"blank in id", "p000 00001", nullptr, 0, nullptr, -9},
      {"id over 11", "p0000000001x", nullptr, 0, nullptr, -9},
      {"empty id", "", nullptr, 0, nullptr, -9},
      {"action of two words", "p000000001", "VIEW now", 0, nullptr, -9},
      {"empty action", "p000000001", "", 0, nullptr, -9},
      {"null argument", "p000000001", nullptr, 2, nullArg, -9},
      {"no argument vector", "p000000001", nullptr, 1, nullptr, -9},
      {"line over 1023", "p000000001", nullptr, 2, longArgs, -9},
      {"not installed", "p000000009", nullptr, 0, nullptr, -28},
      {"program is a folder", "d000000001", nullptr, 0, nullptr, -28},
  };
  // Malformed ids, actions and arguments return -9; well-formed ids with no program file return
  // -28.
  for (const auto& c : cases) EXPECT_EQ(TKNL_CreateProcess(c.id, c.action, c.argc, c.argv, 0), c.result) << c.what;
  // A line of exactly 1,023 characters still starts.
  std::string fill(1023 - std::strlen("VARN_NORMAL_ p000000001 DEFAULT_ACTION "), 'y');
  const char* one[] = {fill.c_str()};
  EXPECT_GT(TKNL_CreateProcess("p000000001", nullptr, 1, one, 0), 0);
}

TEST_F(ProcessCalls, HomeIdsAndQueriesWithoutManager) {
  char home[128];
  EXPECT_EQ(TKNL_GetVarnHome(home, sizeof home), 1);
  EXPECT_STREQ(home, "/VARN");
  // "/VARN" needs 6 bytes with its terminator, so size 5 gets -18 and size 6 succeeds.
  EXPECT_EQ(TKNL_GetVarnHome(home, 1), -18);
  EXPECT_EQ(TKNL_GetVarnHome(home, 5), -18);
  EXPECT_EQ(TKNL_GetVarnHome(home, 6), 1);
  EXPECT_EQ(TKNL_GetVarnHome(nullptr, 10), -17);
  // The PATH value becomes the home's parent with backslashes turned to slashes: \Storage Card
  // gives /Storage Card/VARN.
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\VARN' PATH sz '\\Storage Card'"), 0);
  EXPECT_EQ(TKNL_GetVarnHome(home, sizeof home), 1);
  EXPECT_STREQ(home, "/Storage Card/VARN");

  // The expected id is getpid with the top bit masked off, so it stays non-negative as an int.
  EXPECT_EQ(TKNL_GetProcessID(), static_cast<int>(getpid() & 0x7fffffff));
  char appId[12];
  EXPECT_EQ(TKNL_GetAppID(getpid(), nullptr), -17);
  EXPECT_EQ(TKNL_GetAppID(0, appId), -9);
  // Without the manager the current process has no app id and no process is found, both -1.
  EXPECT_EQ(TKNL_GetAppID(getpid(), appId), -1);
  int ids[2];
  EXPECT_EQ(TKNL_FindProcess("p000000001", ids, 2), -1);

  // A home too long for the 128-byte buffers: nothing is started or loaded,
  // and a missing id is still reported as such.
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\VARN' PATH sz '\\" + std::string(130, 'h') + "'"), 0);
  // A backslash, 130 characters and /VARN exceed 128 bytes: the home is refused with -18, a null
  // id still gets -9, and a valid id gets -1.
  EXPECT_EQ(TKNL_GetVarnHome(home, sizeof home), -18);
  EXPECT_EQ(TKNL_CreateProcess(nullptr, nullptr, 0, nullptr, 0), -9);
  EXPECT_EQ(TKNL_CreateProcess("p000000001", nullptr, 0, nullptr, 0), -1);
  EXPECT_EQ(TKNL_LoadLibrary("cebase"), nullptr);
}

TEST_F(ProcessCalls, LibrariesByNameFromTheInstallation) {
  void* module = TKNL_LoadLibrary("cebase");
  ASSERT_NE(module, nullptr);
  EXPECT_NE(TKNL_GetProcAddress(module, "xcegetpid"), nullptr);
  EXPECT_EQ(TKNL_GetProcAddress(module, "no_such_function"), nullptr);
  EXPECT_EQ(TKNL_GetProcAddress(module, nullptr), nullptr);
  EXPECT_EQ(TKNL_GetProcAddress(nullptr, "xcegetpid"), nullptr);
  EXPECT_EQ(TKNL_FreeLibrary(module), 1);
  EXPECT_EQ(TKNL_FreeLibrary(nullptr), -9);
  // Only bare names load: relative paths in either separator style, empty names and null give
  // null.
  for (const char* name : {"no_such_library", "../lib/cebase", "..\\lib\\cebase", "", static_cast<const char*>(nullptr)})
    EXPECT_EQ(TKNL_LoadLibrary(name), nullptr) << (name ? name : "null");
}

TEST_F(ProcessCalls, SharedMemoryByKey) {
  VARN_SharedMemory a, b, c;
  // Opening a key never created fails and leaves address null.
  EXPECT_EQ(VARN_OpenSharedMemory(4242, 64, &a), -1);
  EXPECT_EQ(a.address, nullptr);
  ASSERT_EQ(VARN_CreateSharedMemory(4242, 64, &a), 1);
  EXPECT_EQ(a.key, 4242u);
  EXPECT_EQ(a.size, 64u);
  std::memcpy(a.address, "shared", 7);
  ASSERT_EQ(VARN_OpenSharedMemory(4242, 64, &b), 1);
  EXPECT_STREQ(static_cast<const char*>(b.address), "shared");
  // A view larger than the block is refused, not handed out short.
  EXPECT_EQ(VARN_OpenSharedMemory(4242, 65, &c), -1);
  // A key in use cannot be created again, whatever size is asked.
  EXPECT_EQ(VARN_CreateSharedMemory(4242, 4096, &c), -1);
  EXPECT_EQ(VARN_CloseSharedMemory(&b), 1);
  EXPECT_EQ(VARN_CloseSharedMemory(&a), 1);
  EXPECT_EQ(VARN_CloseSharedMemory(nullptr), -1);
  // Gone with its last holder: opening finds nothing and leaves nothing.
  EXPECT_EQ(VARN_OpenSharedMemory(4242, 64, &a), -1);
  ASSERT_EQ(VARN_CreateSharedMemory(4242, 64, &a), 1);
  // The recreated block starts zeroed, not with the earlier text.
  EXPECT_EQ(static_cast<const char*>(a.address)[0], 0);
  EXPECT_EQ(VARN_CloseSharedMemory(&a), 1);
  EXPECT_EQ(VARN_CreateSharedMemory(1, 0, &a), -1);
}

}  // namespace

namespace {

// Texts the library posts live in the shared region; receivers resize and free
// them through the memory functions like their own blocks.
TEST_F(ProcessCalls, PostedBlocksAreResizedIntoTheProcessHeap) {
  auto* posted = static_cast<char*>(HsSharedAlloc(8));
  ASSERT_NE(posted, nullptr);
  std::memcpy(posted, "posted!", 8);
  // The size may exceed the 8 bytes asked for, hence the lower bound.
  EXPECT_GE(HsSharedSize(posted), 8u);
  // Growing a shared block yields a block outside the shared region with its bytes kept.
  auto* grown = static_cast<char*>(TMEM_Realloc(posted, 4096));
  ASSERT_NE(grown, nullptr);
  EXPECT_FALSE(HsIsShared(grown));
  EXPECT_STREQ(grown, "posted!");
  grown = static_cast<char*>(TMEM_Realloc(grown, 16));  // an ordinary block stays ordinary
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "posted!");
  TMEM_Free(grown);
  EXPECT_EQ(HsSharedSize(grown), 0u);
  // Resizing a shared block to 0 returns null.
  EXPECT_EQ(TMEM_Realloc(HsSharedAlloc(8), 0), nullptr);
}

}  // namespace
