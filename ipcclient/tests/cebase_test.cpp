// The run-time's calls on a handset root: local sockets (also under long roots), select, shared memory, files, processes.
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cebase.h"
#include "handset.h"
#include "handset_testkit.h"

namespace {

// The struct is zeroed and strncpy copies at most 125 bytes, so the last path byte stays zero and
// the path is always terminated.
xce_sockaddr_un address(const char* path) {
  xce_sockaddr_un a;
  std::memset(&a, 0, sizeof a);
  a.sun_family = XCE_AF_LOCAL;
  std::strncpy(a.sun_path, path, sizeof a.sun_path - 1);
  return a;
}

class LocalSockets : public ::testing::TestWithParam<int> {};

// A short root, and one whose socket path is far beyond the kernel's 108 bytes.
TEST_P(LocalSockets, StreamSocketLivesInTheRootAndCarriesData) {
  // The parameter adds 1 or 120 'r' characters to the root's name; with 120 the socket's host path
  // grows long.
  std::string name = "cebase_sock_" + std::string(static_cast<size_t>(GetParam()), 'r');
  std::string root = hs_test::makeRoot(name);
  // A handset path such as /tmp/appmgr_test_sock lives on the host under the root's fs folder.
  std::string hostPath = root + "/fs/tmp/appmgr_test_sock";
  xce_sockaddr_un a = address("/tmp/appmgr_test_sock");

  int server = xcesocket(XCE_AF_LOCAL, XCE_SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  // On failure the host path's length is printed, showing how long a path the bind had to handle.
  ASSERT_EQ(xcebind(server, &a, sizeof a), 0) << hostPath.size();
  ASSERT_EQ(xcelisten(server, 5), 0);
  struct stat st;
  EXPECT_EQ(stat(hostPath.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));

  int client = xcesocket(XCE_AF_LOCAL, XCE_SOCK_STREAM, 0);
  ASSERT_EQ(xceconnect(client, &a, sizeof a), 0);
  xce_sockaddr_un peer;
  // The length passed in is 16, less than the 128-byte address; afterwards only the family is
  // checked.
  int length = 16;
  int accepted = xceaccept(server, &peer, &length);
  ASSERT_GE(accepted, 0);
  EXPECT_EQ(peer.sun_family, XCE_AF_LOCAL);
  // Both ends are in this process, so the peer's process id is our own.
  EXPECT_EQ(xcegetpeerpid(accepted), getpid());

  xce_fd_set readSet;
  XCE_FD_ZERO(&readSet);
  XCE_FD_SET(accepted, &readSet);
  xce_timeval poll{0, 0};
  // With a zero timeout and nothing written, select returns 0 and leaves the set empty, fd_count
  // 0.
  EXPECT_EQ(xceselect(accepted + 1, &readSet, nullptr, nullptr, &poll), 0);
  EXPECT_EQ(readSet.fd_count, 0u);
  EXPECT_EQ(xcewrite(client, "hello", 5), 5);
  // The set was emptied by the last select, so both descriptors are added again.
  XCE_FD_SET(accepted, &readSet);
  XCE_FD_SET(client, &readSet);
  // nfds is 0 and the timeout null, yet the ready descriptor is still found; the result is the one
  // descriptor that is readable, since the client end has nothing to read.
  EXPECT_EQ(xceselect(0, &readSet, nullptr, nullptr, nullptr), 1);
  EXPECT_TRUE(__WSAFDIsSet(accepted, &readSet));
  EXPECT_FALSE(__WSAFDIsSet(client, &readSet));
  char buf[8] = {};
  EXPECT_EQ(xceread(accepted, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "hello");

  // A peer that went away is a write error, not a signal that ends the process.
  xceclose(accepted);
  int rc = 0;
  // Up to four writes, because a write soon after the peer closes can still succeed; a later one
  // must fail with an error rather than end the process.
  for (int i = 0; i < 4 && rc >= 0; ++i) rc = xcewrite(client, "x", 1);
  EXPECT_LT(rc, 0);
  xceclose(client);
  xceclose(server);
  EXPECT_EQ(xceunlink("/tmp/appmgr_test_sock"), 0);
  // Unlinking through the handset path removes the socket file on the host.
  EXPECT_NE(stat(hostPath.c_str(), &st), 0);
}

INSTANTIATE_TEST_SUITE_P(Roots, LocalSockets, ::testing::Values(1, 120));

TEST(Cebase, DatagramSocketBindsInTheRootAndConnectFailsWithoutServer) {
  hs_test::makeRoot();
  int d = xcesocket(XCE_AF_LOCAL, XCE_SOCK_DGRAM, 0);
  xce_sockaddr_un a = address("/tmp/appmgr_msgnet_1");
  EXPECT_EQ(xcebind(d, &a, sizeof a), 0);
  EXPECT_EQ(xceunlink("/tmp/appmgr_msgnet_1"), 0);
  xceclose(d);
  int s = xcesocket(XCE_AF_LOCAL, XCE_SOCK_STREAM, 0);
  xce_sockaddr_un none = address("/tmp/nobody_listens");
  EXPECT_EQ(xceconnect(s, &none, sizeof none), -1);
  xce_sockaddr_un unterminated;
  // memset also fills sun_family, so the family is set again; the 126 'a' bytes leave the path
  // with no terminator.
  std::memset(&unterminated, 'a', sizeof unterminated);
  unterminated.sun_family = XCE_AF_LOCAL;
  EXPECT_EQ(xceconnect(s, &unterminated, sizeof unterminated), -1);
  xceclose(s);
  // Family 2 is not XCE_AF_LOCAL, so the socket is refused.
  EXPECT_EQ(xcesocket(2, XCE_SOCK_STREAM, 0), -1);
}

TEST(Cebase, SharedMemoryIsAZeroedBlockOfTheSharedRegionAsAnInt) {
  hs_test::makeRoot();
  int block = allocsharedmemory(100);
  ASSERT_GT(block, 0);
  // The block is an int that is itself the address in the shared region.
  void* p = reinterpret_cast<void*>(static_cast<uintptr_t>(block));
  EXPECT_TRUE(HsIsShared(p));
  const char zero[100] = {};
  EXPECT_EQ(std::memcmp(p, zero, sizeof zero), 0);
  std::memset(p, 1, 100);
  freesharedmemory(block);
  freesharedmemory(12345);  // not a block: ignored
  // Sizes of 0 or below give -1.
  EXPECT_EQ(allocsharedmemory(0), -1);
  EXPECT_EQ(allocsharedmemory(-5), -1);
}

TEST(Cebase, TaggedBlockIsFreedOnceAndOnlyAsTheAllocationItWasToldOf) {
  hs_test::makeRoot();
  int block = allocsharedmemory(64);
  ASSERT_GT(block, 0);
  uint32_t tag = xcesharedtag(block);
  ASSERT_NE(tag, 0u);
  // Filling all 64 bytes leaves the tag untouched, since it lies past them.
  std::memset(reinterpret_cast<void*>(static_cast<uintptr_t>(block)), 0xff, 64);  // the caller's bytes leave the tag
  EXPECT_EQ(xcesharedtag(block), tag);
  // A wrong tag frees nothing, and the block stays allocated for the free below.
  EXPECT_EQ(xcefreesharedtagged(block, tag + 1), 0);
  freesharedmemory(block);
  // After a free the block has no tag, so a later free with the old tag returns 0.
  EXPECT_EQ(xcesharedtag(block), 0u);
  EXPECT_EQ(xcefreesharedtagged(block, tag), 0);  // freed already
  freesharedmemory(block);                         // twice: nothing
  // A later allocation at the same place is a different allocation.
  int again = allocsharedmemory(64);
  ASSERT_GT(again, 0);
  // The new block may sit at the same address, but its tag differs, so the old tag cannot free it.
  EXPECT_NE(xcesharedtag(again), tag);
  EXPECT_EQ(xcefreesharedtagged(again, tag), 0);
  EXPECT_EQ(xcefreesharedtagged(again, xcesharedtag(again)), 1);
  // A block the region handed out directly is still freed by the run-time.
  void* direct = HsSharedAlloc(32);
  ASSERT_NE(direct, nullptr);
  freesharedmemory(static_cast<int>(reinterpret_cast<uintptr_t>(direct)));
  EXPECT_EQ(HsSharedSize(direct), 0u);
}

TEST(Cebase, PollWatchesDescriptorsBeyondASetAndSendNeverWaits) {
  // 80 pairs is more than the 64 a descriptor set can hold.
  constexpr int kPairs = 80;
  std::vector<std::array<int, 2>> pairs(kPairs);
  for (auto& p : pairs) ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, p.data()), 0);
  std::vector<xce_pollfd> polls;
  for (auto& p : pairs) polls.push_back(xce_pollfd{p[0], XCE_POLLIN, 0});
  EXPECT_EQ(xcepoll(polls.data(), kPairs, 0), 0);
  // Writing to the last pair's other end makes only the last polled descriptor readable, so the
  // count is 1.
  ASSERT_EQ(xcesend(pairs.back()[1], "x", 1, 0), 1);
  EXPECT_EQ(xcepoll(polls.data(), kPairs, 1000), 1);
  EXPECT_EQ(polls.back().revents, XCE_POLLIN);
  EXPECT_EQ(xcepoll(nullptr, 3, 0), -1);

  // A peer that reads nothing: the socket fills, and the write says so at once.
  int full = pairs[0][1], n = 0;
  char chunk[4096] = {};
  // Sends go on until the socket's buffer is full, since the peer never reads; the failing send
  // then returns -1 at once with XCE_EAGAIN.
  while ((n = xcesend(full, chunk, sizeof chunk, XCE_MSG_DONTWAIT)) > 0) {
  }
  EXPECT_EQ(n, -1);
  EXPECT_EQ(xceerrno(), XCE_EAGAIN);
  // A peer that went: an error, not a signal.
  close(pairs[1][0]);
  pairs[1][0] = -1;
  EXPECT_EQ(xcesend(pairs[1][1], "x", 1, XCE_MSG_DONTWAIT), -1);
  for (auto& p : pairs)
    for (int fd : p)
      if (fd >= 0) close(fd);
}

TEST(Cebase, FilesAndFoldersUseHandsetPaths) {
  std::string root = hs_test::makeRoot();
  EXPECT_EQ(xceopendir("\\VARN\\nothing"), nullptr);
  EXPECT_EQ(xcemkdir("\\VARN\\shared", 0777), 0);
  // Backslashes, forward slashes and a trailing separator all name the same folder.
  XCEDIR* d = xceopendir("\\VARN/shared/");
  ASSERT_NE(d, nullptr);
  // A new empty folder yields no entries at all.
  EXPECT_EQ(xcereaddir(d), nullptr);
  xceclosedir(d);
  FILE* f = xcefopen("\\VARN\\shared\\a.txt", "a");
  ASSERT_NE(f, nullptr);
  xcefprintf(f, "%s-%d", "x", 5);
  xcefclose(f);
  xce_stat st{};
  ASSERT_EQ(xcestat("\\VARN\\shared\\a.txt", &st), 0);
  EXPECT_EQ(st.st_mode & XCE_S_IFMT, static_cast<uint32_t>(XCE_S_IFREG));
  // The file holds "x-5", three bytes.
  EXPECT_EQ(st.st_size, 3);
  ASSERT_EQ(xcestat("\\VARN\\shared", &st), 0);
  EXPECT_EQ(st.st_mode & XCE_S_IFMT, static_cast<uint32_t>(XCE_S_IFDIR));
  EXPECT_EQ(xcechmod("\\VARN\\shared\\a.txt", 0600), 0);
  // \VARN\shared\a.txt is stored on the host as root/fs/VARN/shared/a.txt.
  EXPECT_EQ(hs_test::readFile(root + "/fs/VARN/shared/a.txt"), "x-5");
  d = xceopendir("\\VARN\\shared");
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(xcereaddir(d), "a.txt");
  xceclosedir(d);
}

TEST(Cebase, ProcessNameHomeAndMutex) {
  hs_test::makeRoot();
  char name[64];
  ASSERT_EQ(xcegetprocessname(name, sizeof name), 0);
  // The name is the test program's own, without folder and extension; a 3-byte buffer cannot hold
  // it, so the next call gives -1.
  EXPECT_STREQ(name, "cebase_test");
  EXPECT_EQ(xcegetprocessname(name, 3), -1);
  EXPECT_EQ(xcegetpid(), getpid());

  unsetenv("VARN");
  // With the variable unset and no registry value, the home is "\VARN"; after the registry names
  // "\Storage Card" it becomes "\Storage Card\VARN".
  EXPECT_STREQ(xcegetenv("VARN"), "\\VARN");
  ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\VARN' PATH sz '\\Storage Card'"), 0);
  EXPECT_STREQ(xcegetenv("VARN"), "\\Storage Card\\VARN");
  EXPECT_EQ(xcegetenv("VARN_NOT_SET_ANYWHERE"), nullptr);

  HANDLE first = XCECreateMutexA(nullptr, FALSE, "cebase_test_mutex");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  HANDLE second = XCECreateMutexA(nullptr, FALSE, "cebase_test_mutex");
  // Creating a mutex of the same name again sets ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  XCECloseHandle(second);
  XCECloseHandle(first);

  xce_timeval tv{};
  EXPECT_EQ(xcegettimeofday(&tv, nullptr), 0);
  EXPECT_GT(tv.tv_sec, 1600000000);
}

TEST(Cebase, CreateProcessStartsAProgramAtItsHandsetPath) {
  hs_test::makeRoot();
  // The host program is copied to a handset path under the root, and is then started by that path.
  ASSERT_TRUE(hs_test::install("/bin/true", "\\VARN\\app\\truetest\\truetest.exe"));
  PROCESS_INFORMATION info{};
  char cmd[] = "";
  ASSERT_TRUE(XCECreateProcessA("\\VARN\\app\\truetest\\truetest.exe", cmd, nullptr, nullptr, FALSE, 0, nullptr,
                                nullptr, nullptr, &info));
  EXPECT_GT(info.dwProcessId, 0u);
  // Waits up to 10 seconds for the program to end; code starts at 1, so reading 0 shows the exit
  // code was filled in.
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(info.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(info.hProcess);
  // A path with no program behind it returns FALSE.
  EXPECT_FALSE(XCECreateProcessA("\\VARN\\app\\missing.exe", cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                 nullptr, &info));
}

}  // namespace
