// The store's catalogue list on a running handset (list_peer.cpp): 50 row containers with pictures and captions,
// dragged with handsetctl's touches. Drawn from the rows' pictures (the item cache on) the list must look, pixel for
// pixel, as the same list drawn live at the same place; it announces each new first row (event 98) exactly when
// the drag brings one in; each row is pictured once per drag, and the pressed row is painted live.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "screen_image.h"

namespace {

constexpr int kTop = 52;         // the status strip above the window's content
constexpr int kSlowMs = 60000;   // sanitized programs start slowly on a busy machine
constexpr int kX = 240;          // where the finger goes down, away from the scroll bar
constexpr int kDownY = 700;

struct Geometry {
  int top = 0, row = 0, view = 0, barX = 0;
};

class StoreListScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    root = hs_test::makeRoot();
    ASSERT_TRUE(hs_test::install(LIST_PEER, "\\tmp\\storelist.exe"));
    ASSERT_TRUE(hs_test::install(DEFAULT_SKIN, "\\tmp\\resources\\mrxs30.res"));
  }
  void TearDown() override { programs.endAll(); }

  // Starts the peer afresh with its command line; the list's geometry once it is shown.
  Geometry start(const std::string& args) {
    programs.endAll();
    hs_test::run("rm -f '" + root + "/events'");
    Geometry g;
    EXPECT_NE(programs.start(u"\\tmp\\storelist.exe", std::u16string(args.begin(), args.end())), nullptr);
    EXPECT_TRUE(hs_test::waitForLine(root + "/events", "shown", kSlowMs)) << args;
    std::istringstream in(first("geometry "));
    in >> g.top >> g.row >> g.view >> g.barX;
    return g;
  }
  std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::istringstream in(hs_test::readFile(root + "/events"));
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  std::string first(const std::string& prefix) {
    for (const std::string& l : lines())
      if (l.rfind(prefix, 0) == 0) return l.substr(prefix.size());
    return "";
  }
  // Waits until the line appears after the first `skip` lines; its index, or -1.
  int awaitLine(const std::string& line, size_t skip = 0) {
    int at = -1;
    hs_test::waitFor([&] {
      std::vector<std::string> all = lines();
      for (size_t i = skip; i < all.size(); ++i)
        if (all[i] == line) return at = static_cast<int>(i), true;
      return false;
    }, kSlowMs);
    return at;
  }
  // One touch, done once the list has handled it and painted the offset it leads to.
  void touch(const std::string& kind, int y, int offset) {
    size_t mark = lines().size();
    ASSERT_EQ(hs_test::ctl("touch " + kind + " " + std::to_string(kX) + " " + std::to_string(y)), 0);
    ASSERT_GE(awaitLine("painted " + std::to_string(offset), mark), 0) << kind << " to " << y;
  }
  hs_test::RgbImage screenshot() {
    hs_test::RgbImage shot;
    std::string file = root + "/shot.png";
    EXPECT_EQ(hs_test::ctl("screenshot '" + file + "'"), 0);
    EXPECT_TRUE(hs_test::readPng(file, shot));
    return shot;
  }
  // Screenshots until one equals the expected picture exactly, left of `right`; false when the time is up.
  bool showsExactly(const hs_test::RgbImage& expected, int right, const std::string& what) {
    hs_test::RgbImage shot;
    int differing = 0;
    bool same = hs_test::waitFor([&] {
      shot = screenshot();
      differing = hs_test::countDifferingPixels(shot, expected, 0, 0, 0, right, expected.height);
      return differing == 0;
    }, kSlowMs);
    if (!same) {
      hs_test::writePng(root + "/" + what + "-expected.png", expected);
      hs_test::writePng(root + "/" + what + "-differing.png", shot);
    }
    EXPECT_TRUE(same) << what << ": " << differing << " pixels differ; the pictures are in " << root;
    return same;
  }
  // A picture of the screen once two screenshots in a row agree.
  hs_test::RgbImage steadyScreenshot() {
    hs_test::RgbImage last = screenshot(), now;
    EXPECT_TRUE(hs_test::waitFor([&] {
      now = screenshot();
      bool steady = hs_test::countDifferingPixels(now, last, 0) == 0;
      last = now;
      return steady;
    }, kSlowMs));
    return now;
  }

  std::string root;
  hs_test::Programs programs;
};

}  // namespace

TEST_F(StoreListScreen, DrawnFromPicturesAsLiveWhileDraggedAndAtRest) {
  // The drag: down on a row, then up the screen in steps that are not whole rows, so that the first row changes
  // on some steps and not on others; the finger rests at the end, so that the release flings nothing.
  const std::vector<int> ys = {kDownY, 660, 610, 575, 530, 470, 450, 400, 400};

  // The live list at rest at the top, and its geometry.
  Geometry g = start("live 0 0");
  ASSERT_GT(g.row, 0);
  hs_test::RgbImage topLive = steadyScreenshot();
  int pressed = (kDownY - kTop - g.top) / g.row;
  std::vector<int> offsets;
  for (int y : ys) offsets.push_back(kDownY - y);

  // The live list at each step of the drag, with the pressed row focused (the finger is no longer on a row once
  // the list has moved, so no row shows pressed).
  std::map<int, hs_test::RgbImage> live;
  for (size_t k = 1; k < offsets.size(); ++k) {
    if (live.count(offsets[k])) continue;
    start("live " + std::to_string(offsets[k]) + " " + std::to_string(pressed));
    live[offsets[k]] = steadyScreenshot();
  }

  // The same list drawn from its rows' pictures.
  start("cached");
  ASSERT_TRUE(showsExactly(topLive, 480, "top"));
  size_t before = lines().size();
  touch("down", ys[0], 0);
  for (size_t k = 1; k + 1 < ys.size(); ++k) {
    touch("move", ys[k], offsets[k]);
    // The scroll bar shows only while the finger drags: the rows are compared left of it.
    showsExactly(live[offsets[k]], g.barX, "step" + std::to_string(k));
  }
  // The finger rests before it lifts: a move to where it already is leaves the list no speed to fling with,
  // however soon after the last step the release comes.
  ASSERT_EQ(hs_test::ctl("touch move " + std::to_string(kX) + " " + std::to_string(ys.back())), 0);
  size_t released = lines().size();
  ASSERT_EQ(hs_test::ctl("touch up " + std::to_string(kX) + " " + std::to_string(ys.back())), 0);
  ASSERT_GE(awaitLine("touch 2", released), 0);
  // At rest the dragged list has hidden its bar, which the freshly shown live list still shows.
  showsExactly(live[offsets.back()], g.barX, "rest");

  // What happened, line by line after the press; the drag begins with the first move that the list handled (a
  // paint for the press may come after that move: it then shows the drag's state).
  std::vector<std::string> all = lines();
  size_t pressedAt = std::find(all.begin() + before, all.end(), "touch 1") - all.begin();
  std::vector<std::string> announced, pictured, onScreen, afterRelease;
  for (size_t i = before; i < all.size(); ++i) {
    const std::string& l = all[i];
    if (l.rfind("98 ", 0) == 0) announced.push_back(l.substr(3));
    if (i >= pressedAt && i < released && l.rfind("paint ", 0) == 0)
      (l.find(" picture") != std::string::npos ? pictured : onScreen).push_back(l);
    if (i >= released && l.rfind("paint ", 0) == 0) afterRelease.push_back(l);
  }

  // Event 98 against the offsets: at each painted offset the first row is offset / row; an event comes exactly
  // when that changes, while the list still holds the previous range.
  std::vector<std::string> expected;
  int firstRow = 0, lastRow = (g.view - 1) / g.row;
  for (int offset : offsets) {
    int f = offset / g.row, l = (offset + g.view - 1) / g.row;
    if (f != firstRow)
      expected.push_back(std::to_string(f) + " during " + std::to_string(firstRow) + "-" + std::to_string(lastRow) +
                         " at " + std::to_string(offset));
    firstRow = f;
    lastRow = l;
  }
  EXPECT_EQ(announced, expected);

  // While dragged every row is drawn from its picture: none painted live, none pictured twice.
  EXPECT_TRUE(onScreen.empty()) << onScreen.front();
  std::vector<std::string> sorted = pictured;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a row pictured twice";
  EXPECT_FALSE(pictured.empty()) << "the rows brought in were pictured";

  // Pressed, the row under the finger is painted live; dragged, it is pictured again as it looks then, and the
  // release pictures nothing more.
  std::vector<std::string> press(all.begin() + before, all.begin() + pressedAt);
  EXPECT_NE(std::find(press.begin(), press.end(), "paint " + std::to_string(pressed) + " screen"), press.end());
  EXPECT_EQ(std::count(pictured.begin(), pictured.end(), "paint " + std::to_string(pressed) + " picture"), 1);
  EXPECT_TRUE(afterRelease.empty()) << afterRelease.front();

  // A tap on another row at rest: that row is painted live while the finger is down, pictured anew once it is up,
  // and the list then looks as the live list with that row focused.
  const int tapY = 250, tapped = (tapY - kTop - g.top + offsets.back()) / g.row;
  size_t mark = lines().size();
  touch("down", tapY, offsets.back());
  size_t up = lines().size();
  ASSERT_EQ(hs_test::ctl("touch up " + std::to_string(kX) + " " + std::to_string(tapY)), 0);
  ASSERT_GE(awaitLine("paint " + std::to_string(tapped) + " picture", up), 0);
  all = lines();
  std::vector<std::string> down(all.begin() + mark, all.begin() + up);
  EXPECT_NE(std::find(down.begin(), down.end(), "paint " + std::to_string(tapped) + " screen"), down.end());
  EXPECT_EQ(std::count(all.begin() + up, all.end(), "paint " + std::to_string(tapped) + " picture"), 1);
  hs_test::RgbImage tappedShot = steadyScreenshot();
  start("live " + std::to_string(offsets.back()) + " " + std::to_string(tapped));
  showsExactly(tappedShot, g.barX, "tapped");
}
