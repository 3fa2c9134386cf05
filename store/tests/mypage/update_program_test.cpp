// The update screen as the handset runs it, opened from a flagged row of my page's purchase list: the detail
// request; the update key's product report, forced count, descriptor fetch with the detail reply's order id,
// order notice and downloader start; the 10 MB refusal on the cellular network; back during the descriptor fetch;
// a failed order notice. The same flagged row opened on the product screen: its download key sends the same report
// and forced count before the descriptor fetch.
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
  // Touches the update key and waits for the descriptor GET, whose answer the text port holds back.
  void fetchDescriptorHeld() {
    server_->hold({"text"});
    const size_t before = requests().size();
    ASSERT_TRUE(touch(kUpdateKeyX, kUpdateKeyY));
    ASSERT_TRUE(waitForRequestSince(before, isDescriptor)) << describe(requests());
  }
  static bool isDescriptor(const Request& r) { return r.method == "GET" && r.file() == "/INTF/buy.jsp"; }
  static bool isOrder(const Request& r) { return r.isPost(25); }
  bool downloaderStarted() const {
    return hs_test::waitFor(
        [&] { return downloaderLog().find("args l0000dlapp CREATE_ACTION DL_CONTENTS") != std::string::npos; },
        kSlowMs);
  }
  // Waits until a message popup's title bar shows across the screen's middle column.
  bool popupShown() const {
    hs_test::RgbImage shot;
    return hs_test::waitFor(
        [&] {
          if (!screenshot(shot)) return false;
          for (int y = kTop; y < shot.height - 80; ++y)
            if (hs_test::closeColours(hs_test::pixelAt(shot, 240, y), 0x396DA5, 8)) return true;
          return false;
        },
        kSlowMs);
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
  ASSERT_TRUE(waitForRequestSince(before, isOrder)) << describe(requests());
  EXPECT_TRUE(downloaderStarted()) << downloaderLog();
  const auto log = requests();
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

// Back while the descriptor is on its way cancels the fetch and reloads the product (its detail again); no order
// notice follows and the downloader never starts, even once the held answer is let go.
TEST_F(StoreUpdateTest, BackDuringTheDescriptorFetchReloadsTheProduct) {
  openUpdate(0, kUpdateSmall);
  if (HasFatalFailure()) return;
  fetchDescriptorHeld();
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  ASSERT_TRUE(key("clear"));
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return isDetailOf(r, kUpdateSmall); }))
      << describe(requestsSince(before));
  server_->release();
  EXPECT_TRUE(screenShows("update_screen"));
  EXPECT_EQ(indexOf(requests(), before, isOrder), -1) << describe(requestsSince(before));
  EXPECT_EQ(downloaderLog().find("CREATE_ACTION"), std::string::npos) << downloaderLog();
}

// An order notice answered 500: a one-key popup ("다운로드 정보 전송을 실패했습니다.", closing itself after 2 s)
// shows, and when it closes the downloader starts all the same.
TEST_F(StoreUpdateTest, FailedOrderNoticeStillStartsTheDownloader) {
  openUpdate(0, kUpdateSmall);
  if (HasFatalFailure()) return;
  answerKindWith(25, 500);
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kUpdateKeyX, kUpdateKeyY));
  ASSERT_TRUE(waitForRequestSince(before, isOrder)) << describe(requests());
  EXPECT_TRUE(popupShown());
  EXPECT_TRUE(downloaderStarted()) << downloaderLog();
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
  ASSERT_TRUE(waitForRequestSince(before, isOrder)) << describe(requests());
  const auto log = requests();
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
