// The fixture of the in-process server tests: a fresh handset, the server core in this process, raw peers.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "handset_testkit.h"
#include "raw_peer.h"
#include "server_core.h"
#include "windows.h"

namespace serverfix {

using raw::Bytes;
using raw::Peer;
using raw::Reply;
using raw::operator+;

constexpr uint16_t kProcess = 10, kMessage = 11;

class ServerCore : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    ambroker::ServerOptions options;
    options.home = "\\VARN";
    options.installSignals = false;
    ASSERT_EQ(ambroker::serverInit(options), 0);
  }
  void TearDown() override { ambroker::serverShutdown(); }

  // Runs passes until the peer has something to read (or a bound of passes).
  static void pumpFor(const Peer& p) {
    for (int i = 0; i < 200 && !p.readable(0); ++i) ambroker::serverPass(-1);
  }
  static void pump(int passes = 5) {
    for (int i = 0; i < passes; ++i) ambroker::serverPass(-1);
  }
  // A connected peer whose connection the server has accepted.
  static void accept() { pump(2); }

  static Reply ask(Peer& p, uint16_t category, uint16_t code, const Bytes& payload = {}) {
    EXPECT_TRUE(p.write(raw::packet(category, code, payload)));
    pumpFor(p);
    Reply r;
    EXPECT_TRUE(p.readable(0)) << "no reply to " << category << "/" << code;
    if (p.readable(0)) {
      EXPECT_TRUE(p.read(r));
    }
    return r;
  }
  static int32_t askInt(Peer& p, uint16_t category, uint16_t code, const Bytes& payload = {}) {
    Reply r = ask(p, category, code, payload);
    EXPECT_EQ(r.payload.size(), 4u);
    return raw::intAt(r.payload);
  }
  static int32_t hello(Peer& p, const std::string& appId, int pid = 0) {
    return askInt(p, kProcess, 0, raw::i32(pid ? pid : p.pid()) + raw::text(appId, 12));
  }
  static void expectNoReply(Peer& p) {
    pump();
    EXPECT_FALSE(p.readable(0));
  }

  std::string root_;
};

// With a window of this process, so that it can stand as a running application.
class ServerCoreWithWindow : public ServerCore {
 protected:
  void SetUp() override {
    ServerCore::SetUp();
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ServerFixtureWindow";
    RegisterClassW(&wc);
    window_ = CreateWindowExW(0, u"ServerFixtureWindow", u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(window_);
    ServerCore::TearDown();
  }
  // This process as the running application `appId`: main channel, callback channel and (optionally) window.
  void runAs(Peer& main, Peer& callback, const std::string& appId, bool withWindow = true) {
    ASSERT_EQ(hello(main, appId), 1);
    ASSERT_EQ(hello(callback, appId), 1);
    callback.write(raw::packet(kProcess, 2));
    if (withWindow)
      main.write(raw::packet(kProcess, 7, raw::i32(static_cast<int32_t>(reinterpret_cast<uintptr_t>(window_)))));
    pump();
  }
  // The next packet the server writes to the peer.
  static Reply next(Peer& p) {
    pumpFor(p);
    Reply r;
    EXPECT_TRUE(p.readable(1000));
    if (p.readable(0)) {
      EXPECT_TRUE(p.read(r));
    }
    return r;
  }
  // Whether the server-event message was posted to the window (and takes it).
  bool announced() {
    MSG msg;
    return PeekMessageW(&msg, window_, 0x40001, 0x40001, PM_REMOVE);
  }
  HWND window_ = nullptr;
};

}  // namespace serverfix
