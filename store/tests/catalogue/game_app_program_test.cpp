// The catalogue ranking screen as the handset runs it: opened from the home screen's top menu, what it asks the
// server for and what it shows (compared with the expected pictures of this folder), a tab that asks for another
// order with the first-place badge, and the sub-category button.
#include <string>
#include <vector>

#include "catalogue_fixture.h"

namespace store_catalogue_test {
namespace {

// Screen points of the ranking screen (the store's window starts kTop below the screen's top): the tab buttons in
// the strip at the top of the content pane, the sub-category button right of the title.
constexpr int kTabY = kTop + 196 + 27;
constexpr int kTabX[4] = {60, 180, 300, 420};
constexpr int kSubCategoryX = 430, kSubCategoryY = kTop + 150 + 23;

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

}  // namespace
}  // namespace store_catalogue_test
