// End-to-end tests of the kernel: a platform program on a fresh handset runs
// its loop, receives its window's events, the handset's state changes and its
// timers, and ends through TKNL_Exit.
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "varn_kernel.h"
#include "varn_timer.h"
#include "windows.h"

namespace {

const char16_t kProbe[] = u"\\VARN\\app\\kprobe\\kprobe.exe";

class KernelProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    ASSERT_TRUE(hs_test::install(KPROBE_PATH, "\\VARN\\app\\kprobe\\kprobe.exe"));
    log_ = root_ + "/fs/VARN/app/kprobe/events.log";
  }
  void TearDown() override {
    if (!process_) return;
    DWORD code = 0;
    if (GetExitCodeProcess(process_, &code) && code == STILL_ACTIVE) TerminateProcess(process_, 1);
    CloseHandle(process_);
  }

  void start(const char16_t* mode) {
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(kProbe, mode, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
    process_ = pi.hProcess;
  }
  std::string log() const { return hs_test::readFile(log_); }
  bool sees(const std::string& line) const {
    return hs_test::waitFor([&] { return log().find(line + "\n") != std::string::npos; });
  }
  // Position of a line in the log, npos when missing.
  size_t at(const std::string& line) const { return log().find(line + "\n"); }
  DWORD waitForExit() {
    DWORD code = STILL_ACTIVE;
    hs_test::waitFor([&] { return GetExitCodeProcess(process_, &code) && code != STILL_ACTIVE; });
    return code;
  }

  std::string root_, log_;
  HANDLE process_ = nullptr;
};

TEST_F(KernelProgram, ReceivesItsWindowsEventsAndTheHandsetsStateChanges) {
  ASSERT_EQ(hs_test::ctl("profile set model X1i"), 0);
  start(u"events");
  ASSERT_TRUE(sees("ready 1")) << log();
  HWND window = FindWindowW(u"test", u"kprobe");
  ASSERT_NE(window, nullptr);

  // Native messages arrive translated; a key press also yields its character.
  PostMessageW(window, WM_KEYDOWN, 'A', 0);
  PostMessageW(window, WM_LBUTTONDOWN, 1, MAKELPARAM(10, 20));
  PostMessageW(window, WM_USER + 5, 7, 8);
  PostMessageW(window, 0x40001, 0, 0);
  EXPECT_TRUE(sees("ev 1025 65 0 main")) << log();
  EXPECT_TRUE(sees("ev 65551 97 0 main")) << log();
  EXPECT_TRUE(sees("ev 513 1310730 1 main")) << log();
  EXPECT_TRUE(sees("ev 393221 7 8 main")) << log();
  EXPECT_TRUE(sees("ev 654337 0 0 main")) << log();

  struct Change {
    const char* ctl;
    const char* event;
  } changes[] = {
      {"reg set 'HKLM\\System\\State\\Phone' Status dword 65536", "ev 16465 50 0 inner"},
      {"reg set 'HKLM\\System\\State\\Phone' Status dword 536870912", "ev 16465 64 0 inner"},
      {"reg set 'HKLM\\System\\State\\Phone' Status dword 0", "ev 16465 96 0 inner"},
      {"reg set 'HKLM\\System\\State\\Hardware' WiFi dword 16", "ev 2048 4 6 inner"},
      {"reg set 'HKLM\\System\\State\\Hardware' WiFi dword 0", "ev 2048 4 7 inner"},
      {"reg set 'HKLM\\System\\GDI\\Rotation' Angle dword 90", "ev 1031 0 0 inner"},
      {"reg set 'HKLM\\System\\GDI\\Rotation' Angle dword 0", "ev 1031 1 0 inner"},
  };
  for (const auto& c : changes) {
    ASSERT_EQ(hs_test::ctl(c.ctl), 0) << c.ctl;
    EXPECT_TRUE(sees(c.event)) << c.ctl << "\n" << log();
  }

  PostMessageW(window, WM_USER + 99, 0, 0);
  EXPECT_TRUE(sees("quit 257")) << log();
  EXPECT_EQ(waitForExit(), 0u);
}

TEST_F(KernelProgram, RunsTimersAndEndsAfterTheQueuedEvents) {
  start(u"timers");
  EXPECT_EQ(waitForExit(), 0u) << log();
  std::string text = log();
  EXPECT_NE(at("init 1"), std::string::npos) << text;
  EXPECT_NE(at("count zero 0"), std::string::npos) << text;
  EXPECT_NE(at("timers 1 1 1"), std::string::npos) << text;
  for (const char* line : {"counted 1 user 42", "counted 2 user 42", "counted 3 user 42", "endless 5",
                           "cancel endless 1", "cancel queued 1", "cancel finished 1", "cancel again -1"})
    EXPECT_NE(at(line), std::string::npos) << line << "\n" << text;
  EXPECT_EQ(at("counted 4 user 42"), std::string::npos) << text;
  EXPECT_EQ(at("endless 6"), std::string::npos) << text;
  EXPECT_EQ(at("victim ran"), std::string::npos) << text;
  // The events posted before TKNL_Exit come first, in order, then the quit.
  size_t exit = at("exit called"), a = at("ev 393217 1 0 none"), b = at("ev 393218 2 0 none"),
         c = at("ev 393219 3 0 none"), quit = at("quit 257");
  ASSERT_NE(exit, std::string::npos) << text;
  ASSERT_NE(quit, std::string::npos) << text;
  EXPECT_LT(exit, a);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  EXPECT_LT(c, quit);
  // Expiries still queued at the exit may arrive, but no callback runs any more.
  EXPECT_EQ(text.find("counted", exit), std::string::npos) << text;
  EXPECT_EQ(text.find("endless", exit), std::string::npos) << text;
}

TEST(KernelStartUp, WithoutTheManagerRefusesAndReportsMissingArguments) {
  hs_test::makeRoot();
  void* instance = GetModuleHandleW(nullptr);
  EXPECT_EQ(TKNL_coreInit(nullptr), -9);
  EXPECT_EQ(TKNL_coreInitEx(nullptr, "kprobe"), -9);
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(TKNL_coreInitEx(instance, nullptr), -9);
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out.rfind("[ERROR] [kernel_api.cpp:TKNL_coreInitEx:", 0), 0u) << out;
  EXPECT_NE(out.find("] can't find appname\n"), std::string::npos) << out;
  EXPECT_EQ(TKNL_coreInitEx(instance, "kprobe"), -1);
  EXPECT_EQ(TKNL_coreFinalize(), -1);
  // The timer window has gone with the exit: no timer is made, and no system
  // timer of the thread is left running behind the refusal (the thread's
  // timer ids are handed out in turn, so the next one would be taken).
  TKNL_Exit();
  UINT_PTR before = SetTimer(nullptr, 0, 1000, nullptr);
  ASSERT_NE(before, 0u);
  KillTimer(nullptr, before);
  EXPECT_EQ(TTM_SetTimer(10, -1, [](THandle, intptr_t) {}, 0), 0u);
  EXPECT_FALSE(KillTimer(nullptr, before + 1));
}

}  // namespace
