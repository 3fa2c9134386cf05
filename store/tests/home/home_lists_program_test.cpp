// The home screen's lists as the handset runs them (store_home_fixture.h):
// the tabs, the banner arrows, a banner and the notice line giving way to
// their screens, the "more" row and the keys after it, the thumbnails stopped
// by a drag of the list and fetched again for the rows in view when it comes
// to rest, drags of the body after a fling and of the banner strip inside it,
// and the first row's badge by tab. What the server was asked is read from its log; what
// the screen shows is compared with the pictures the screen was given (the
// small store's banners and thumbnails, the pool's badge).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store_home_fixture.h"

namespace store_home_test {
namespace {

// Where the home screen's parts stand on the handset's screen (the tabs and
// the first row's thumbnail: store_home_fixture.h): the body below the search
// bar and top menu (150) holds the notice line (46 high), the banner strip
// (104), the tabs (54) and the rows (106 each).
constexpr int kBodyTop = kTop + 150;
constexpr int kBodyBottom = kTop + 670;
constexpr int kNoticeY = kBodyTop + 23;
constexpr int kBannerTop = kBodyTop + 46;
constexpr int kBannerY = kBannerTop + 52;
constexpr int kPrevX = 20, kNextX = 460;

bool isHomeLists(const Request& r) { return r.isPost(2); }
bool isThumbnail(const Request& r, int product) {
  char name[16];
  std::snprintf(name, sizeof name, "/p%02d.png", product + 1);
  return r.method == "GET" && r.file().size() >= 8 && r.file().compare(r.file().size() - 8, 8, name) == 0;
}
int count(const std::vector<Request>& log, const std::function<bool(const Request&)>& match) {
  return static_cast<int>(std::count_if(log.begin(), log.end(), match));
}

}  // namespace

class HomeListsProgram : public StoreHomeTest {
 protected:
  // Starts the store and waits until its loading chain ended with the count badge.
  void startHome() {
    startStore();
    ASSERT_TRUE(waitForRequest([](const Request& r) { return r.isPost(31); })) << describe(requests());
  }
  // Whether the screen comes to show the picture at (x, y).
  bool shows(const hs_test::RgbImage& pic, int x, int y, int ms = kSlowMs) {
    hs_test::RgbImage shot;
    int n = -1;
    bool ok = hs_test::waitFor([&] { return screenshot(shot) && (n = differsFrom(shot, x, y, pic)) == 0; }, ms);
    if (!ok) {
      std::string seen = root_ + "/seen.png";
      hs_test::writePng(seen, shot);
      ADD_FAILURE() << n << " pixels differ; the screen is in " << seen;
    }
    return ok;
  }
  // Banner n of the small store between the arrows (which stand over its ends).
  hs_test::RgbImage banner(int n) const {
    return crop(picture(shop_ + "/img/b" + std::to_string(n) + ".png"), 40, 0, 400, 104);
  }
  // Whether banner n leaves the screen (another screen covers the home screen).
  bool bannerGoes(int n) {
    hs_test::RgbImage shot, shown = banner(n);
    return hs_test::waitFor([&] { return screenshot(shot) && differsFrom(shot, 40, kBannerTop, shown) > 1000; }, kSlowMs);
  }
  // The top of the picture where it stands in the body at x give or take 4 pixels; -1 when it does not.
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
  // The pixels of the body's thumbnail column in `after` that differ from `before` moved down by dy.
  static int bodyDiffersMoved(const hs_test::RgbImage& before, const hs_test::RgbImage& after, int dy) {
    int n = 0;
    for (int y = std::max(kBodyTop, kBodyTop + dy); y < std::min(kBodyBottom, kBodyBottom + dy); ++y)
      for (int x = 0; x < 110; ++x)
        n += !hs_test::closeColours(hs_test::pixelAt(after, x, y), hs_test::pixelAt(before, x, y - dy), kTolerance);
    return n;
  }
};

// The touch table: each step's touch and what the server or the screen shows
// afterwards, one store run through all of them.
TEST_F(HomeListsProgram, TouchTable) {
  startHome();
  if (HasFatalFailure()) return;

  // The shown tab (NEW) sends nothing; tab 2 sends the home lists with order 7 (the first row is product 1's
  // on both tabs).
  hs_test::RgbImage first = picture(shop_ + "/img/p01.png");
  ASSERT_TRUE(touch(kHomeTabX[3], kHomeTabY));
  std::vector<Request> since = switchHomeTab(2, 0, first, first);
  if (HasFailure()) return;
  ASSERT_EQ(count(since, isHomeLists), 1) << describe(since);
  EXPECT_EQ(std::find_if(since.begin(), since.end(), isHomeLists)->number("order"), 7) << describe(since);

  // The banner arrows: back from the first to the last, forward from the last
  // to the first, forward one.
  ASSERT_TRUE(shows(banner(1), 40, kBannerTop));
  struct Arrow {
    const char* name;
    int x;
    int banner;
  } arrows[] = {{"back from the first", kPrevX, 3}, {"forward from the last", kNextX, 1}, {"forward", kNextX, 2}};
  for (const Arrow& a : arrows) {
    SCOPED_TRACE(a.name);
    ASSERT_TRUE(touch(a.x, kBannerY));
    EXPECT_TRUE(shows(banner(a.banner), 40, kBannerTop));
  }

  // The notice line opens the notice list: the home screen gives way.
  ASSERT_TRUE(touch(240, kNoticeY));
  EXPECT_TRUE(bannerGoes(2));
}

// A banner opens the product screen: the home screen gives way.
TEST_F(HomeListsProgram, BannerOpensTheProductScreen) {
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(shows(banner(1), 40, kBannerTop));
  ASSERT_TRUE(touch(240, kBannerY));
  EXPECT_TRUE(bannerGoes(1));
}

// "More" twice shows rows 10-19 and then 20-29 with their thumbnails. The
// focus walks down the screen by keys, the body following it, until the
// "more" row comes into view; once the second press has hidden that row, the
// keys go on down to the last row.
TEST_F(HomeListsProgram, MoreTwiceShowsThirtyRows) {
  startHome();
  if (HasFatalFailure()) return;
  hs_test::RgbImage more = picture(STORE_SCREEN_PICTURES "/main_more.png");
  // Keys down until the picture stands at x somewhere in the body; its top, or -1.
  auto walkTo = [&](const hs_test::RgbImage& pic, int x) {
    hs_test::RgbImage shot;
    int found = -1;
    for (int presses = 0; presses < 60 && found < 0; ++presses) {
      EXPECT_TRUE(key("down"));
      hs_test::waitFor([&] {
        if (!screenshot(shot)) return false;
        for (int y = kBodyTop; y + pic.height <= kBodyBottom && found < 0; ++y)
          if (differsFrom(shot, x, y, pic) == 0) found = y;
        return found >= 0;
      }, 300);
    }
    return found;
  };
  // The first press by touch, once the "more" row comes into view; the second
  // by the select key on the button, which keeps the focus.
  int y = walkTo(more, 123);
  if (y < 0) y = walkTo(picture(STORE_SCREEN_PICTURES "/main_more_on.png"), 123);
  ASSERT_GE(y, 0) << "no more row";
  ASSERT_TRUE(touch(240, y + 26));
  // The new rows' thumbnails are fetched, up to the tenth of them.
  ASSERT_TRUE(waitForRequest([&](const Request& r) { return isThumbnail(r, 19); })) << describe(requests());
  ASSERT_TRUE(key("select"));
  ASSERT_TRUE(waitForRequest([&](const Request& r) { return isThumbnail(r, 29); })) << describe(requests());
  // The last thumbnail placed before the keys move the body (which stops the fetch).
  steadyScreenshot();
  // The "more" row is gone: the keys go on down the new rows to the last.
  hs_test::RgbImage last = picture(shop_ + "/img/p30.png");
  last = crop(last, 8, 8, last.width - 16, last.height - 16);
  hs_test::RgbImage shot;
  bool reached = false;
  for (int presses = 0; presses < 15 && !reached; ++presses) {
    ASSERT_TRUE(key("down"));
    reached = hs_test::waitFor([&] { return screenshot(shot) && findInBody(shot, last, 14 + 8) >= 0; }, 1000);
  }
  EXPECT_TRUE(reached) << "the last row never came into view";
}

// A drag of the list closes the thumbnail transfer that runs (the server sees
// it cut short); when the list comes to rest the fetch goes on for the rows in
// view.
TEST_F(HomeListsProgram, DragStopsThumbnailsAndFetchResumesInView) {
  server_->pace(200);
  startStore();
  // A thumbnail transfer runs: drag the list while it does.
  ASSERT_TRUE(waitForRequest([](const Request& r) { return isThumbnail(r, 1); })) << describe(requests());
  ASSERT_TRUE(drag(240, kBodyBottom - 20, 240, kBodyTop + 60, 300));
  EXPECT_TRUE(hs_test::waitFor([&] { return !server_->closedTransfers().empty(); }, kSlowMs));
  server_->pace(0);
  // The list at rest shows rows further down: their thumbnails are asked for.
  EXPECT_TRUE(waitForRequest([](const Request& r) { return isThumbnail(r, 6); })) << describe(requests());
  ASSERT_TRUE(waitForRequest([](const Request& r) { return r.isPost(31); })) << describe(requests());
}

// Drags that start on the list move the body, also once a fling has taken the
// list's top out of view (the finger then never leaves the list): the second
// drag, 200 pixels down, shows the rows 200 pixels lower. The thumbnails are
// compared, which the pressed row's focus look leaves as they are.
TEST_F(HomeListsProgram, DragsOnTheListMoveTheBodyAfterAFling) {
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(drag(240, kBodyBottom - 20, 240, kBodyTop + 60, 200));
  hs_test::RgbImage flung = steadyScreenshot();
  ASSERT_TRUE(restingDrag(240, kBodyTop + 100, 240, kBodyTop + 300));
  hs_test::RgbImage dragged = steadyScreenshot();
  EXPECT_EQ(bodyDiffersMoved(flung, dragged, 200), 0);
  EXPECT_GT(bodyDiffersMoved(flung, dragged, 0), 0);
}

// A drag across the banner strip scrolls the strip with the finger and opens
// no banner: two drags of 250 pixels leave it at 500, between the second and
// third banners, from where the previous arrow snaps it to the second's start
// (480).
TEST_F(HomeListsProgram, BannerStripDragsInsideTheBody) {
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(shows(banner(1), 40, kBannerTop));
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(restingDrag(400, kBannerY, 150, kBannerY));
  EXPECT_TRUE(shows(crop(picture(shop_ + "/img/b2.png"), 60, 0, 400, 104), 40, kBannerTop));
  ASSERT_TRUE(touch(kPrevX, kBannerY));
  EXPECT_TRUE(shows(banner(2), 40, kBannerTop));
}

// The first row's badge shows on the paid and free best-seller tabs only.
TEST_F(HomeListsProgram, FirstRowBadgeOnTheBestSellerTabsOnly) {
  startHome();
  if (HasFatalFailure()) return;
  hs_test::RgbImage badge = picture(STORE_POOL_PICTURES "/first_badge.png");
  hs_test::RgbImage first = picture(shop_ + "/img/p01.png");
  struct Tab {
    int tab;
    bool badge;
  } tabs[] = {{3, false}, {0, true}, {1, true}, {2, false}};
  const hs_test::RgbImage* shown = &first;
  for (const Tab& t : tabs) {
    SCOPED_TRACE(t.tab);
    // Row 0 shows its thumbnail with the badge over its corner, or the whole thumbnail.
    const hs_test::RgbImage& row = t.badge ? badge : first;
    if (t.tab == 3) EXPECT_TRUE(showsNear(row, kThumbnailX, thumbnailY(0)));
    else switchHomeTab(t.tab, 0, *shown, row);
    shown = &row;
  }
}

}  // namespace store_home_test

