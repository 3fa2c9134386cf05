// The update screen as the handset runs it, opened from a flagged row of my page's purchase list: the detail
// request; the update key's product report, forced count, descriptor fetch with the detail reply's order id,
// order notice and downloader start; the 10 MB refusal on the cellular network. The same flagged row opened on the
// product screen: its download key sends the same report and forced count before the descriptor fetch.
#include <algorithm>

#include "mypage_fixture.h"

namespace store_mypage_test {
namespace {

using store_home_test::kSlowMs;
// The update screen's update key.
constexpr int kUpdateKeyX = 240, kUpdateKeyY = kTop + 84 + 164 + 28;

class StoreUpdateTest : public StoreMyPageTest {
 protected:
  // Opens the update screen from the purchase row and waits for its detail request.
  void openUpdate(int row, const char* product) {
    openMyPage();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(screenSettles());
    size_t before = requests().size();
    ASSERT_TRUE(touch(kUpdateX, kPurchaseRowsTop + row * kRowHeight + kUpdateY));
    ASSERT_TRUE(waitForRequestSince(before, [&](const Request& r) { return isDetailOf(r, product); }))
        << describe(requests());
    ASSERT_TRUE(screenSettles());
  }
  static long indexOf(const std::vector<Request>& log, size_t from, const std::function<bool(const Request&)>& match) {
    for (size_t i = from; i < log.size(); ++i)
      if (match(log[i])) return static_cast<long>(i);
    return -1;
  }
};

TEST_F(StoreUpdateTest, UpdateKeyDownloadsTheProductAgain) {
  openUpdate(0, kUpdateSmall);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(screenShows("update_screen"));
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kUpdateKeyX, kUpdateKeyY));
  auto isOrder = [](const Request& r) { return r.isPost(25); };
  ASSERT_TRUE(waitForRequestSince(before, isOrder)) << describe(requests());
  EXPECT_TRUE(hs_test::waitFor([&] { return downloaderLog().find("args l0000dlapp CREATE_ACTION DL_CONTENTS") !=
                                            std::string::npos; }, kSlowMs))
      << downloaderLog();
  const auto log = requests();
  auto isDescriptor = [](const Request& r) { return r.method == "GET" && r.file() == "/INTF/buy.jsp"; };
  const long report = indexOf(log, before, [](const Request& r) { return r.isPost(32); });
  const long count = report < 0 ? -1 : indexOf(log, report, [](const Request& r) { return r.isPost(31); });
  const long descriptor = indexOf(log, before, isDescriptor), order = indexOf(log, before, isOrder);
  ASSERT_TRUE(report >= 0 && report < count && count < descriptor && descriptor < order) << describe(log);
  EXPECT_EQ(log[report].fields.at("product_id"), kUpdateSmall);
  EXPECT_NE(log[descriptor].path.find("&B=" + std::string(store_product_test::kOwnedOrder) + "&"), std::string::npos)
      << log[descriptor].path;
  EXPECT_EQ(log[order].fields.at("order_id"), store_product_test::kOwnedOrder) << log[order].line;
  EXPECT_EQ(log[order].fields.at("product_id"), kUpdateSmall) << log[order].line;
}

TEST_F(StoreUpdateTest, TenMegabytesOnCellularAreRefused) {
  openUpdate(2, kUpdateBig);
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kUpdateKeyX, kUpdateKeyY));
  EXPECT_TRUE(screenShows("update_too_large"));
  EXPECT_TRUE(requestsSince(before).empty()) << describe(requestsSince(before));
}

// The flagged purchase row itself opens the product screen (page 5) on my page's purchase list: the product is
// owned, and its download key sends the product report (kind 32) and the forced count (kind 31) before the
// descriptor fetch, then the order notice.
TEST_F(StoreUpdateTest, FlaggedRowOnTheProductScreenReportsBeforeTheDownload) {
  // The product screen's download key stands where its buy key does.
  constexpr int kDownloadX = 128, kDownloadY = kTop + 206 + 184 + 28;
  openMyPage();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(screenSettles());
  size_t before = requests().size();
  ASSERT_TRUE(touch(200, kPurchaseRowsTop + kRowHeight / 2));
  ASSERT_TRUE(waitForRequestSince(before, [&](const Request& r) { return isDetailOf(r, kUpdateSmall); }))
      << describe(requests());
  ASSERT_TRUE(screenSettles());
  before = requests().size();
  ASSERT_TRUE(touch(kDownloadX, kDownloadY));
  auto isOrder = [](const Request& r) { return r.isPost(25); };
  ASSERT_TRUE(waitForRequestSince(before, isOrder)) << describe(requests());
  const auto log = requests();
  auto isDescriptor = [](const Request& r) { return r.method == "GET" && r.file() == "/INTF/buy.jsp"; };
  const long report = indexOf(log, before, [](const Request& r) { return r.isPost(32); });
  const long count = report < 0 ? -1 : indexOf(log, report, [](const Request& r) { return r.isPost(31); });
  const long descriptor = indexOf(log, before, isDescriptor), order = indexOf(log, before, isOrder);
  ASSERT_TRUE(report >= 0 && report < count && count < descriptor && descriptor < order) << describe(log);
  EXPECT_EQ(log[report].fields.at("product_id"), kUpdateSmall);
  EXPECT_TRUE(hs_test::waitFor([&] { return downloaderLog().find("args l0000dlapp CREATE_ACTION DL_CONTENTS") !=
                                            std::string::npos; }, kSlowMs))
      << downloaderLog();
}

}  // namespace
}  // namespace store_mypage_test
