// A fresh handset root with the test peer installed: tests start it with a
// command line and wait for the lines it notes.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "handset_testkit.h"
#include "internal.h"

namespace hs_peer_test {

constexpr const char* kPeerPath = "\\VARN\\app\\hspeer\\hspeer.exe";

class PeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    ASSERT_TRUE(hs_test::install(HS_PEER, kPeerPath));
    out = root + "/peer.out";
  }
  void TearDown() override { programs.endAll(); }
  // Starts the peer with a command line; its notes go to `out`.
  HANDLE start(const std::string& args) {
    return programs.start(hs::utf8ToUtf16(kPeerPath), hs::utf8ToUtf16(args + " " + out));
  }
  bool noted(const std::string& line, int ms = 5000) { return hs_test::waitForLine(out, line, ms); }
  std::string root, out;
  hs_test::Programs programs;
};

}  // namespace hs_peer_test
