// Programs of one handset that attack each other or die at the worst moment:
// forged messages, kills while holding shared memory, watchers far behind,
// registry files changed with nobody told; and handsetctl's own care.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "internal.h"
#include "peer_fixture.h"
#include "region.h"
#include "regext.h"
#include "windows.h"

namespace {

class Hostile : public hs_peer_test::PeerTest {
 protected:
  bool noted(const std::string& line, int ms = 10000) { return PeerTest::noted(line, ms); }
};

// Runs a program with exactly these arguments, no shell, in `dir`, with
// VARN_HANDSET_ROOT set to `handsetRoot`; its exit code.
int run(const std::vector<std::string>& args, const std::string& dir, const std::string& handsetRoot) {
  pid_t child = fork();
  if (child == 0) {
    if (chdir(dir.c_str()) != 0) _exit(120);
    setenv("VARN_HANDSET_ROOT", handsetRoot.c_str(), 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int devnull = open("/dev/null", O_WRONLY);
    dup2(devnull, 1);
    execv(argv[0], argv.data());
    _exit(121);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

mode_t modeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST_F(Hostile, ForgedTimerAndTextMessagesLeaveTheReceiverRunning) {
  ASSERT_NE(start("window Target Target"), nullptr);
  ASSERT_TRUE(noted("ready"));
  HWND w = FindWindowW(u"Target", u"Target");
  ASSERT_NE(w, nullptr);
  // A timer message that names any address as its procedure is not called.
  ASSERT_TRUE(PostMessageW(w, WM_TIMER, 1, 0x41414141));
  ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 1, 2));
  ASSERT_TRUE(noted("posted 1 2"));
  // Messages whose parameters point at the sender's memory are never posted.
  for (UINT msg : {WM_SETTEXT, WM_GETTEXT, WM_CREATE, WM_COPYDATA}) {
    EXPECT_FALSE(PostMessageW(w, msg, 64, 0x2000)) << msg;
    EXPECT_FALSE(PostThreadMessageW(GetWindowThreadProcessId(w, nullptr), msg, 64, 0x2000)) << msg;
  }
  // Sent, their texts go across, not their addresses.
  EXPECT_EQ(SendMessageW(w, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"새 title")), TRUE);
  char16_t title[64];
  EXPECT_EQ(GetWindowTextW(w, title, 64), 7);
  EXPECT_EQ(std::u16string(title), u"새 title");
  char16_t got[64] = {};
  EXPECT_EQ(SendMessageW(w, WM_GETTEXT, 64, reinterpret_cast<LPARAM>(got)), 7);
  EXPECT_EQ(std::u16string(got), u"새 title");
  char16_t small[4] = {u'x', u'x', u'x', u'x'};
  EXPECT_EQ(SendMessageW(w, WM_GETTEXT, 4, reinterpret_cast<LPARAM>(small)), 3);
  EXPECT_EQ(std::u16string(small), u"새 t");
  EXPECT_EQ(SendMessageW(w, WM_USER + 2, 20, 0), 41);  // still running
}

TEST_F(Hostile, ProgramsKilledWhileHoldingSharedMemoryLeaveItAsItWas) {
  // This thread never answers: what the programs send to its window stays queued.
  HWND sink = hs_test::plainWindow(u"Sink", u"Sink");
  ASSERT_NE(sink, nullptr);
  const size_t before = hs::sharedFreeBytes();
  std::mt19937 random(20);
  int kills = 0;
  for (int batches = 0; kills < 120; ++batches) {
    // Killed anywhere from start-up to holding everything; the last of each batch once it holds everything,
    // however long a loaded machine takes it to get there.
    const std::string last = "last" + std::to_string(batches);
    std::vector<HANDLE> batch;
    for (int i = 0; i < 20; ++i) batch.push_back(start(i < 19 ? "hold Sink Sink" : "hold Sink Sink " + last));
    for (size_t i = 0; i < batch.size(); ++i) {
      ASSERT_NE(batch[i], nullptr);
      if (i + 1 < batch.size())
        Sleep(random() % 40);
      else
        ASSERT_TRUE(noted("holding " + last, 60000));
      TerminateProcess(batch[i], 9);
      ASSERT_EQ(WaitForSingleObject(batch[i], 10000), WAIT_OBJECT_0);
      ++kills;
    }
  }
  // A program that joins the handset returns what the killed ones left.
  ASSERT_EQ(hs_test::ctl("processes"), 0);
  EXPECT_EQ(hs::sharedFreeBytes(), before);
  DestroyWindow(sink);
}

TEST_F(Hostile, AWatcherFarBehindHearsEveryValueOnce) {
  ASSERT_NE(start("many 300"), nullptr);
  ASSERT_TRUE(noted("ready"));
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Many", u"Gate", 1), S_OK);
  ASSERT_TRUE(noted("held"));  // its notification thread waits in a callback
  for (int i = 0; i < 300; ++i) {
    std::u16string name = u"V" + hs::utf8ToUtf16(std::to_string(i));
    ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"Software\\Many", name.c_str(), 1000 + i), S_OK);
  }
  FILE* go = std::fopen((out + ".go").c_str(), "w");
  ASSERT_NE(go, nullptr);
  std::fclose(go);
  ASSERT_TRUE(noted("V299 1299"));
  Sleep(300);  // anything heard twice would come now
  std::string heard = hs_test::readFile(out);
  for (int i = 0; i < 300; ++i) {
    std::string line = "\nV" + std::to_string(i) + " " + std::to_string(1000 + i) + "\n";
    size_t first = heard.find(line);
    EXPECT_NE(first, std::string::npos) << line;
    EXPECT_EQ(heard.find(line, first + 1), std::string::npos) << line;
  }
}

TEST_F(Hostile, RegistryChangesNobodyAnnouncedStillReachReadersAndWatchers) {
  ASSERT_NE(start("watch"), nullptr);
  ASSERT_TRUE(noted("ready"));
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 5), S_OK);
  ASSERT_TRUE(noted("status 5"));
  // Deleting the key deletes the value: its watchers hear it.
  ASSERT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"System\\State\\Phone"), ERROR_SUCCESS);
  EXPECT_TRUE(noted("status 0"));
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 6), S_OK);
  ASSERT_TRUE(noted("status 6"));
  DWORD v = 0;
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", &v), S_OK);
  ASSERT_EQ(v, 6u);
  // A writer that died after replacing the file and before telling anyone.
  std::string text = hs_test::readFile(root + "/registry");
  size_t at = text.find("V Status 4 06000000");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 19, "V Status 4 07000000");
  FILE* f = std::fopen((root + "/registry.died").c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  ASSERT_EQ(std::rename((root + "/registry.died").c_str(), (root + "/registry").c_str()), 0);
  ASSERT_EQ(RegistryGetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", &v), S_OK);
  EXPECT_EQ(v, 7u);
  EXPECT_TRUE(noted("status 7"));
}

TEST_F(Hostile, RegistryNamesItCannotKeepAndGrowthPastItsCapAreRefused) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Names", 0, nullptr, 0, 0, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  const BYTE* data = reinterpret_cast<const BYTE*>(&one);
  const char16_t high[] = {u'a', 0xD800, 0}, low[] = {u'a', 0xDC00, u'b', 0}, pair[] = {u'a', 0xD83D, 0xDE00, 0};
  for (const char16_t* lone : {high, low}) {
    EXPECT_EQ(RegSetValueExW(k, lone, 0, REG_DWORD, data, 4), ERROR_INVALID_PARAMETER);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExW(k, lone, 0, nullptr, 0, 0, nullptr, &sub, nullptr), ERROR_INVALID_PARAMETER);
  }
  ASSERT_EQ(RegSetValueExW(k, pair, 0, REG_DWORD, data, 4), ERROR_SUCCESS);
  std::string listed;
  ASSERT_EQ(hs_test::ctl("reg list 'HKLM\\Software\\Names'", &listed), 0);
  EXPECT_NE(listed.find("a\xf0\x9f\x98\x80 = "), std::string::npos) << listed;

  // Megabyte values until the registry is full: a clear error, and it still works.
  std::string megabyte(1 << 20, 'x');
  LONG rc = ERROR_SUCCESS;
  int stored = 0;
  for (; stored < 8; ++stored) {
    std::u16string name = u"Big" + hs::utf8ToUtf16(std::to_string(stored));
    rc = RegSetValueExW(k, name.c_str(), 0, REG_BINARY, reinterpret_cast<const BYTE*>(megabyte.data()),
                        static_cast<DWORD>(megabyte.size()));
    if (rc != ERROR_SUCCESS) break;
  }
  EXPECT_EQ(rc, ERROR_NOT_ENOUGH_QUOTA);
  EXPECT_EQ(stored, 3);
  EXPECT_EQ(RegSetValueExW(k, u"Small", 0, REG_DWORD, data, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(k, u"Big0"), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(k, u"Big0", 0, REG_BINARY, reinterpret_cast<const BYTE*>(megabyte.data()),
                           static_cast<DWORD>(megabyte.size())),
            ERROR_SUCCESS);
  RegCloseKey(k);
}

TEST_F(Hostile, HandsetctlKeepsRootsPrivateAndInstallsTheImageWithoutAShell) {
  // A root whose name a shell would take for commands, made and filled.
  const std::string odd = root + "/q';touch x;'";
  ASSERT_EQ(run({hs_test::handsetctl(), "--root", odd, "create", "--image", hs_test::imageDir()}, root, ""), 0);
  EXPECT_NE(access((root + "/x").c_str(), F_OK), 0);
  struct stat copy {}, original {};
  ASSERT_EQ(stat((odd + "/fs/Windows/coredll.dll").c_str(), &copy), 0);
  ASSERT_EQ(stat((hs_test::imageDir() + "/Windows/coredll.dll").c_str(), &original), 0);
  // The image's library itself (a link, which the handset copies before writing it: RootImage's test).
  EXPECT_EQ(copy.st_ino, original.st_ino);
  EXPECT_EQ(copy.st_size, original.st_size);
  EXPECT_EQ(copy.st_mode & 0100, 0100u);
  ASSERT_EQ(run({hs_test::handsetctl(), "--root", odd, "profile", "set", "phone.number", "01099999999"}, root, ""), 0);
  EXPECT_EQ(modeOf(odd), 0700u);
  EXPECT_EQ(modeOf(odd + "/registry"), 0600u);
  EXPECT_EQ(modeOf(odd + "/profile"), 0600u);
  // A root named by the environment that does not exist yet is made.
  const std::string named = root + "/new/root";
  ASSERT_EQ(run({hs_test::handsetctl(), "create"}, root, named), 0);
  EXPECT_EQ(modeOf(named), 0700u);
  EXPECT_EQ(modeOf(named + "/registry"), 0600u);
}

TEST_F(Hostile, HandsetctlPushGivesUpOnAManagerThatNeverAnswers) {
  ASSERT_NE(start("hung VARNAPPMGR AppMgr"), nullptr);
  ASSERT_TRUE(noted("ready"));
  std::string said;
  EXPECT_EQ(hs_test::ctl("push 425cbody 2>&1", &said), 1);
  EXPECT_NE(said.find("did not take the push"), std::string::npos) << said;
}

}  // namespace
