// Two real processes of one handset: windows, messages, the registry's change
// notifications, named objects, the shared region, program start and library
// loading; and two handsets side by side.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "internal.h"
#include "peer_fixture.h"
#include "regext.h"
#include "windows.h"

namespace {

using hs_peer_test::kPeerPath;
using Processes = hs_peer_test::PeerTest;

TEST_F(Processes, WindowOfAnotherProgramIsFoundPostedAndSentTo) {
  ASSERT_NE(start("window PeerClass Peer\xed\x95\x9c"), nullptr);
  ASSERT_TRUE(noted("ready"));
  HWND w = FindWindowW(u"peerclass", u"Peer한");  // class without regard to case, title exactly
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(FindWindowW(u"PeerClass", u"peer한"), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"Peer한"), w);
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  EXPECT_NE(pid, GetCurrentProcessId());

  ASSERT_TRUE(PostMessageW(w, WM_USER + 1, 11, -3));
  EXPECT_TRUE(noted("posted 11 -3"));
  EXPECT_EQ(SendMessageW(w, WM_USER + 2, 20, 0), 41);
  const char text[] = "launch me";
  COPYDATASTRUCT cds{9, sizeof text - 1, const_cast<char*>(text)};
  EXPECT_EQ(SendMessageW(w, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)), 7);
  EXPECT_TRUE(noted("copydata 9 launch me"));

  ASSERT_TRUE(PostMessageW(w, WM_CLOSE, 0, 0));
  EXPECT_TRUE(noted("quit"));
  EXPECT_TRUE(hs_test::waitFor([&] { return !IsWindow(w); }));
}

TEST_F(Processes, AKilledProgramsWindowIsGone) {
  HANDLE p = start("window Doomed Doomed");
  ASSERT_TRUE(noted("ready"));
  HWND w = FindWindowW(u"Doomed", u"Doomed");
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(TerminateProcess(p, 9));
  ASSERT_EQ(WaitForSingleObject(p, 5000), WAIT_OBJECT_0);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(FindWindowW(u"Doomed", u"Doomed"), nullptr);
  EXPECT_EQ(SendMessageW(w, WM_USER + 2, 1, 0), 0);
}

TEST_F(Processes, RegistryChangeReachesAWatcherInAnotherProcess) {
  ASSERT_NE(start("watch"), nullptr);
  ASSERT_TRUE(noted("ready"));
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\System\\State\\Phone' Status dword 0x10000"), 0);
  EXPECT_TRUE(noted("status 65536"));
  // Two changes, two notices, in order; an unchanged write is no change.
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 0x10200), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 0x10200), S_OK);
  ASSERT_EQ(RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\State\\Phone", u"Status", 0), S_OK);
  EXPECT_TRUE(noted("status 0"));
  EXPECT_EQ(hs_test::readFile(out), "ready\nstatus 65536\nstatus 66048\nstatus 0\n");
}

TEST_F(Processes, NamedMutexIsReportedAsExistingInTheSecond) {
  HANDLE m = CreateMutexW(nullptr, TRUE, u"_CE_VARN_AMBROKER_");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(GetLastError(), 0u);
  ASSERT_NE(start("mutex _CE_VARN_AMBROKER_"), nullptr);
  EXPECT_TRUE(noted("exists"));
  ReleaseMutex(m);
  CloseHandle(m);
}

TEST_F(Processes, SharedRegionPointerIsValidInBoth) {
  auto* p = static_cast<volatile uint32_t*>(HsSharedAlloc(sizeof(uint32_t)));
  ASSERT_NE(p, nullptr);
  *p = 123456;
  char addr[32];
  std::snprintf(addr, sizeof addr, "%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
  HANDLE proc = start(std::string("read ") + addr);
  ASSERT_NE(proc, nullptr);
  EXPECT_TRUE(noted("value 123456"));
  ASSERT_EQ(WaitForSingleObject(proc, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(*p, 0xfeedu);  // written by the other process
  HsSharedFree(const_cast<uint32_t*>(p));
}

TEST_F(Processes, ProgramStartsAtItsHandsetPathWithItsCommandLine) {
  HANDLE p = start("args VARN_NORMAL_ hspeer DEFAULT_ACTION two  spaces");
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(WaitForSingleObject(p, 5000), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_TRUE(GetExitCodeProcess(p, &code));
  EXPECT_EQ(code, 0u);
  std::string notes = hs_test::readFile(out);
  EXPECT_NE(notes.find("module \\VARN\\app\\hspeer\\hspeer.exe\n"), std::string::npos) << notes;
  EXPECT_NE(notes.find("cmdline args VARN_NORMAL_ hspeer DEFAULT_ACTION two  spaces " + out + "\n"),
            std::string::npos)
      << notes;
}

// What programs write to their debug output goes to the root's debug log, each text whole even
// when programs write at once; `handsetctl log` shows it, and `handsetctl log -f` goes on showing
// what is written after it started.
TEST_F(Processes, DebugOutputOfEveryProgramGoesToTheRootsDebugLog) {
  const std::string followed = root + "/follow.out";
  const pid_t follower = fork();
  ASSERT_GE(follower, 0);
  if (follower == 0) {
    const int fd = open(followed.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0 || dup2(fd, 1) < 0) _exit(127);
    execl(hs_test::handsetctl().c_str(), "handsetctl", "--root", root.c_str(), "log", "-f", static_cast<char*>(nullptr));
    _exit(127);
  }
  OutputDebugStringW(u"before die:한글\n");
  constexpr int kLines = 300;
  std::vector<HANDLE> peers;
  for (const char* tag : {"first", "second", "third"}) peers.push_back(start(std::string("trace ") + tag + " " + std::to_string(kLines)));
  for (HANDLE p : peers) {
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(WaitForSingleObject(p, 20000), WAIT_OBJECT_0);
  }
  std::string shown;
  ASSERT_EQ(hs_test::ctl("log", &shown), 0);
  EXPECT_EQ(shown, hs_test::readFile(root + "/" HS_DEBUG_LOG));
  // Every line whole, each program's in its order.
  std::istringstream lines(shown);
  std::map<std::string, int> next;
  size_t count = 0;
  for (std::string line; std::getline(lines, line); ++count) {
    if (line == "before die:한글") continue;
    std::istringstream fields(line);
    std::string tag, rest;
    int number = -1;
    fields >> tag >> number;
    ASSERT_TRUE(next.count(tag) || number == 0) << line;
    EXPECT_EQ(number, next[tag]) << line;
    EXPECT_FALSE(fields >> rest) << line;
    next[tag] = number + 1;
  }
  EXPECT_EQ(count, size_t{3 * kLines + 1});
  EXPECT_EQ(next, (std::map<std::string, int>{{"first", kLines}, {"second", kLines}, {"third", kLines}}));

  // The follower showed all of it, and what is written later.
  OutputDebugStringW(u"written later\n");
  EXPECT_TRUE(hs_test::waitForLine(followed, "written later", 10000));
  EXPECT_EQ(hs_test::readFile(followed), shown + "written later\n");
  kill(follower, SIGTERM);
  int status = 0;
  EXPECT_EQ(waitpid(follower, &status, 0), follower);
}

// A copy keeps its source's mode as it keeps its attributes: a copied program can be started, a program copied
// over a plain file makes it runnable, a read-only file stays read-only.
TEST_F(Processes, ACopiedProgramStartsAndEveryCopyKeepsItsSourcesMode) {
  auto mode = [&](const std::string& handsetPath) {
    std::string host;
    struct stat st {};
    return hs::hostPath(handsetPath, host) && stat(host.c_str(), &st) == 0 ? st.st_mode & 0777 : 0u;
  };
  const std::u16string peer = hs::utf8ToUtf16(kPeerPath);
  ASSERT_TRUE(CreateDirectoryW(u"\\My Storage\\Copies", nullptr));
  ASSERT_TRUE(CopyFileW(peer.c_str(), u"\\My Storage\\Copies\\copy.exe", TRUE));
  HANDLE p = programs.start(u"\\My Storage\\Copies\\copy.exe", hs::utf8ToUtf16("args copied " + out));
  ASSERT_NE(p, nullptr) << GetLastError();
  ASSERT_EQ(WaitForSingleObject(p, 10000), WAIT_OBJECT_0);
  EXPECT_NE(hs_test::readFile(out).find("module \\My Storage\\Copies\\copy.exe\n"), std::string::npos);

  HANDLE f = CreateFileW(u"\\My Storage\\Copies\\plain", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  CloseHandle(f);
  ASSERT_EQ(mode("\\My Storage\\Copies\\plain") & 0111, 0u);
  ASSERT_TRUE(CopyFileW(peer.c_str(), u"\\My Storage\\Copies\\plain", FALSE));
  EXPECT_EQ(mode("\\My Storage\\Copies\\plain"), mode(kPeerPath));

  ASSERT_TRUE(SetFileAttributesW(u"\\My Storage\\Copies\\plain", FILE_ATTRIBUTE_READONLY));
  ASSERT_TRUE(CopyFileW(u"\\My Storage\\Copies\\plain", u"\\My Storage\\Copies\\kept", TRUE));
  EXPECT_EQ(GetFileAttributesW(u"\\My Storage\\Copies\\kept"), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(mode("\\My Storage\\Copies\\kept"), mode("\\My Storage\\Copies\\plain"));
  // A folder is no file to copy: refused, nothing made.
  EXPECT_FALSE(CopyFileW(u"\\My Storage\\Copies", u"\\My Storage\\folder.copy", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  EXPECT_EQ(GetFileAttributesW(u"\\My Storage\\folder.copy"), INVALID_FILE_ATTRIBUTES);
}

TEST_F(Processes, LibraryLoadsByItsHandsetName) {
  ASSERT_TRUE(hs_test::install(HS_TESTLIB, "\\VARN\\lib\\hstest.dll"));
  HMODULE m = LoadLibraryW(u"/VARN/lib/HSTEST.dll");  // either separator, any case
  ASSERT_NE(m, nullptr);
  auto fn = reinterpret_cast<int (*)(int)>(GetProcAddressW(m, u"hs_test_answer"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(5), 16);
  EXPECT_EQ(GetProcAddressW(m, u"missing"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_TRUE(FreeLibrary(m));
}

// A bare library name is looked for in the program's folder, then in each folder of the loader's "SystemPath",
// then in "\\Windows"; the current folder is never searched, so a library dropped there is not picked up.
TEST_F(Processes, BareLibraryNameFollowsTheLoaderSearchOrder) {
  ASSERT_TRUE(hs_test::install(HS_TESTLIB, "\\Windows\\hsbare.dll"));
  HMODULE m = LoadLibraryW(u"HSBARE.dll");
  ASSERT_NE(m, nullptr);
  auto fn = reinterpret_cast<int (*)(int)>(GetProcAddressW(m, u"hs_test_answer"));
  ASSERT_NE(fn, nullptr);
  EXPECT_EQ(fn(5), 16);
  EXPECT_TRUE(FreeLibrary(m));

  // Only in the current folder: not found, in the handset's current folder nor in the process's own.
  ASSERT_TRUE(CreateDirectoryW(u"\\Work", nullptr));
  ASSERT_TRUE(hs_test::install(HS_TESTLIB, "\\Work\\hscwd.dll"));
  ASSERT_TRUE(SetCurrentDirectoryW(u"\\Work"));
  EXPECT_EQ(LoadLibraryW(u"hscwd.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  // A "SystemPath" folder comes before "\\Windows": a damaged file there is taken and refused.
  HKEY loader;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Loader", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &loader, nullptr),
            ERROR_SUCCESS);
  static const char16_t kPath[] = u"\\Work\\\0";  // one entry, then the empty one that ends the list
  ASSERT_EQ(RegSetValueExW(loader, u"SystemPath", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(kPath),
                           sizeof kPath),
            ERROR_SUCCESS);
  RegCloseKey(loader);
  m = LoadLibraryW(u"hscwd.dll");
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(FreeLibrary(m));
  HANDLE f = CreateFileW(u"\\Work\\hsbare.dll", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f, "not a library", 13, &n, nullptr));
  CloseHandle(f);
  EXPECT_EQ(LoadLibraryW(u"hsbare.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));
}

TEST_F(Processes, TwoHandsetsDoNotSeeEachOther) {
  ASSERT_NE(start("window Lonely Lonely"), nullptr);
  ASSERT_TRUE(noted("ready"));
  std::string other = root + "-other";
  std::string mine, theirs;
  ASSERT_EQ(hs_test::ctl("windows", &mine), 0);
  std::string cmd = "'" + hs_test::handsetctl() + "' --root '" + other + "' create >/dev/null && '" +
                    hs_test::handsetctl() + "' --root '" + other + "' windows";
  FILE* f = popen(cmd.c_str(), "r");
  ASSERT_NE(f, nullptr);
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) theirs.append(buf, n);
  EXPECT_EQ(pclose(f), 0);
  EXPECT_NE(mine.find("Lonely"), std::string::npos) << mine;
  EXPECT_EQ(theirs.find("Lonely"), std::string::npos) << theirs;
}

}  // namespace
