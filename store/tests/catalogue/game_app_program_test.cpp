// The catalogue ranking screen as the handset runs it: opened from the home screen's top menu, what it asks the
// server for and what it shows (compared with the expected pictures of this folder), a tab that asks for another
// order with the first-place badge, the sub-category button, the "more" bar walking through the 23 products of
// FUN, and a drag of the list stopping the thumbnails until the fling's end asks for the rows in view.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "catalogue_fixture.h"

namespace store_catalogue_test {
namespace {

using store_home_test::kTolerance;
using store_home_test::kW;

// Screen points of the ranking screen (the store's window starts kTop below the screen's top): the tab buttons in
// the strip at the top of the content pane, the sub-category button right of the title.
constexpr int kTabY = kTop + 196 + 27;
constexpr int kTabX[4] = {60, 180, 300, 420};
constexpr int kSubCategoryX = 430, kSubCategoryY = kTop + 150 + 23;
// The body (tabs and rows, scrolled as one) on the screen; in it the list starts at 54, the rows are 106 high
// with their thumbnails at (14, 7), and the more bar's button stands at (123, 26) in the bar.
constexpr int kBodyTop = kTop + 196;
constexpr int kBodyBottom = kTop + 670;
constexpr int kListTop = 54;
constexpr int kRowHeight = 106;
constexpr int kThumbX = 14, kThumbY = 7;
constexpr int kMoreButtonX = 123, kMoreButtonY = 26;
// A picture's edges left out when it is looked for (a row clips its pictures, a label may pad them).
constexpr int kInset = 8;

class GameAppProgram : public StoreCatalogueTest {
 protected:
  // The last ranking request's fields.
  static std::string rankingOf(const Request& r) {
    return "dp " + std::to_string(r.number("dp")) + " order " + std::to_string(r.number("order")) + " page " +
           std::to_string(r.number("page")) + " size " + std::to_string(r.number("size"));
  }
  // Waits until every thumbnail from p01 to p`last` was asked for.
  bool thumbnailsUpTo(int last) const {
    return waitForRequests([&](const std::vector<Request>& l) {
             for (int n = 1; n <= last; ++n) {
               char file[32];
               std::snprintf(file, sizeof file, "/img/p%02d.png", n);
               bool seen = false;
               for (const Request& r : l) seen = seen || (r.method == "GET" && r.file() == file);
               if (!seen) return false;
             }
             return true;
           }).size() > 0;
  }
  // Whether r is the GET of product n's thumbnail (from 0).
  static bool isThumbnail(const Request& r, int n) {
    char file[32];
    std::snprintf(file, sizeof file, "/img/p%02d.png", n + 1);
    return r.method == "GET" && r.file() == file;
  }
  // The product a thumbnail GET asks for (from 0); -1 for another request.
  static int thumbnailOf(const Request& r) {
    int n = 0;
    if (r.method != "GET" || std::sscanf(r.file().c_str(), "/img/p%d.png", &n) != 1) return -1;
    return n - 1;
  }
  // A picture file, its edges cut by kInset when `inset`.
  static hs_test::RgbImage picture(const std::string& file, bool inset) {
    hs_test::RgbImage pic, part;
    EXPECT_TRUE(hs_test::readPng(file, pic)) << file;
    if (!inset || pic.width <= 2 * kInset || pic.height <= 2 * kInset) return pic;
    part.width = pic.width - 2 * kInset;
    part.height = pic.height - 2 * kInset;
    for (int y = kInset; y < pic.height - kInset; ++y)
      part.rgb.insert(part.rgb.end(), pic.rgb.begin() + (y * pic.width + kInset) * 3,
                      pic.rgb.begin() + (y * pic.width + pic.width - kInset) * 3);
    return part;
  }
  // Product n's thumbnail without its edges.
  hs_test::RgbImage thumbnail(int n) const {
    char file[32];
    std::snprintf(file, sizeof file, "/img/p%02d.png", n + 1);
    return picture(shop_ + file, true);
  }
  // The screen's top of the picture where it stands wholly in the body at x (give or take 4); -1 when it does not.
  static int findInBody(const hs_test::RgbImage& shot, const hs_test::RgbImage& pic, int x) {
    auto at = [&](int px, int py) {
      for (int y = 0; y < pic.height; ++y)
        for (int xx = 0; xx < pic.width; ++xx)
          if (!hs_test::closeColours(hs_test::pixelAt(shot, px + xx, py + y), hs_test::pixelAt(pic, xx, y), kTolerance))
            return false;
      return true;
    };
    for (int y = kBodyTop; y + pic.height <= kBodyBottom; ++y)
      for (int dx = -4; dx <= 4; ++dx)
        if (x + dx >= 0 && x + dx + pic.width <= shot.width && at(x + dx, y)) return y;
    return -1;
  }
  // Drags the body up 300 pixels at a time (at most eight times) until the more bar's button shows; the bar's
  // top on the screen, or -1 when it never showed (the bar hidden). The list as it came to rest in `shot`.
  int scrollToMoreBar(hs_test::RgbImage& shot) {
    static const hs_test::RgbImage more = picture(STORE_SCREEN_PICTURES "/main_more.png", false);
    static const hs_test::RgbImage focused = picture(STORE_SCREEN_PICTURES "/main_more_on.png", false);
    for (int drags = 0; drags <= 8; ++drags) {
      if (drags > 0 && !restingDrag(240, kBodyBottom - 40, 240, kBodyBottom - 340)) return -1;
      shot = steadyScreenshot();
      int y = findInBody(shot, more, kMoreButtonX);
      if (y < 0) y = findInBody(shot, focused, kMoreButtonX);
      if (y >= 0) return y - kMoreButtonY;
    }
    return -1;
  }
  // The screen's top of the body's point y, from the screen's top of the more bar standing at moreY in the body.
  static int onScreen(int y, int barTop, int moreY) { return barTop - moreY + y; }
};

// The FUN item of the home screen's top menu opens the ranking on NEW: FUN marked, the title, the first ten rows
// with their thumbnails; paid BEST asks for order 0 and shows the badge on the first row.
TEST_F(GameAppProgram, FunFromTheTopMenuThenPaidBest) {
  startHome();
  if (HasFatalFailure()) return;
  size_t before = requests().size();
  ASSERT_TRUE(openMenu(1)) << describe(requests());
  EXPECT_EQ(rankingOf(lastOfKind(3)), "dp 3 order 3 page 0 size 50");
  ASSERT_TRUE(thumbnailsUpTo(10)) << describe(requestsSince(before));
  ASSERT_TRUE(screenSettles());
  EXPECT_TRUE(screenShows("ranking_fun_new"));

  before = requests().size();
  ASSERT_TRUE(touch(kTabX[0], kTabY));
  ASSERT_TRUE(waitForKindSince(before, 3)) << describe(requestsSince(before));
  EXPECT_EQ(rankingOf(lastOfKind(3)), "dp 3 order 0 page 0 size 50");
  ASSERT_TRUE(screenSettles());
  EXPECT_TRUE(screenShows("ranking_fun_paid"));

  // The sub-category button opens the categories of the menu.
  before = requests().size();
  ASSERT_TRUE(touch(kSubCategoryX, kSubCategoryY));
  ASSERT_TRUE(waitForKindSince(before, 4)) << describe(requestsSince(before));
  EXPECT_EQ(lastOfKind(4).number("dp"), 3);
}

// FUN's 23 products ten at a time: rows 0-9 with the more bar at 1113 in the body (53 below the tenth row's end
// counted from the list's top), "more" adds rows 10-19 with the bar at 2173, and then rows 20-22 with no bar;
// each press asks for the new rows' thumbnails and nothing past the 23rd.
TEST_F(GameAppProgram, MoreBarWalksThroughTheTwentyThreeProducts) {
  startHome();
  if (HasFatalFailure()) return;
  const size_t opened = requests().size();
  ASSERT_TRUE(openMenu(1)) << describe(requests());
  ASSERT_TRUE(thumbnailsUpTo(10)) << describe(requests());
  struct Step {
    int lastRow;  // the last row shown
    int moreY;    // the bar's top in the body
  } steps[] = {{9, 1113}, {19, 2173}};
  hs_test::RgbImage shot;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.lastRow);
    int barTop = scrollToMoreBar(shot);
    ASSERT_GE(barTop, 0) << "no more bar";
    // The last row's thumbnail stands where the bar's place puts it.
    int thumbTop = onScreen(kListTop + step.lastRow * kRowHeight + kThumbY + kInset, barTop, step.moreY);
    EXPECT_EQ(findInBody(shot, thumbnail(step.lastRow), kThumbX + kInset), thumbTop);
    size_t before = requests().size();
    ASSERT_TRUE(touch(240, barTop + kMoreButtonY + 26));
    int next = std::min(step.lastRow + 10, kFunCount - 1);
    ASSERT_TRUE(waitForRequestSince(before, [&](const Request& r) { return isThumbnail(r, next); }))
        << describe(requestsSince(before));
  }
  // The bar is gone; the drags reach the last row, and no thumbnail past it was asked for.
  int lastTop = -1;
  for (int drags = 0; drags < 12 && lastTop < 0; ++drags) {
    ASSERT_TRUE(restingDrag(240, kBodyBottom - 40, 240, kBodyBottom - 340));
    shot = steadyScreenshot();
    lastTop = findInBody(shot, thumbnail(kFunCount - 1), kThumbX + kInset);
  }
  EXPECT_GE(lastTop, 0) << "the last row never came into view";
  EXPECT_LT(findInBody(shot, picture(STORE_SCREEN_PICTURES "/main_more.png", false), kMoreButtonX), 0);
  for (const Request& r : requestsSince(opened)) EXPECT_LT(thumbnailOf(r), kFunCount) << r.path;
}

// A drag of the list while a thumbnail comes closes that transfer (the server sees it cut short); when the fling
// ends, the fetch goes on from the first row in view still without its picture (two rows above it when fewer than
// five are in view), not from the row where it stopped. The first ten rows' pictures came with the home screen
// (kept by the image cache): the rows "more" adds are fetched, slowly.
TEST_F(GameAppProgram, DragStopsThumbnailsAndTheFlingEndFetchesTheRowsInView) {
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openMenu(1)) << describe(requests());
  hs_test::RgbImage shot;
  const int barTop = scrollToMoreBar(shot);
  ASSERT_GE(barTop, 0) << "no more bar";
  server_->pace(200);
  const size_t before = requests().size();
  ASSERT_TRUE(touch(240, barTop + kMoreButtonY + 26));
  // Row 10's picture is placed and row 11's transfer runs: drag the list while it does.
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return isThumbnail(r, 11); }))
      << describe(requestsSince(before));
  ASSERT_TRUE(drag(240, kBodyBottom - 20, 240, kBodyTop + 20, 200));
  EXPECT_TRUE(hs_test::waitFor([&] { return !server_->closedTransfers().empty(); }, kSlowMs));
  server_->pace(0);
  // The closed transfer's GET, and the first thumbnail asked for after it (the fling's end).
  std::vector<std::string> closed = server_->closedTransfers();
  ASSERT_FALSE(closed.empty());
  const std::string cutPath = closed.front().substr(closed.front().find(' ') + 1);
  int resumed = -1;
  waitForRequests([&](const std::vector<Request>& l) {
    size_t i = std::min(before, l.size());
    while (i < l.size() && l[i].path != cutPath) ++i;
    for (++i; i < l.size(); ++i)
      if ((resumed = thumbnailOf(l[i])) >= 0) return true;
    return false;
  });
  ASSERT_GE(resumed, 0) << cutPath << "\n" << describe(requestsSince(before));
  Request cut;
  cut.method = "GET";
  cut.path = cutPath;
  const int cutRow = thumbnailOf(cut);
  // Where the list came to rest, read from where a row's thumbnail from the eleventh on stands once it came.
  int listTop = 0;
  bool placed = hs_test::waitFor([&] {
    if (!screenshot(shot)) return false;
    for (int row = 10; row < 20; ++row) {
      int top = findInBody(shot, thumbnail(row), kThumbX + kInset);
      if (top >= 0) {
        listTop = top - (row * kRowHeight + kThumbY + kInset);
        return true;
      }
    }
    return false;
  }, kSlowMs);
  if (!placed) hs_test::writePng(root_ + "/seen.png", shot);
  ASSERT_TRUE(placed) << "no thumbnail in view; the screen is in " << root_ << "/seen.png";
  const int firstInView = std::max(0, (kBodyTop - listTop) / kRowHeight);
  ASSERT_GT(firstInView, cutRow) << "the drag left the stopped row in view";
  EXPECT_GE(resumed, firstInView - 2) << describe(requestsSince(before));
  EXPECT_LE(resumed, firstInView + 1) << describe(requestsSince(before));
}

}  // namespace
}  // namespace store_catalogue_test
