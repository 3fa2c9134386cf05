// The shell's services of the handset: memory from the profile, message boxes and shell requests noted for
// handsetctl, the message-box program's answers through its named events, the input method's modes and the
// shell library's export by ordinal.
#include <gtest/gtest.h>

#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "windows.h"

namespace {

std::string record(const char* name) { return hs_test::readFile(std::string(HsRoot()) + "/shell/" + name); }

TEST(ShellServices, MemoryStatusFromTheProfile) {
  hs_test::makeRoot();
  struct Case {
    const char* available;  // null: unset
    DWORD expected;
  } cases[] = {
      {nullptr, 64u << 20}, {"12345", 12345u}, {"-5", 64u << 20}, {"12abc", 64u << 20}, {"99999999999", 0xFFFFFFFFu},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(HsProfileSet("memory.available", c.available ? c.available : ""), 0);
    MEMORYSTATUS s{};
    GlobalMemoryStatus(&s);
    EXPECT_EQ(s.dwAvailPhys, c.expected) << (c.available ? c.available : "unset");
    EXPECT_GE(s.dwTotalPhys, s.dwAvailPhys);
    EXPECT_EQ(s.dwLength, sizeof s);
  }
}

TEST(ShellServices, StoreFreeSizeFromTheProfile) {
  hs_test::makeRoot();
  STORE_INFORMATION real{};
  ASSERT_TRUE(GetStoreInformation(&real));
  const struct {
    const char* free;  // "": unset
    DWORD expected;
  } cases[] = {{"", real.dwFreeSize}, {"102401", 102401u}, {"0", 0u}, {"-1", real.dwFreeSize},
               {"9x", real.dwFreeSize}, {"99999999999", 0xFFFFFFFFu}};
  for (const auto& c : cases) {
    ASSERT_EQ(HsProfileSet("store.free", c.free), 0);
    STORE_INFORMATION s{};
    ASSERT_TRUE(GetStoreInformation(&s));
    // The real free size may move a little between calls; a set size is exact.
    if (*c.free && c.expected != real.dwFreeSize) {
      EXPECT_EQ(s.dwFreeSize, c.expected) << c.free;
    } else {
      EXPECT_NEAR(double(s.dwFreeSize), double(c.expected), 64.0 * 1024 * 1024) << c.free;
    }
    EXPECT_EQ(s.dwStoreSize, real.dwStoreSize);
  }
}

TEST(ShellServices, MessageBoxesAndShellRequestsAreNoted) {
  hs_test::makeRoot();
  EXPECT_EQ(MessageBoxW(nullptr, u"본문", u"제목", MB_OK), IDOK);
  std::string out;
  ASSERT_EQ(hs_test::ctl("shell shown", &out), 0);
  EXPECT_EQ(out, "MessageBox 0 제목: 본문\n");

  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.lpFile = u"https://mrx.example/a";
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  EXPECT_TRUE(ShellExecuteExW(&info));
  EXPECT_EQ(info.hProcess, nullptr);  // a URL starts no program here

  info.lpFile = u"\\Windows\\calendar.exe";
  info.lpParameters = u"-today";
  ASSERT_TRUE(ShellExecuteExW(&info));
  ASSERT_NE(info.hProcess, nullptr);
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  CloseHandle(info.hProcess);

  info.lpFile = u"\\Windows\\no-such.exe";
  EXPECT_FALSE(ShellExecuteExW(&info));
  SHELLEXECUTEINFOW wrongSize = info;
  wrongSize.cbSize = 4;
  EXPECT_FALSE(ShellExecuteExW(&wrongSize));
  EXPECT_FALSE(ShellExecuteExW(nullptr));
  ASSERT_EQ(hs_test::ctl("shell opened", &out), 0);
  EXPECT_EQ(out,
            "https://mrx.example/a\n\\Windows\\calendar.exe -today\ncalendar started -today\n"
            "\\Windows\\no-such.exe -today\n");
  EXPECT_EQ(hs_test::ctl("shell answer Maybe"), 2);
}

// Which of the four events the message-box program signals for each answer the profile sets.
TEST(ShellServices, MessageBoxProgramAnswersThroughItsEvents) {
  hs_test::makeRoot();
  const char16_t* names[] = {u"VARNApp/Button1", u"VARNApp/Button2", u"VARNApp/Cancel", u"VARNApp/Timeout"};
  const char* answers[] = {"Button1", "Button2", "Cancel", "Timeout"};
  for (DWORD i = 0; i < 4; ++i) {
    ASSERT_EQ(hs_test::ctl(std::string("shell answer ") + answers[i]), 0);
    hs_test::Programs programs;
    HANDLE p = programs.start(u"\\Windows\\MsgBox.exe", u"1_VARNApp_제목_질문_0_확인_취소");
    ASSERT_NE(p, nullptr);
    HANDLE events[4];
    for (int e = 0; e < 4; ++e) events[e] = CreateEventW(nullptr, FALSE, FALSE, names[e]);
    EXPECT_EQ(WaitForMultipleObjects(4, events, FALSE, 10000), WAIT_OBJECT_0 + i) << answers[i];
    for (HANDLE e : events) CloseHandle(e);
    EXPECT_EQ(WaitForSingleObject(p, 10000), WAIT_OBJECT_0);
  }
  std::string question = "MsgBox 1_VARNApp_제목_질문_0_확인_취소\n";
  EXPECT_EQ(record("shown"), question + question + question + question);
}

LRESULT plainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefWindowProcW(hwnd, msg, w, l); }

TEST(ShellServices, InputMethodModesAndTheShellOrdinal) {
  hs_test::makeRoot();
  WNDCLASSW wc{};
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = u"ImeTest";
  RegisterClassW(&wc);
  HWND w = CreateWindowExW(0, u"ImeTest", u"ime", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  HIMC context = ImmGetContext(w);
  ASSERT_NE(context, nullptr);
  DWORD conversion = 9, sentence = 9;
  EXPECT_TRUE(ImmGetConversionStatus(context, &conversion, &sentence));
  EXPECT_EQ(conversion, 0u);
  EXPECT_TRUE(ImmSetConversionStatus(context, 0x19, 0x8));
  EXPECT_TRUE(ImmGetConversionStatus(context, &conversion, &sentence));
  EXPECT_EQ(conversion, 0x19u);
  EXPECT_EQ(sentence, 0x8u);
  EXPECT_TRUE(ImmReleaseContext(w, context));
  DestroyWindow(w);
  EXPECT_EQ(ImmGetContext(w), nullptr);
  EXPECT_FALSE(ImmSetConversionStatus(w, 1, 1));

  HMODULE shell = LoadLibraryW(u"aygshell.dll");
  ASSERT_NE(shell, nullptr);
  auto ordinal9 = reinterpret_cast<int (*)(void)>(GetProcAddress(shell, reinterpret_cast<LPCSTR>(9)));
  ASSERT_NE(ordinal9, nullptr);
  EXPECT_EQ(ordinal9(), 0);
  EXPECT_EQ(GetProcAddress(shell, reinterpret_cast<LPCSTR>(10)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  EXPECT_NE(GetProcAddress(shell, "SHFullScreen"), nullptr);
}

}  // namespace
