// The handset's registry, files, code pages, shared region and its answers to bad input.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "internal.h"
#include "windows.h"

namespace {

// Fixture whose root is the host folder of the handset made for the test; file checks join it with
// "/fs" to look at the handset's files directly on the host.
class Core : public ::testing::Test {
 protected:
  // makeRoot runs before every test, so registry and file changes in one test are not seen by the
  // next.
  void SetUp() override { root = hs_test::makeRoot(); }
  std::string root;
};

// Opens the key, reads the value into a 4-byte DWORD and closes the key; rc holds the status of
// the first step that failed. A failed open returns 0, which is also a valid value, so callers
// must check rc.
DWORD readDword(HKEY root, const char16_t* key, const char16_t* name, LONG* rc) {
  HKEY k;
  // size is in and out: it starts at 4 bytes so the query never writes more than v holds.
  DWORD v = 0, size = 4, type = 0;
  *rc = RegOpenKeyExW(root, key, 0, 0, &k);
  if (*rc != ERROR_SUCCESS) return 0;
  *rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(&v), &size);
  // The key is closed whether or not the query succeeded.
  RegCloseKey(k);
  return v;
}

TEST_F(Core, RegistryKeysAndTypedValues) {
  HKEY k;
  DWORD disp = 0;
  // One call creates all three levels; REG_CREATED_NEW_KEY in disp shows the path did not exist
  // before in this root.
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test\\Deep", 0, nullptr, 0, 0, nullptr, &k, &disp),
            ERROR_SUCCESS);
  EXPECT_EQ(disp, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  // Mixed Hangul and ASCII checks that REG_SZ keeps UTF-16 as given. sizeof counts the terminator:
  // 7 characters plus NUL is 8 units, 16 bytes.
  const char16_t text[] = u"한글 text";
  DWORD num = 0x12345678;
  // The literal's own terminator adds the second NUL that ends a REG_MULTI_SZ: "one", NUL, "two",
  // NUL, NUL is 9 units, 18 bytes.
  const char16_t multi[] = u"one\0two\0";
  ASSERT_EQ(RegSetValueExW(k, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, u"Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&num), 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(k, u"List", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi),
            ERROR_SUCCESS);
  RegCloseKey(k);

  // Value names and key paths match without regard to case.
  LONG rc;
  EXPECT_EQ(readDword(HKEY_LOCAL_MACHINE, u"SOFTWARE\\test\\deep", u"COUNT", &rc), num);
  EXPECT_EQ(rc, ERROR_SUCCESS);

  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test\\Deep", 0, 0, &k), ERROR_SUCCESS);
  WCHAR buf[32];
  DWORD type = 0, size = sizeof buf;
  // The buffer holds 64 bytes; on success size is replaced by the bytes stored, 16 here.
  ASSERT_EQ(RegQueryValueExW(k, u"name", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(std::u16string(buf), std::u16string(text));
  // Too small a buffer: the size it needs, nothing written.
  size = 4;
  // Asking for the 18-byte list with 4 bytes of room gives ERROR_MORE_DATA and sets size to 18.
  EXPECT_EQ(RegQueryValueExW(k, u"List", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size), ERROR_MORE_DATA);
  EXPECT_EQ(size, sizeof multi);
  // Enumeration of values.
  std::vector<std::u16string> names;
  // len is in and out, so it is reset to the buffer's 64 characters on every pass; the loop stops
  // at the first status other than success.
  for (DWORD i = 0;; ++i) {
    WCHAR n[64];
    DWORD len = 64;
    if (RegEnumValueW(k, i, n, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.push_back(n);
  }
  // Values come back in the order they were set, not sorted by name.
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Name", u"Count", u"List"}));
  EXPECT_EQ(RegDeleteValueW(k, u"count"), ERROR_SUCCESS);
  // The delete matched "Count" under another case; a second delete finds nothing.
  EXPECT_EQ(RegDeleteValueW(k, u"count"), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);

  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test", 0, 0, &k), ERROR_SUCCESS);
  WCHAR sub[64];
  DWORD len = 64;
  // Software\Test holds only Deep, so index 0 is Deep and index 1 is past the end.
  ASSERT_EQ(RegEnumKeyExW(k, 0, sub, &len, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
  EXPECT_EQ(std::u16string(sub), u"Deep");
  // The first call replaced len with the name's length, so it is restored before the next call.
  len = 64;
  EXPECT_EQ(RegEnumKeyExW(k, 1, sub, &len, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
  RegCloseKey(k);
  // Deleting the parent while it still holds Deep succeeds and removes Deep with it, as the open
  // after it shows.
  EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, u"Software\\Test"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Test\\Deep", 0, 0, &k), ERROR_FILE_NOT_FOUND);
}

TEST_F(Core, BadInputGivesThePlatformsErrors) {
  HKEY k = nullptr;
  std::u16string longName(300, u'x');
  // A value no registry call has returned, used as a stale handle.
  HKEY bogus = reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x1234));
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"No\\Such\\Key", 0, 0, &k), ERROR_FILE_NOT_FOUND);
  // k starts null, and a failed open must not write to it.
  EXPECT_EQ(k, nullptr);
  EXPECT_EQ(RegOpenKeyExW(bogus, u"Software", 0, 0, &k), ERROR_INVALID_HANDLE);
  EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
  // A 300-character key name is refused as a parameter, not as a missing key.
  EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, longName.c_str(), 0, nullptr, 0, 0, nullptr, &k, nullptr),
            ERROR_INVALID_PARAMETER);
  DWORD v = 1;
  EXPECT_EQ(RegSetValueExW(bogus, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4), ERROR_INVALID_HANDLE);
  // Relies on this key being present in every new root.
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\VARN", 0, 0, &k), ERROR_SUCCESS);
  // Two bytes of data are too few for a REG_DWORD.
  EXPECT_EQ(RegSetValueExW(k, u"x", 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 2), ERROR_INVALID_PARAMETER);
  // With every out-pointer null, the value's absence is still reported.
  EXPECT_EQ(RegQueryValueExW(k, u"missing", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
  RegCloseKey(k);

  // The file calls report their reason through GetLastError, not through the returned handle.
  EXPECT_EQ(CreateFileW(u"\\VARN\\missing.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // A path of 401 characters is refused with ERROR_FILENAME_EXCED_RANGE before any lookup.
  std::u16string longPath = u"\\" + std::u16string(400, u'a');
  EXPECT_EQ(CreateFileW(longPath.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILENAME_EXCED_RANGE));

  // One unknown kernel handle, and the failure each kind of call gives for it: FALSE, WAIT_FAILED
  // or ERROR_INVALID_HANDLE.
  HANDLE bad = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0xdead0));
  EXPECT_FALSE(CloseHandle(bad));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
  EXPECT_FALSE(SetEvent(bad));
  DWORD n = 0;
  char b[4];
  EXPECT_FALSE(ReadFile(bad, b, 4, &n, nullptr));

  // A window handle no call has returned: posting fails and a send answers 0.
  HWND badWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x40001234));
  EXPECT_FALSE(IsWindow(badWindow));
  EXPECT_FALSE(PostMessageW(badWindow, WM_USER, 0, 0));
  EXPECT_EQ(SendMessageW(badWindow, WM_USER, 0, 0), 0);
  // The 300-character name is too long for a window class name and for a mutex name, and both
  // calls return null.
  EXPECT_EQ(FindWindowW(longName.c_str(), nullptr), nullptr);
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, longName.c_str()), nullptr);
  EXPECT_EQ(CreateWindowExW(0, u"NoSuchClass", u"", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));

  EXPECT_EQ(LoadLibraryW(u"\\VARN\\lib\\missing.dll"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
  PROCESS_INFORMATION pi{};
  EXPECT_FALSE(CreateProcessW(u"\\VARN\\app\\none\\none.exe", u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                              nullptr, &pi));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  WCHAR w[4];
  // An unknown code page number converts nothing.
  EXPECT_EQ(MultiByteToWideChar(12345, 0, "x", -1, w, 4), 0);
  // "abcdef" with its terminator needs 7 units and the buffer has 4, so the call returns 0 and
  // sets ERROR_INSUFFICIENT_BUFFER.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", -1, w, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(Core, FilesLiveInTheRootAndHonourSharing) {
  // The folder is made under one case and the file opened under another; both resolve to the same
  // host folder.
  ASSERT_TRUE(CreateDirectoryW(u"\\My Storage\\Data", nullptr));
  // Share mode 0: no other open of the file is allowed while this handle lives.
  HANDLE f = CreateFileW(u"\\my storage\\data\\A.txt", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  DWORD n = 0;
  ASSERT_TRUE(WriteFile(f, "hello", 5, &n, nullptr));
  // Opened without sharing: a second open fails until it is closed.
  EXPECT_EQ(CreateFileW(u"\\My Storage\\Data\\A.txt", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                        nullptr),
            INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  CloseHandle(f);
  // On the host the folder keeps the case it was created with and the file the case it was opened
  // with.
  EXPECT_EQ(hs_test::readFile(root + "/fs/My Storage/Data/A.txt"), "hello");
  // Copied onto itself under another case: refused, the file kept whole.
  EXPECT_FALSE(CopyFileW(u"\\My Storage\\Data\\A.txt", u"\\my storage\\DATA\\a.TXT", FALSE));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_EQ(hs_test::readFile(root + "/fs/My Storage/Data/A.txt"), "hello");
  EXPECT_EQ(GetFileAttributesW(u"\\My Storage\\Data"), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

  WIN32_FIND_DATAW fd;
  // Only A.txt is in the folder, so FindNextFileW has nothing further to return.
  HANDLE find = FindFirstFileW(u"\\My Storage\\Data\\*.*", &fd);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::u16string(fd.cFileName), u"A.txt");
  EXPECT_EQ(fd.nFileSizeLow, 5u);
  EXPECT_FALSE(FindNextFileW(find, &fd));
  EXPECT_TRUE(FindClose(find));
  // A folder that still holds a file cannot be removed; after the delete it can.
  EXPECT_FALSE(RemoveDirectoryW(u"\\My Storage\\Data"));
  EXPECT_TRUE(DeleteFileW(u"\\My Storage\\Data\\A.txt"));
  EXPECT_TRUE(RemoveDirectoryW(u"\\My Storage\\Data"));

  // ".." never leads out of the handset's file system.
  char host[4096];
  // HsHostPath returns 0 on success; each ".." stops at the handset's root, so two of them from
  // the root still land under root + "/fs".
  ASSERT_EQ(HsHostPath("\\..\\..\\etc\\passwd", host, sizeof host), 0);
  EXPECT_EQ(std::string(host), root + "/fs/etc/passwd");
}

// Names match without regard to case. Another process's creates, renames and deletes (made here on the host folder
// directly) are seen by the very next open; and a run of new files in one folder does not list the folder for each.
TEST_F(Core, CaseBlindNamesFollowOtherProcessesAndNewFilesDoNotListTheFolderEachTime) {
  ASSERT_TRUE(CreateDirectoryW(u"\\My Storage\\Mixed", nullptr));
  const std::string host = root + "/fs/My Storage/Mixed/";
  // What another process writes straight into the folder.
  auto writeHost = [](const std::string& path, const std::string& text) { std::ofstream(path) << text; };
  auto contentOf = [](const char* path) {
    FILE* f = HsFopen(path, "rb");
    if (!f) return std::string("<none>");
    char buffer[64] = {};
    size_t n = std::fread(buffer, 1, sizeof buffer - 1, f);
    std::fclose(f);
    return std::string(buffer, n);
  };
  // A change made on the host, the handset path then opened, and what that open must read.
  struct Step {
    const char* name;
    std::function<void()> change;
    const char* open;
    const char* content;
  };
  // The steps share the host folder and run in order: each relies on the files the earlier steps
  // left.
  const Step steps[] = {
      {"nothing there yet", [] {}, "\\My Storage\\Mixed\\notes.txt", "<none>"},
      {"another process makes it", [&] { writeHost(host + "Notes.TXT", "first"); },
       "\\My Storage\\Mixed\\notes.txt", "first"},
      {"and renames it", [&] { std::filesystem::rename(host + "Notes.TXT", host + "Memo.txt"); },
       "\\My Storage\\Mixed\\NOTES.txt", "<none>"},
      {"the new name, other case", [] {}, "\\my storage\\mixed\\MEMO.TXT", "first"},
      {"a second case of the name, after it", [&] { writeHost(host + "mEMO.txt", "second"); },
       "\\My Storage\\Mixed\\memo.TXT", "<either>"},
      {"the first deleted", [&] { std::filesystem::remove(host + "Memo.txt"); }, "\\My Storage\\Mixed\\memo.TXT",
       "second"},
      {"all deleted", [&] { std::filesystem::remove(host + "mEMO.txt"); }, "\\My Storage\\Mixed\\memo.TXT",
       "<none>"},
  };
  for (const Step& step : steps) {
    // The host change is made before the open, so a stale name cache in the handset would show up
    // as wrong content.
    step.change();
    std::string got = contentOf(step.open);
    // Memo.txt and mEMO.txt both exist at that step, and the test accepts either one for a
    // case-blind name.
    if (std::string(step.content) == "<either>")
      EXPECT_TRUE(got == "first" || got == "second") << step.name << ": " << got;
    else
      EXPECT_EQ(got, step.content) << step.name;
  }

  // 2,000 new files, each name looked up before it is made.
  ASSERT_TRUE(CreateDirectoryW(u"\\My Storage\\Many", nullptr));
  // hs::folderListings counts how often the handset lists a folder; 2,000 creates must cost fewer
  // than 200 listings, under one for every ten files.
  size_t before = hs::folderListings();
  for (int i = 0; i < 2000; ++i) {
    std::string name = "\\My Storage\\Many\\F" + std::to_string(i) + ".txt";
    // "wb" looks the name up and creates the file, which adds it to the folder without listing it
    // again.
    FILE* f = HsFopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr) << i;
    std::fclose(f);
  }
  EXPECT_LT(hs::folderListings() - before, 200u);
  // Still found under another case, and another process's file among them too.
  EXPECT_EQ(contentOf("\\My Storage\\Many\\f1999.TXT"), "");
  // Written on the host after the run of creates, so a folder the handset already knows must still
  // show files made outside it.
  writeHost(root + "/fs/My Storage/Many/Late.bin", "late");
  EXPECT_EQ(contentOf("\\My Storage\\Many\\LATE.BIN"), "late");
}

TEST_F(Core, CodePage949RoundTrips) {
  // "한글" in code page 949 and in UTF-16.
  const char cp949[] = "\xc7\xd1\xb1\xdb abc";
  const char16_t utf16[] = u"한글 abc";
  WCHAR w[32];
  // A length of -1 includes the terminator: 2 syllables, a space, "abc" and NUL make 7 units.
  // CP_ACP reads the 949 bytes because the handset's ANSI code page is 949.
  int n = MultiByteToWideChar(CP_ACP, 0, cp949, -1, w, 32);
  ASSERT_EQ(n, 7);
  EXPECT_EQ(std::u16string(w), std::u16string(utf16));
  char back[32];
  // Two bytes for each syllable, 4, plus " abc", 4, plus NUL gives 9 bytes.
  ASSERT_EQ(WideCharToMultiByte(949, 0, w, -1, back, sizeof back, nullptr, nullptr), 9);
  EXPECT_STREQ(back, cp949);
  // UTF-8 takes 3 bytes for each syllable: 6, plus 4, plus NUL gives 11.
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, w, -1, back, sizeof back, nullptr, nullptr), 11);
  EXPECT_STREQ(back, "한글 abc");
  // Invalid input: refused when asked to be strict.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xff\xfe", 2, w, 32), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));
  EXPECT_EQ(GetACP(), 949u);
}

TEST_F(Core, SharedRegionBlocksAndNamedMappings) {
  // A 5000-byte block covers more than one 4096-byte page.
  void* a = HsSharedAlloc(100);
  void* b = HsSharedAlloc(5000);
  ASSERT_TRUE(a && b);
  EXPECT_LT(reinterpret_cast<uintptr_t>(b), 0x80000000u);
  EXPECT_TRUE(HsIsShared(a));
  HsSharedFree(a);
  HsSharedFree(a);  // a second free is ignored
  HsSharedFree(b);

  // INVALID_HANDLE_VALUE as the file gives a named mapping that is backed by no file.
  HANDLE m = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"12345");
  ASSERT_NE(m, nullptr);
  // A create that makes the object leaves last error at 0; a second create with the same name
  // returns the same object and sets ERROR_ALREADY_EXISTS.
  EXPECT_EQ(GetLastError(), 0u);
  HANDLE again = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, u"12345");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  auto* v1 = static_cast<int*>(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 4096));
  // A size of 0 maps the whole mapping, and both handles' views of the one object come back at the
  // same address.
  auto* v2 = static_cast<int*>(MapViewOfFile(again, FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1, v2);
  // A view larger than the 4096-byte mapping is refused.
  EXPECT_EQ(MapViewOfFile(m, FILE_MAP_ALL_ACCESS, 0, 0, 8192), nullptr);
  EXPECT_TRUE(UnmapViewOfFile(v1));
  EXPECT_TRUE(UnmapViewOfFile(v2));
  // Two maps need two unmaps; a third unmap of the same address fails.
  EXPECT_FALSE(UnmapViewOfFile(v2));
  CloseHandle(m);
  CloseHandle(again);
  // Once both handles are closed the name no longer opens anything.
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, u"12345"), nullptr);
}

TEST_F(Core, EventsMutexesAndWaits) {
  HANDLE autoEv = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE manual = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE both[2] = {autoEv, manual};
  // With a 0 ms timeout and neither event set the wait returns at once.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_TIMEOUT);
  SetEvent(manual);
  SetEvent(autoEv);
  // The lowest signalled index first; an auto-reset event is taken by the wait.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  // The manual-reset event stays set, so it is returned again until ResetEvent.
  EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE, 0), WAIT_OBJECT_0 + 1);
  ResetEvent(manual);
  EXPECT_EQ(WaitForSingleObject(manual, 20), WAIT_TIMEOUT);

  // A thread sets the event; its handle is signalled when it ends.
  struct Ctx {
    HANDLE ev;
  } ctx{autoEv};
  HANDLE t = CreateThread(
      nullptr, 0,
      [](LPVOID p) -> DWORD {
        // The pause lets the main thread usually be inside its wait when the event is set.
        Sleep(20);
        SetEvent(static_cast<Ctx*>(p)->ev);
        return 42;
      },
      &ctx, 0, nullptr);
  ASSERT_NE(t, nullptr);
  // The earlier wait-any already took the auto-reset event, so only the thread's SetEvent can
  // satisfy this wait.
  EXPECT_EQ(WaitForSingleObject(autoEv, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(t, 5000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeThread(t, &code));
  EXPECT_EQ(code, 42u);

  // Created owned, so the owner's count is 1.
  HANDLE mx = CreateMutexW(nullptr, TRUE, u"TestMutex");
  ASSERT_NE(mx, nullptr);
  HANDLE mx2 = CreateMutexW(nullptr, FALSE, u"TestMutex");
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  // The owner waiting on a second handle of the same mutex raises the count to 2: two releases
  // succeed and a third fails.
  EXPECT_EQ(WaitForSingleObject(mx2, 0), WAIT_OBJECT_0);  // recursive for its owner
  EXPECT_TRUE(ReleaseMutex(mx));
  EXPECT_TRUE(ReleaseMutex(mx));
  EXPECT_FALSE(ReleaseMutex(mx));
  // An event may not take a mutex's name.
  EXPECT_EQ(CreateEventW(nullptr, FALSE, FALSE, u"TestMutex"), nullptr);
  // mx2 is a handle of its own and needs its own close.
  for (HANDLE h : {autoEv, manual, t, mx, mx2}) EXPECT_TRUE(CloseHandle(h));
}

// Closing a handle another thread waits on ends the handle, not the wait: the
// object lives on until the wait returns, ended by a signal through another
// handle of the object (or the waited thread's end) or by its time running out.
TEST_F(Core, AHandleClosedDuringAWaitLeavesTheWaitOnTheObject) {
  // threads picks threads as the waited objects instead of events; signal says whether the test
  // ends the wait or lets it time out.
  struct Case {
    const char* what;
    DWORD count;
    BOOL waitAll;
    bool threads, signal;
    DWORD expected;
  };
  const Case cases[] = {
      {"an event signalled through another handle", 1, FALSE, false, true, WAIT_OBJECT_0},
      {"an event whose wait times out", 1, FALSE, false, false, WAIT_TIMEOUT},
      {"the second of two events", 2, FALSE, false, true, WAIT_OBJECT_0 + 1},
      {"both of two events", 2, TRUE, false, true, WAIT_OBJECT_0},
      {"both of two events, timing out", 2, TRUE, false, false, WAIT_TIMEOUT},
      {"two threads that end", 2, TRUE, true, true, WAIT_OBJECT_0},
  };
  // Shared with the waiter thread: it writes result and error, and the test reads them only after
  // the thread's handle is signalled.
  struct Wait {
    HANDLE handles[2];
    DWORD count;
    BOOL all;
    DWORD ms, result, error;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool waitedThrough = false;
    // Up to 5 rounds: a round counts only if the waiter was already inside its wait when the
    // handles were closed.
    for (int round = 0; round < 5 && !waitedThrough; ++round) {
      // Manual-reset gate: the thread objects wait on it, and setting it ends them.
      HANDLE go = CreateEventW(nullptr, TRUE, FALSE, nullptr);
      HANDLE objects[2] = {}, others[2] = {};
      for (DWORD i = 0; i < c.count; ++i) {
        if (c.threads) {
          // Each thread's exit code is its own wait's result, and it ends once go is set.
          objects[i] = CreateThread(
              nullptr, 0, [](LPVOID g) -> DWORD { return WaitForSingleObject(g, 20000); }, go, 0, nullptr);
        } else {
          // Named, so the second create opens the same event: others[i] can still signal it after
          // objects[i] is closed.
          const char16_t* name = i ? u"WaitClose1" : u"WaitClose0";
          objects[i] = CreateEventW(nullptr, FALSE, FALSE, name);
          others[i] = CreateEventW(nullptr, FALSE, FALSE, name);  // the same event
          ASSERT_NE(others[i], nullptr);
        }
        ASSERT_NE(objects[i], nullptr);
      }
      // With a signal coming the timeout is long enough that only the signal ends the wait;
      // without one, 400 ms makes WAIT_TIMEOUT the expected end.
      Wait w{{objects[0], objects[1]}, c.count, c.waitAll, c.signal ? 20000u : 400u, 0, 0};
      HANDLE t = CreateThread(
          nullptr, 0,
          [](LPVOID p) -> DWORD {
            auto* w = static_cast<Wait*>(p);
            w->result = WaitForMultipleObjects(w->count, w->handles, w->all, w->ms);
            w->error = GetLastError();
            return 0;
          },
          &w, 0, nullptr);
      ASSERT_NE(t, nullptr);
      // A head start for the waiter; a round where the close came first is tried again with a longer one.
      Sleep(20u << round);
      for (DWORD i = 0; i < c.count; ++i) EXPECT_TRUE(CloseHandle(objects[i]));
      if (c.signal) {
        EXPECT_TRUE(SetEvent(go));
        // Wait-all needs every event set; wait-any sets only the last, so two events give
        // WAIT_OBJECT_0 + 1. In thread cases others[0] is null and the loop does nothing: the gate
        // ends the threads.
        for (DWORD i = c.waitAll ? 0 : c.count - 1; i < c.count && others[i]; ++i) EXPECT_TRUE(SetEvent(others[i]));
      }
      // 25 s is above every wait in the round, so a hung waiter fails the test rather than the
      // run.
      ASSERT_EQ(WaitForSingleObject(t, 25000), WAIT_OBJECT_0);
      // WAIT_FAILED means the close came before the wait began; only ERROR_INVALID_HANDLE is
      // accepted then, and the round is retried.
      if (w.result == WAIT_FAILED) {
        EXPECT_EQ(w.error, static_cast<DWORD>(ERROR_INVALID_HANDLE));
      } else {
        EXPECT_EQ(w.result, c.expected);
        waitedThrough = true;
      }
      // Set again so that thread objects end even in rounds that never signalled, before their
      // handles are closed.
      SetEvent(go);
      EXPECT_TRUE(CloseHandle(t));
      // others entries are null in thread cases, which is why null counts as passing.
      for (HANDLE h : others) EXPECT_TRUE(!h || CloseHandle(h));
      EXPECT_TRUE(CloseHandle(go));
    }
    EXPECT_TRUE(waitedThrough);
  }
}

TEST_F(Core, ProfileAndSystemParameters) {
  WCHAR oem[64];
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof oem, oem, 0));
  // The default OEM name comes from the profile before any change.
  EXPECT_EQ(std::u16string(oem), u"SCH-M710");
  // ctl returns 0 on success; the new profile values are seen by the very next calls.
  ASSERT_EQ(hs_test::ctl("profile set model X1i"), 0);
  ASSERT_EQ(hs_test::ctl("profile set screen.width 240"), 0);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETOEMINFO, sizeof oem, oem, 0));
  EXPECT_EQ(std::u16string(oem), u"X1i");
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 240);
  // 4 bytes are too few for the name, and the call fails.
  EXPECT_FALSE(SystemParametersInfoW(SPI_GETOEMINFO, 4, oem, 0));
  // The platform name is empty until the profile names one.
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMNAME, sizeof oem, oem, 0));
  EXPECT_EQ(std::u16string(oem), u"");
  ASSERT_EQ(hs_test::ctl("profile set platform.name KU9500"), 0);
  ASSERT_TRUE(SystemParametersInfoW(SPI_GETPLATFORMNAME, sizeof oem, oem, 0));
  EXPECT_EQ(std::u16string(oem), u"KU9500");
}

// A root's programs and libraries are links to the image's files. Every way the handset writes, locks or
// changes a file gives the root a copy of its own first: the image and every other root keep theirs.
TEST(RootImage, WritesThroughTheHandsetNeverReachTheImageOrAnotherRoot) {
  // mkdtemp replaces the X's and makes the folder.
  char made[] = "/tmp/varn-image-XXXXXX";
  ASSERT_NE(mkdtemp(made), nullptr);
  const std::string image = made;
  struct Case {
    const char* file;  // under \Windows
    std::function<bool()> write;
    const char* after;  // what the root's file holds then
  };
  // A fixed time for SetFileTime; the check is that the image's modification time does not move.
  const FILETIME stamp{0x12345678u, 0x01d00000u};
  // Each case writes one file under \Windows in another way; after is the root's content once that
  // write is done.
  const std::vector<Case> cases = {
      {"open.dll",
       [] {
         HANDLE f = CreateFileW(u"\\Windows\\open.dll", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0,
                                nullptr);
         DWORD n = 0;
         // Writing at offset 0 overwrites the first 5 bytes: "image open.dll" becomes "ROOTS
         // open.dll".
         bool ok = f != INVALID_HANDLE_VALUE && WriteFile(f, "ROOTS", 5, &n, nullptr) && n == 5;
         return CloseHandle(f) && ok;
       },
       "ROOTS open.dll"},
      {"truncate.exe",
       [] {
         // TRUNCATE_EXISTING empties the root's file, so the expected content is "".
         return CloseHandle(
             CreateFileW(u"\\Windows\\truncate.exe", GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, 0, nullptr));
       },
       ""},
      {"always.dll",
       [] {
         return CloseHandle(
             CreateFileW(u"\\Windows\\always.dll", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
       },
       ""},
      // Held without sharing: the lock is on the root's file, not on the image's.
      {"locked.dll",
       [] {
         // The handle is left open so that the lock is still held when the image's file is
         // flock-tested below.
         HANDLE f = CreateFileW(u"\\Windows\\locked.dll", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         return f != INVALID_HANDLE_VALUE;
       },
       "image locked.dll"},
      {"stamped.dll",
       [&stamp] {
         HANDLE f = CreateFileW(u"\\Windows\\stamped.dll", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
         bool ok = f != INVALID_HANDLE_VALUE && SetFileTime(f, &stamp, nullptr, &stamp);
         return CloseHandle(f) && ok;
       },
       "image stamped.dll"},
      {"update.dll",
       [] {
         // "r+b" writes from the start: "image update.dll" becomes "ROOTS update.dll".
         FILE* f = HsFopen("\\Windows\\update.dll", "r+b");
         return f && std::fputs("ROOTS", f) >= 0 && std::fclose(f) == 0;
       },
       "ROOTS update.dll"},
      {"append.exe",
       [] {
         // Append adds after the image's content: "image append.exe" + "+".
         FILE* f = HsFopen("\\Windows\\append.exe", "ab");
         return f && std::fputs("+", f) >= 0 && std::fclose(f) == 0;
       },
       "image append.exe+"},
      {"copied.dll", [] { return CopyFileW(u"\\data.txt", u"\\Windows\\copied.dll", FALSE) != FALSE; }, "data"},
      {"readonly.dll",
       [] { return SetFileAttributesW(u"\\Windows\\readonly.dll", FILE_ATTRIBUTE_READONLY) != FALSE; },
       "image readonly.dll"},
      {"installed.dll",
       [&image] { return hs_test::install(image + "/data.txt", "\\Windows\\installed.dll"); },
       "data"},
  };
  // The image must exist and be named in VARN_IMAGE_DIR before the roots are made; the inode
  // checks below show the roots were built from it.
  std::filesystem::create_directories(image + "/Windows");
  std::ofstream(image + "/data.txt") << "data";
  for (const Case& c : cases) std::ofstream(image + "/Windows/" + c.file) << "image " << c.file;
  setenv("VARN_IMAGE_DIR", image.c_str(), 1);
  // Made first and never written, it shows that a write in one root does not reach another root
  // linked to the same image.
  const std::string other = hs_test::makeRoot("RootImage.other");
  const std::string root = hs_test::makeRoot("RootImage.own");
  // A path that fails stat gives a zeroed struct.
  auto statOf = [](const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st;
  };
  // Linked, the programs and libraries; the rest copied.
  EXPECT_EQ(statOf(root + "/fs/Windows/open.dll").st_ino, statOf(image + "/Windows/open.dll").st_ino);
  EXPECT_NE(statOf(root + "/fs/data.txt").st_ino, statOf(image + "/data.txt").st_ino);

  for (const Case& c : cases) {
    const std::string name = std::string("/Windows/") + c.file, original = std::string("image ") + c.file;
    // Taken before the write, to compare the image's mode and modification time after it.
    const struct stat before = statOf(image + name);
    ASSERT_TRUE(c.write()) << c.file;
    EXPECT_EQ(hs_test::readFile(root + "/fs" + name), c.after) << c.file;
    EXPECT_EQ(hs_test::readFile(image + name), original) << c.file;
    EXPECT_EQ(hs_test::readFile(other + "/fs" + name), original) << c.file;
    const struct stat after = statOf(image + name);
    EXPECT_EQ(after.st_mode, before.st_mode) << c.file;
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec) << c.file;
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec) << c.file;
    // A non-blocking exclusive flock succeeds only if no lock is held on the image's file, so the
    // locked.dll case shows its lock went to the root's copy.
    int fd = open((image + name).c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << c.file << " locked in the image";
    close(fd);
  }
  // The root's copies keep what the image gave them: a program stays runnable, and nothing else is left behind.
  EXPECT_EQ(statOf(root + "/fs/Windows/open.dll").st_mode, statOf(image + "/Windows/open.dll").st_mode);
  size_t names = 0;
  // One regular file for each case means no extra file was left in \Windows beside the copies.
  for (const auto& e : std::filesystem::directory_iterator(root + "/fs/Windows")) names += e.is_regular_file();
  EXPECT_EQ(names, cases.size());
  std::filesystem::remove_all(image);
}

// Bias is the zone's standard bias in every season; daylight time is DaylightBias on top of it.
TEST(TimeZone, BiasIsTheStandardOneAndDaylightTimeTheShift) {
  struct Case {
    const char* tz;
    LONG bias, daylightBias;
    DWORD id;  // 0: either, by the season
  } cases[] = {
      {"KST-9", -540, 0, TIME_ZONE_ID_STANDARD},
      {"KST-9KDT,0/0,J365/25", -540, -60, TIME_ZONE_ID_DAYLIGHT},  // daylight time all year
      {"EST5EDT,M3.2.0,M11.1.0", 300, -60, 0},
      {"NST3:30NDT,M3.2.0,M11.1.0", 210, -60, 0},
  };
  for (const Case& c : cases) {
    // GetTimeZoneInformation is expected to read TZ on every call, so each case sees its own zone.
    setenv("TZ", c.tz, 1);
    TIME_ZONE_INFORMATION tz;
    DWORD id = GetTimeZoneInformation(&tz);
    EXPECT_EQ(tz.Bias, c.bias) << c.tz;
    EXPECT_EQ(tz.StandardBias, 0) << c.tz;
    EXPECT_EQ(tz.DaylightBias, c.daylightBias) << c.tz;
    // A case with id 0 accepts either answer, since the season depends on the day the test runs.
    if (c.id) {
      EXPECT_EQ(id, c.id) << c.tz;
    }
  }
}

}  // namespace
