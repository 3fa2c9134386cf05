// State shared by the processes of a handset under misuse and failure: heap
// blocks given bad addresses, views outliving their mapping's handle, owners
// that end holding a mutex, objects held by many processes, a registry that
// cannot be saved.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "handset.h"
#include "handset_testkit.h"
#include "region.h"
#include "windows.h"

namespace {

class SharedState : public ::testing::Test {
 protected:
  void SetUp() override { root = hs_test::makeRoot(); }
  std::string root;
};

TEST_F(SharedState, HeapIgnoresAddressesThatAreNotBlocks) {
  auto* a = static_cast<char*>(HsSharedAlloc(256));
  auto* b = static_cast<char*>(HsSharedAlloc(64));
  ASSERT_TRUE(a && b);
  const size_t sizeA = HsSharedSize(a);
  ASSERT_GE(sizeA, 256u);
  // A block's header copied into another block's data looks like a block.
  std::memcpy(a + 48, b - 16, 16);
  auto* freed = static_cast<char*>(HsSharedAlloc(32));
  ASSERT_NE(freed, nullptr);
  HsSharedFree(freed);

  auto* base = reinterpret_cast<char*>(0x40000000u);
  struct Case {
    const char* what;
    void* p;
  } cases[] = {
      {"the region's first bytes", base + 8},
      {"a table of the region", &hs::region()->windows[1]},
      {"a header made up inside a block", a + 64},
      {"an address inside a block", a + 1},
      {"a block freed already", freed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HsSharedSize(c.p), 0u);
    HsSharedFree(c.p);
    EXPECT_EQ(HsSharedSize(a), sizeA);
  }
  // Nothing handed out afterwards lies inside a live block.
  std::vector<char*> more;
  for (int i = 0; i < 8; ++i) {
    auto* p = static_cast<char*>(HsSharedAlloc(16));
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p >= a && p < a + sizeA);
    EXPECT_FALSE(p >= b && p < b + 64);
    more.push_back(p);
  }
  for (char* p : more) HsSharedFree(p);
  HsSharedFree(a);
  HsSharedFree(b);
}

TEST_F(SharedState, AViewOutlivesItsMappingsHandle) {
  HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"ViewLife");
  ASSERT_NE(m, nullptr);
  auto* view = static_cast<char*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(CloseHandle(m));
  // The view still holds the mapping: its block is not given back or reused.
  EXPECT_GE(HsSharedSize(view), 4096u);
  HANDLE again = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"ViewLife");
  ASSERT_NE(again, nullptr);
  EXPECT_TRUE(CloseHandle(again));
  std::memset(view, 0x5a, 4096);
  EXPECT_TRUE(UnmapViewOfFile(view));
  // The last use ended: the mapping is gone.
  EXPECT_EQ(HsSharedSize(view), 0u);
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"ViewLife"), nullptr);
}

TEST_F(SharedState, AMutexWhoseOwningThreadEndedIsAbandoned) {
  struct Case {
    const char* what;
    const char16_t* name;
    bool initialOwner;  // taken by CreateMutexW rather than by a wait
  } cases[] = {{"unnamed, taken by a wait", nullptr, false}, {"named, created owned", u"EndedOwner", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    HANDLE m = CreateMutexW(nullptr, FALSE, c.name);
    ASSERT_NE(m, nullptr);
    std::thread([&] {
      if (c.initialOwner)
        CreateMutexW(nullptr, TRUE, c.name);  // its handle is left open on purpose
      else
        EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    }).join();
    EXPECT_EQ(WaitForSingleObject(m, 10000), WAIT_ABANDONED);
    // The waiter owns it now.
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_EQ(WaitForSingleObject(m, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ReleaseMutex(m));
    EXPECT_TRUE(CloseHandle(m));
  }
}

TEST_F(SharedState, AnObjectRefusesAProcessItCannotCount) {
  // Other processes open the same named event until the object has no room
  // to count one more; that one is refused rather than handed an object that
  // could end under it.
  HANDLE mine = CreateEventW(nullptr, TRUE, FALSE, u"Crowded");
  ASSERT_NE(mine, nullptr);
  int release[2];
  ASSERT_EQ(pipe(release), 0);
  std::vector<pid_t> children;
  int refused = -1;
  for (int i = 0; i < 40 && refused < 0; ++i) {
    int answer[2];
    ASSERT_EQ(pipe(answer), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(answer[0]);
      close(release[1]);
      char ok = CreateEventW(nullptr, TRUE, FALSE, u"Crowded") ? 'y' : 'n';
      if (write(answer[1], &ok, 1) != 1) _exit(1);
      char c;
      while (read(release[0], &c, 1) > 0) {
      }
      _exit(0);
    }
    close(answer[1]);
    children.push_back(pid);
    char ok = 0;
    ASSERT_EQ(read(answer[0], &ok, 1), 1);
    close(answer[0]);
    if (ok == 'n') refused = i;
  }
  close(release[1]);
  close(release[0]);
  for (pid_t p : children) waitpid(p, nullptr, 0);
  EXPECT_GT(refused, 0);
  // The holders ended: the object counts a newcomer again, and still works.
  HANDLE later = CreateEventW(nullptr, TRUE, FALSE, u"Crowded");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_TRUE(SetEvent(later));
  EXPECT_EQ(WaitForSingleObject(mine, 0), WAIT_OBJECT_0);
  CloseHandle(later);
  CloseHandle(mine);
}

TEST_F(SharedState, ExtremeCountsAndIndexesAreRefused) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = u"Extremes";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND w = CreateWindowExW(0, u"Extremes", u"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  for (int index : {INT_MAX, INT_MAX - 3, 64, -5}) {
    SCOPED_TRACE(index);
    EXPECT_EQ(SetWindowLongW(w, index, 7), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(GetWindowLongW(w, index), 0);
  }
  DestroyWindow(w);

  HANDLE sem = CreateSemaphoreW(nullptr, 1, 5, nullptr);
  ASSERT_NE(sem, nullptr);
  LONG previous = -1;
  EXPECT_FALSE(ReleaseSemaphore(sem, INT32_MAX, &previous));
  EXPECT_FALSE(ReleaseSemaphore(sem, 5, &previous));
  EXPECT_TRUE(ReleaseSemaphore(sem, 4, &previous));
  EXPECT_EQ(previous, 1);
  CloseHandle(sem);
}

TEST_F(SharedState, ARegistryWriteThatCannotBeSavedFails) {
  HKEY k;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Saved", 0, nullptr, 0, 0, nullptr, &k, nullptr),
            ERROR_SUCCESS);
  DWORD one = 1;
  ASSERT_EQ(RegSetValueExW(k, u"Old", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), 4), ERROR_SUCCESS);
  // The new registry file cannot be written while a folder takes its name.
  const std::string blocker = root + "/registry.new";
  ASSERT_EQ(mkdir(blocker.c_str(), 0700), 0);
  DWORD two = 2;
  struct Case {
    const char* what;
    std::function<LONG()> write;
  } cases[] = {
      {"set a value", [&] { return RegSetValueExW(k, u"New", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4); }},
      {"change a value", [&] { return RegSetValueExW(k, u"Old", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4); }},
      {"delete a value", [&] { return RegDeleteValueW(k, u"Old"); }},
      {"create a key",
       [&] {
         HKEY sub = nullptr;
         LONG rc = RegCreateKeyExW(k, u"Child", 0, nullptr, 0, 0, nullptr, &sub, nullptr);
         if (sub) RegCloseKey(sub);
         return rc;
       }},
      {"delete a key", [&] { return RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Saved"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(c.write(), ERROR_SUCCESS);
    // Nothing changed, in this process or on file.
    DWORD v = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(k, u"Old", nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size), ERROR_SUCCESS);
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(RegQueryValueExW(k, u"New", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    HKEY child;
    EXPECT_EQ(RegOpenKeyExW(k, u"Child", 0, 0, &child), ERROR_FILE_NOT_FOUND);
  }
  ASSERT_EQ(rmdir(blocker.c_str()), 0);
  EXPECT_EQ(RegSetValueExW(k, u"New", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&two), 4), ERROR_SUCCESS);
  std::string listed;
  EXPECT_EQ(hs_test::ctl("reg get 'HKLM\\Software\\Saved' New", &listed), 0);
  EXPECT_NE(listed.find('2'), std::string::npos);
  RegCloseKey(k);
}

}  // namespace
