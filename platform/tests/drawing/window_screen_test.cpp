// A platform program on a running handset with its application manager: what
// it draws reaches the screen (read with handsetctl's screenshot), keys and
// touches put in with handsetctl reach its callback as platform codes and
// points, and its window leaves the shared list when the program is killed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "ambrolink.h"
#include "handset_testkit.h"
#include "screen_image.h"
#include "varn_window.h"
#include "window_fixture.h"
#include "window_list.h"
#include "windows.h"

namespace {

constexpr const char* kAppId = "wprobe0001";
constexpr int kSlowMs = 60000;  // sanitized processes start slowly on a busy machine

struct Image : hs_test::RgbImage {
  // The pixel as RGB565.
  int at(int x, int y) const {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3];
    return (p[0] & 0xF8) << 8 | (p[1] & 0xFC) << 3 | p[2] >> 3;
  }
};

// The top-left width x height pixels of an image.
Image crop(const Image& in, int width, int height) {
  Image out;
  out.width = width;
  out.height = height;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = &in.rgb[static_cast<size_t>(y) * static_cast<size_t>(in.width) * 3];
    out.rgb.insert(out.rgb.end(), row, row + static_cast<size_t>(width) * 3);
  }
  return out;
}

class WindowScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    log_ = root_ + "/fs/VARN/app/" + kAppId + "/probe.log";
    std::string path = std::string("\\VARN\\app\\") + kAppId + "\\" + kAppId + ".exe";
    ASSERT_TRUE(hs_test::install(WINDOW_PROBE, path));
    manager_ = start(u"\\VARN\\system\\ambroker\\ambroker.exe", u"");
    ASSERT_TRUE(hs_test::waitFor(
        [&] {
          struct stat st;
          return stat((root_ + "/fs/tmp/appmgr_server_sock").c_str(), &st) == 0 &&
                 FindWindowW(u"VARNAPPMGR", u"AppMgr");
        },
        kSlowMs));
    std::u16string program(path.begin(), path.end());
    probe_ = start(program, u"wprobe0001");
    ASSERT_TRUE(sees("drawn ", kSlowMs)) << log();
    window_ = FindWindowW(u"wprobe0001", u"wprobe");
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    if (TAPPC_getFD() >= 0) TAPPC_Disconnect();
    programs_.endAll();
  }
  HANDLE start(const std::u16string& program, const std::u16string& args) {
    DWORD pid = 0;
    HANDLE process = programs_.start(program, args, &pid);
    EXPECT_NE(process, nullptr);
    pids_.push_back(pid);
    return process;
  }
  std::string log() const { return hs_test::readFile(log_); }
  // Waits for the line in the log past `from` (a line written before the mark is no answer to what came after).
  bool sees(const std::string& line, int ms = 5000, size_t from = 0) const {
    return hs_test::waitFor([&] { return log().find(line, from) != std::string::npos; }, ms);
  }
  // The log since the marker line was last written.
  std::string since(size_t at) const { return log().substr(at); }
  Image screenshot() {
    Image image;
    std::string file = root_ + "/shot.png";
    EXPECT_EQ(hs_test::ctl("screenshot '" + file + "'"), 0);
    EXPECT_TRUE(hs_test::readPng(file, image));
    return image;
  }

  std::string root_, log_;
  HANDLE manager_ = nullptr, probe_ = nullptr;
  HWND window_ = nullptr;
  hs_test::Programs programs_;
  std::vector<DWORD> pids_;
};

TEST_F(WindowScreen, TheDrawingReachesTheScreenAtHalfSize) {
  Image shot = screenshot();
  ASSERT_EQ(shot.width, 480);
  ASSERT_EQ(shot.height, 800);
  struct Point {
    int x, y, colour;
    const char* what;
  } points[] = {
      {50, 35, 0x780F, "red at alpha 128 over blue"},
      {125, 35, 0x780F, "the same colour past the blue"},
      {50, 65, 0x001F, "blue"},
      {230, 60, 0xFFFF, "white ground"},
      {120, 170, 0x07E0, "arc (300, 120) at 0 degrees"},
      {20, 170, 0xFFFF, "arc (300, 120) does not reach 180 degrees"},
      {205, 205, 0xF81F, "arc (0, -90) at 315 degrees"},
      {205, 135, 0xFFFF, "arc (0, -90) does not reach 45 degrees"},
      {190, 270, 0xFC00, "polygon"},
      {60, 245, 0x001F, "pie"},
      {100, 100, 0x0000, "a dot of the dotted line"},
      {150, 50, 0x0000, "a dot of the dotted column"},
      {151, 50, 0xFFFF, "beside the dotted column"},
      {300, 600, 0x0000, "the screen outside the scaled window"},
  };
  for (const Point& p : points) EXPECT_EQ(shot.at(p.x, p.y), p.colour) << p.what;
  int text = 0;
  for (int y = 300; y < 350; ++y)
    for (int x = 10; x < 230; ++x) text += shot.at(x, y) != 0xFFFF;
  EXPECT_GT(text, 300) << "Korean and ASCII text";

  // The whole half-size drawing against the kept picture.
  Image drawn = crop(shot, 240, 400);
  const std::string golden = std::string(FIXTURE_DIR) + "/window_scene.png";
  if (std::getenv("VARN_WRITE_GOLDEN")) {
    ASSERT_TRUE(hs_test::writePng(golden, drawn));
  }
  Image expected;
  ASSERT_TRUE(hs_test::readPng(golden, expected));
  ASSERT_EQ(expected.width, 240);
  ASSERT_EQ(expected.height, 400);
  int differ = 0;
  for (int y = 0; y < 400; ++y)
    for (int x = 0; x < 240; ++x) differ += drawn.at(x, y) != expected.at(x, y);
  EXPECT_EQ(differ, 0);
}

TEST_F(WindowScreen, KeysAndTouchesReachTheCallbackAsPlatformCodes) {
  struct Key {
    const char* name;
    int code;
  } keys[] = {{"up", -1},    {"down", -2}, {"left", -3},   {"right", -4}, {"select", -5}, {"soft1", -6},
              {"soft2", -7}, {"end", -11}, {"clear", -16}, {"enter", 13}, {"talk", 114},  {"7", 55}};
  std::string expected;
  size_t mark = log().size();
  for (const Key& k : keys) {
    ASSERT_EQ(hs_test::ctl(std::string("key tap ") + k.name), 0) << k.name;
    std::string up = "ev 1026 " + std::to_string(k.code) + " 0\n";
    ASSERT_TRUE(sees(up, 5000, mark + expected.size())) << k.name << "\n" << log();
    expected += "ev 1025 " + std::to_string(k.code) + " 0\n" + up;
  }
  EXPECT_EQ(since(mark), expected);

  // The key lock of the model that the device information names: the
  // setting cannot reach the backlight driver, but the codes follow the lock.
  ASSERT_TRUE(writeModelInfo(root_, "[Device]\r\nMODEL_CODE=SCH-M710\r\n"));
  PostMessageW(window_, WM_USER + 1, 1, 0);
  ASSERT_TRUE(sees("keylock -1\n"));
  mark = log().size();
  ASSERT_EQ(hs_test::ctl("key tap enter"), 0);
  ASSERT_EQ(hs_test::ctl("key tap talk"), 0);
  ASSERT_EQ(hs_test::ctl("key tap up"), 0);
  ASSERT_TRUE(sees("ev 1026 -1 0\n", 5000, mark));
  EXPECT_EQ(since(mark), "ev 1025 -16 0\nev 1026 -16 0\nev 1025 -10 0\nev 1026 -10 0\nev 1025 -1 0\nev 1026 -1 0\n");

  // Touches: the window was halved, the points are its own.
  mark = log().size();
  ASSERT_EQ(hs_test::ctl("touch down 100 200"), 0);
  ASSERT_EQ(hs_test::ctl("touch move 110 210"), 0);
  ASSERT_EQ(hs_test::ctl("touch up 120 220"), 0);
  ASSERT_TRUE(sees("ev 514 ", 5000, mark));
  EXPECT_EQ(since(mark), "ev 513 " + std::to_string(200 << 16 | 100) + " 1\nev 515 " + std::to_string(210 << 16 | 110) +
                             " 1\nev 514 " + std::to_string(220 << 16 | 120) + " 0\n");
  // Outside the halved window no platform window takes the touch.
  EXPECT_EQ(hs_test::ctl("touch tap 300 500"), 1);
  // The LCD lock keeps touches away.
  PostMessageW(window_, WM_USER + 2, 1, 0);
  ASSERT_TRUE(sees("lcdlock 1\n"));
  mark = log().size();
  ASSERT_EQ(hs_test::ctl("touch tap 10 10"), 0);
  ASSERT_EQ(hs_test::ctl("key tap select"), 0);
  ASSERT_TRUE(sees("ev 1026 -5 0\n", 5000, mark));
  EXPECT_EQ(since(mark), "ev 1025 -5 0\nev 1026 -5 0\n");
}

TEST_F(WindowScreen, TheListShowsTheWindowToOthersAndLosesItWithTheProgram) {
  ASSERT_EQ(TAPPC_Connect("gtest00000"), 1);
  TWIN_Handle h = varn::handleOf(window_);
  TWIN_Info info{};
  ASSERT_EQ(TWIN_GetWindowInfo(h, &info), 1);
  EXPECT_STREQ(info.title, "wprobe");
  EXPECT_EQ(info.width, 240);  // halved
  EXPECT_EQ(info.processId, static_cast<int32_t>(pids_.back()));
  EXPECT_EQ(TWIN_GetNextWindow(h), -25);
  EXPECT_EQ(TWIN_GetTopWindow(), static_cast<int32_t>(h));
  EXPECT_EQ(varn::windowObjectCount(), 1);
  // A program cannot destroy or draw through another program's window.
  EXPECT_EQ(TWIN_Destroy(h), -1);
  EXPECT_EQ(TWIN_GetFrameBuffer(h), nullptr);

  ASSERT_TRUE(TerminateProcess(probe_, 9));
  ASSERT_EQ(WaitForSingleObject(probe_, 5000), WAIT_OBJECT_0);
  EXPECT_EQ(TWIN_GetWindowInfo(h, &info), -1);
  EXPECT_EQ(TWIN_GetStatus(h), -1);
  // The manager, told that the client went away, releases its window object.
  EXPECT_TRUE(hs_test::waitFor([] { return varn::windowObjectCount() == 0; }, kSlowMs));
}

TEST_F(WindowScreen, AProgramThatEndsDestroysItsWindow) {
  PostMessageW(window_, WM_USER + 3, 0, 0);
  ASSERT_EQ(WaitForSingleObject(probe_, static_cast<DWORD>(kSlowMs)), WAIT_OBJECT_0);
  EXPECT_NE(log().find("destroyed\nquit\n"), std::string::npos) << log();
  EXPECT_EQ(varn::windowObjectCount(), 0);
  EXPECT_FALSE(IsWindow(window_));
}

}  // namespace
