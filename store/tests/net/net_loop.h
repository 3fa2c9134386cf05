// The store's network tests run the platform's main loop in the test process
// on a fresh handset root that trusts the test CA; the TLS peers use the
// test certificates ("good" for localhost from the trusted CA, "unknown" from
// a CA nobody trusts, "other" for another name).
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "handset_testkit.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "qvlstd.h"
#include "store_test_support.h"
#include "timer_bind.h"
#include "varn_kernel.h"
#include "varn_network.h"
#include "varn_timer.h"
#include "varn_window.h"

namespace store_net_test {

class NetLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    TKNL_coreInit(GetModuleHandleW(nullptr));
    varn::setEventWindow(varn::createEventWindow());
    if (!varn::timerWindow()) ASSERT_TRUE(varn::createTimerWindow());
    QVLStd_timerPrepare();
    certs = root + "/certs";
    copyCertificates(certs);
    if (HasFatalFailure()) return;
    ASSERT_EQ(hs_test::ctl("trust '" + certs + "/trusted.pem'"), 0);
  }
  // The test certificates into `dir` (made once a day for all the tests under the roots' folder: five key pairs
  // cost more than most tests' own work).
  void copyCertificates(const std::string& dir) { store_test::copyCertificates(root, MAKE_CERTS, dir); }
  void TearDown() override { QVLStd_timerDeleteAll(); }

  // The main loop as the store runs it, until `done` holds or `ms` pass.
  static bool pumpUntil(const std::function<bool()>& done, int ms = 15000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      TKNL_Msg event{};
      if (!TKNL_PeekMessage(&event, 1)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        continue;
      }
      if (TWIN_DispatchMessage(&event) != 1) TKNL_ProcessDefaultMessage(&event);
    }
    return true;
  }
  // Runs the loop for `ms` whatever happens.
  static void pumpFor(int ms) {
    pumpUntil([] { return false; }, ms);
  }
  std::string cert(const char* name) const { return certs + "/" + name; }

  std::string root, certs;
};

// A store on the root: its home folder with "info", the cellular data
// network up, and its settings under HKLM "Software\Morvane\Store".
class StoreHome : public NetLoop {
 protected:
  void SetUp() override {
    NetLoop::SetUp();
    home = store_test::makeHomeFolders();
    std::filesystem::create_directories(home + "/info");
    ASSERT_EQ(hs_test::ctl("network up"), 0);
    QVLStd_setNetworkKind(QVLSTD_NET_CELLULAR);
  }
  static void setSetting(const std::string& name, const std::string& value) {
    ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\Store' " + name + " sz '" + value + "'"), 0) << name;
  }
  // Every store endpoint of the commercial mode at the two peers (written in process: fifteen values).
  static void pointAt(int plainPort, int securePort) {
    for (const char* kind : {"Store", "Alternate", "Payment", "Descriptor", "Provisioning"}) {
      ASSERT_TRUE(store_test::setStoreSetting(std::string(kind) + "Host", "localhost"));
      ASSERT_TRUE(store_test::setStoreSetting(std::string(kind) + "Port", std::to_string(plainPort)));
      ASSERT_TRUE(store_test::setStoreSetting(std::string(kind) + "SecurePort", std::to_string(securePort)));
    }
  }
  std::string home;
};

}  // namespace store_net_test
