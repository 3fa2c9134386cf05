// Fixtures of the manager's end-to-end tests: a fresh handset root, programs started in it, and ambroker running.
#pragma once
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ambrolink.h"
#include "handset_testkit.h"
#include "raw_peer.h"
#include "windows.h"

namespace e2e {

constexpr int kSlowMs = 60000;  // bound for waits on many sanitized processes

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class HandsetRoot : public ::testing::Test {
 protected:
  void SetUp() override { root_ = hs_test::makeRoot(); }
  void TearDown() override {
    if (TAPPC_getFD() >= 0) TAPPC_Disconnect();
    for (auto& p : started_) {
      TerminateProcess(p.hProcess, 1);
      WaitForSingleObject(p.hProcess, 5000);
      CloseHandle(p.hProcess);
    }
  }

  PROCESS_INFORMATION start(const std::u16string& program, const std::u16string& args) {
    PROCESS_INFORMATION info{};
    EXPECT_TRUE(CreateProcessW(program.c_str(), args.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr,
                               &info));
    if (info.hProcess) started_.push_back(info);
    return info;
  }
  // Takes a process that something else started into the test's care.
  void adopt(DWORD pid) {
    PROCESS_INFORMATION info{};
    info.hProcess = OpenProcess(0, FALSE, pid);
    info.dwProcessId = pid;
    if (info.hProcess) started_.push_back(info);
  }

  // Installs the test client as the application `appId`.
  void installClient(const std::string& appId) {
    std::string path = "\\VARN\\app\\" + appId + "\\" + appId + ".exe";
    if (!exists(root_ + "/fs/VARN/app/" + appId)) {
      EXPECT_TRUE(hs_test::install(TEST_CLIENT_PATH, path));
    }
  }
  // A test client installed as the application `appId` and started with `args`.
  PROCESS_INFORMATION startClient(const std::string& appId, const std::string& args = "") {
    installClient(appId);
    std::string line = appId + (args.empty() ? "" : " " + args);
    return start(wide("\\VARN\\app\\" + appId + "\\" + appId + ".exe"), wide(line));
  }

  std::string clientLog(DWORD pid) { return hs_test::readFile(root_ + "/fs/tmp/client_" + std::to_string(pid) + ".log"); }
  bool clientLogHas(DWORD pid, const std::string& text) {
    return hs_test::waitFor([&] { return clientLog(pid).find(text) != std::string::npos; }, kSlowMs);
  }
  bool startedClient(DWORD pid) { return clientLogHas(pid, "start 1"); }

  // Ends a started process and forgets it.
  DWORD finish(PROCESS_INFORMATION& p, int ms = kSlowMs) {
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(p.hProcess, static_cast<DWORD>(ms)) == WAIT_OBJECT_0) GetExitCodeProcess(p.hProcess, &code);
    for (auto it = started_.begin(); it != started_.end(); ++it)
      if (it->hProcess == p.hProcess) {
        if (code == STILL_ACTIVE) TerminateProcess(p.hProcess, 1);
        CloseHandle(p.hProcess);
        started_.erase(it);
        break;
      }
    return code;
  }

  std::string root_;
  std::vector<PROCESS_INFORMATION> started_;
};

// With ambroker running.
class Ambroker : public HandsetRoot {
 protected:
  void SetUp() override {
    HandsetRoot::SetUp();
    manager_ = startManager();
  }
  PROCESS_INFORMATION startManager(const std::u16string& args = u"") {
    PROCESS_INFORMATION p = start(u"\\VARN\\system\\ambroker\\ambroker.exe", args);
    EXPECT_TRUE(managerUp());
    return p;
  }
  // The window is there and the server takes connections.
  bool managerUp() {
    return hs_test::waitFor(
        [&] {
          if (!FindWindowW(u"VARNAPPMGR", u"AppMgr")) return false;
          raw::Peer probe;
          return probe.connected();
        },
        kSlowMs);
  }
  // Closes the manager's window and waits for its orderly end; its exit code.
  DWORD stopManager() {
    HWND window = FindWindowW(u"VARNAPPMGR", u"AppMgr");
    EXPECT_NE(window, nullptr);
    if (window) PostMessageW(window, WM_CLOSE, 0, 0);
    return finish(manager_);
  }
  std::string socket() const { return root_ + "/fs/tmp/appmgr_server_sock"; }

  // A request with a one-int reply on the test's own request channel.
  static int askInt(int category, int code, const void* payload = nullptr, int length = 0) {
    void* data = nullptr;
    if (!TAPPC_tpacket_alloc(category, code, 0, 1, 0, length, &data)) return -1000;
    if (length) std::memcpy(data, payload, static_cast<size_t>(length));
    if (TAPPC_SendMessage() != 0) return -1000;
    int32_t v = -1000;
    return TAPPC_tpacket_readTypedExtraData(category, code, &v, sizeof v) == 4 ? v : -1000;
  }
  // A launch request (or any text) to the manager's window by copy data.
  static void sendCopyData(const std::u16string& text, bool withTerminator = true) {
    HWND window = FindWindowW(u"VARNAPPMGR", u"AppMgr");
    ASSERT_NE(window, nullptr);
    COPYDATASTRUCT data{};
    data.cbData = static_cast<DWORD>((text.size() + (withTerminator ? 1 : 0)) * sizeof(char16_t));
    data.lpData = const_cast<char16_t*>(text.c_str());
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }

  // A test program of `appId` started and running (its pid).
  DWORD running(const std::string& appId) {
    PROCESS_INFORMATION p = startClient(appId);
    EXPECT_TRUE(startedClient(p.dwProcessId));
    return p.dwProcessId;
  }
  // A "do ..." command to a running test program's window.
  void command(const std::string& appId, const std::string& text) {
    HWND window = nullptr;
    ASSERT_TRUE(hs_test::waitFor([&] { return (window = FindWindowW(wide(appId).c_str(), nullptr)) != nullptr; },
                                 kSlowMs));
    std::u16string w = wide(text);
    COPYDATASTRUCT data{0, static_cast<DWORD>((w.size() + 1) * sizeof(char16_t)), const_cast<char16_t*>(w.c_str())};
    SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
  }
  // Waits until `what` is in the program's log exactly `n` times.
  bool logCount(DWORD pid, const std::string& what, size_t n) {
    return hs_test::waitFor([&] { return occurrences(clientLog(pid), what) == n; }, kSlowMs);
  }
  static size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
  }

  PROCESS_INFORMATION manager_{};
};

}  // namespace e2e
