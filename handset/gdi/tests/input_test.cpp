// Keys and touches put in with handsetctl reach a window of another program
// of the handset: key messages with the handset's virtual keys and the shared
// key state, touches with the point in the window's client coordinates, and
// the capture holding every touch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "handset_testkit.h"
#include "input.h"
#include "internal.h"
#include "windows.h"

namespace {

constexpr const char* kPeerPath = "\\VARN\\app\\gdipeer\\gdipeer.exe";
// How long a note of the peer, or its end, may take: on a loaded machine a peer under the
// sanitizers may not run for seconds. The waits end as soon as what they wait for is there.
constexpr int kWaitMs = 30000;

class Input : public ::testing::Test {
 protected:
  void SetUp() override {
    hs_test::makeRoot();
    ASSERT_TRUE(hs_test::install(GDI_PEER, kPeerPath));
    out = std::string(std::getenv("VARN_HANDSET_ROOT")) + "/peer.out";
  }
  void TearDown() override { programs.endAll(); }
  // Starts the peer: a window of class `cls` at the rectangle.
  HANDLE start(const std::string& cls, const std::string& rect, const std::string& extra = "") {
    return programs.start(hs::utf8ToUtf16(kPeerPath),
                          hs::utf8ToUtf16(cls + " " + rect + (extra.empty() ? "" : " " + extra) + " " + out));
  }
  bool noted(const std::string& line) { return hs_test::waitForLine(out, line, kWaitMs); }
  // The notes since the window was ready.
  std::string notes() {
    std::string all = hs_test::readFile(out);
    size_t at = all.rfind("ready\n");
    return at == std::string::npos ? all : all.substr(at + 6);
  }
  std::string out;
  hs_test::Programs programs;
};

TEST_F(Input, KeysByNameReachTheFocusWindowWithTheKeyStateShared) {
  ASSERT_NE(start("KeyPeer", "0 0 480 800"), nullptr);
  ASSERT_TRUE(noted("ready"));
  HWND w = FindWindowW(u"KeyPeer", nullptr);
  EXPECT_EQ(GetForegroundWindow(), w);  // a program's new window comes to the front
  struct Case {
    const char* name;
    unsigned vk;
  };
  const Case cases[] = {{"up", 38},     {"down", 40},   {"left", 37},   {"right", 39}, {"select", 41},
                        {"soft1", 112}, {"soft2", 113}, {"end", 115},   {"clear", 12}, {"talk", 114},
                        {"7", 55},      {"star", 119},  {"pound", 120}, {"enter", 13}, {"vk:58", 58}};
  std::string expected;
  for (const Case& c : cases) {
    ASSERT_EQ(hs_test::ctl(std::string("key press ") + c.name), 0) << c.name;
    // The window sees the key down while it handles the press.
    ASSERT_TRUE(noted("keydown " + std::to_string(c.vk) + " 1")) << c.name;
    EXPECT_NE(GetKeyState(static_cast<int>(c.vk)) & 0x8000, 0);
    ASSERT_EQ(hs_test::ctl(std::string("key release ") + c.name), 0);
    ASSERT_TRUE(noted("keyup " + std::to_string(c.vk) + " 0"));
    // Asked afterwards, the key is up and was pressed since the last ask; the press is told once.
    EXPECT_EQ(GetAsyncKeyState(static_cast<int>(c.vk)), 1);
    EXPECT_EQ(GetAsyncKeyState(static_cast<int>(c.vk)), 0);
    expected += "keydown " + std::to_string(c.vk) + " 1\nkeyup " + std::to_string(c.vk) + " 0\n";
  }
  EXPECT_EQ(notes(), expected);
  EXPECT_EQ(hs_test::ctl("key press nosuchkey"), 2);
  EXPECT_EQ(hs_test::ctl("key push up"), 2);
}

TEST_F(Input, TouchesCarryTheClientPointAndThePenState) {
  ASSERT_NE(start("TouchPeer", "0 52 480 748"), nullptr);
  ASSERT_TRUE(noted("ready"));
  ASSERT_EQ(hs_test::ctl("touch down 10 152"), 0);
  ASSERT_EQ(hs_test::ctl("touch move 20 162"), 0);
  ASSERT_EQ(hs_test::ctl("touch up 21 163"), 0);
  ASSERT_EQ(hs_test::ctl("touch move 30 172"), 0);  // the pen is up: no MK_LBUTTON
  ASSERT_EQ(hs_test::ctl("touch tap 479 799"), 0);
  ASSERT_TRUE(noted("up 0 479 747"));
  EXPECT_EQ(notes(), "down 1 10 100\nmove 1 20 110\nup 0 21 111\nmove 0 30 120\ndown 1 479 747\nup 0 479 747\n");
  // Above the window (where the status bar would be) no window takes the touch.
  EXPECT_EQ(hs_test::ctl("touch down 10 10"), 1);
  EXPECT_EQ(hs_test::ctl("touch down 10"), 2);
}

TEST_F(Input, ASwipeIsADownEvenlySpacedMovesAndAnUp) {
  ASSERT_NE(start("TouchPeer", "0 52 480 748"), nullptr);
  ASSERT_TRUE(noted("ready"));
  ASSERT_EQ(hs_test::ctl("touch swipe 100 500 100 300 100 4"), 0);
  ASSERT_TRUE(noted("up 0 100 248"));
  EXPECT_EQ(notes(), "down 1 100 448\nmove 1 100 398\nmove 1 100 348\nmove 1 100 298\nmove 1 100 248\nup 0 100 248\n");
  for (const char* bad : {"touch swipe 1 2 3 4", "touch swipe 1 2 3 4 -5", "touch swipe 1 2 3 4 100 0"})
    EXPECT_EQ(hs_test::ctl(bad), 2) << bad;
}

TEST_F(Input, TheCaptureTakesTouchesOutsideTheWindow) {
  ASSERT_NE(start("CapturePeer", "100 100 50 50", "capture"), nullptr);
  ASSERT_TRUE(noted("ready"));
  HWND w = FindWindowW(u"CapturePeer", nullptr);
  ASSERT_EQ(hs_test::ctl("touch down 120 130"), 0);
  ASSERT_TRUE(noted("down 1 20 30"));
  EXPECT_EQ(GetCapture(), w);
  ASSERT_EQ(hs_test::ctl("touch move 10 400"), 0);
  ASSERT_TRUE(noted("move 1 -90 300"));
  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(hs_test::ctl("touch up 10 400"), 1);
}

TEST_F(Input, ANewWindowTakesTheFocusAndAKilledOneLeavesNothingToTakeKeys) {
  HANDLE first = start("FirstPeer", "0 0 480 800");
  ASSERT_TRUE(noted("ready"));
  HWND a = FindWindowW(u"FirstPeer", nullptr);
  std::string firstOut = out;
  out += ".2";
  HANDLE second = start("SecondPeer", "0 0 480 800");
  ASSERT_TRUE(noted("ready"));
  HWND b = FindWindowW(u"SecondPeer", nullptr);
  EXPECT_EQ(GetForegroundWindow(), b);
  EXPECT_EQ(GetFocus(), b);
  // The first program was told it lost the activation.
  EXPECT_TRUE(hs_test::waitFor(
      [&] { return hs_test::readFile(firstOut).find("activate 0\n") != std::string::npos; }, kWaitMs));
  ASSERT_EQ(hs_test::ctl("key tap select"), 0);
  ASSERT_TRUE(noted("keyup 41 0"));
  ASSERT_TRUE(TerminateProcess(second, 9));
  ASSERT_EQ(WaitForSingleObject(second, kWaitMs), WAIT_OBJECT_0);
  // Keys go to the window left in front.
  ASSERT_EQ(hs_test::ctl("key tap down"), 0);
  EXPECT_TRUE(hs_test::waitFor(
      [&] { return hs_test::readFile(firstOut).find("keydown 40 ") != std::string::npos; }, kWaitMs));
  EXPECT_TRUE(IsWindow(a));
  ASSERT_TRUE(TerminateProcess(first, 9));
  ASSERT_EQ(WaitForSingleObject(first, kWaitMs), WAIT_OBJECT_0);
  std::string err;
  EXPECT_EQ(hs_test::ctl("key press up 2>&1", &err), 1);
  EXPECT_NE(err.find("no window takes keys"), std::string::npos) << err;
}

}  // namespace
