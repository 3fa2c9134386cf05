// The product screen's purchase and download flow through the real programs: a free purchase leaves the
// provisioning request, the free payment, the descriptor request and the order notice in that order and starts the
// downloader's stand-in with the descriptor address; and the branches of the flow end with their popups or screens
// (the size rule on a cellular connection, a refused provisioning, no descriptor address, no downloader, a failed
// order notice, CLEAR while the payment's popup stands, the age checks, the wish list).
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "covering_window.h"
#include "product_fixture.h"

namespace store_product_test {
namespace {

using store_home_test::kAlternatePath;
using store_home_test::kDownloaderPath;
using store_home_test::kW;

// The product screen's buttons (screen pixels): buy (or download) and wish in the information area below the
// product's lines (the content pane at 206 in the window, the buttons 184 below its top, 56 high).
constexpr int kBuyX = 128, kBuyY = kTop + 206 + 184 + 28;
constexpr int kWishX = 352, kWishY = kBuyY;
// The home screen's notice line, whose text moves.
const Area kHomeNoticeLine{0, kTop + 150, kW, 54};
// What moves on the product screen just after it opened: the content's scroll bar and the top menu's mark.
const Area kScrollBar{464, kTop + 198, 16, 540};
const Area kMenuMark{0, 118, kW, 18};
// The single button of a one-button popup.
constexpr int kPopupButtonX = 240, kPopupButtonY = 472;
// The moving dots of the waiting popups 3281 and 3282.
const Area kWaitingDots{80, 420, 320, 28};
// The home rows shown without a drag.
constexpr int kRowsShown = 3;
// The home rows of the products.
constexpr int kRowReviewed = 0, kRowFree = 1, kRowOwned = 2, kRowAdult = 3, kRowBig = 4, kRowJustUnder = 5;

class StorePurchaseTest : public StoreProductTest {
 public:
  // What the branch table changes before the store starts or once the product shows.
  static void wifiOn(StorePurchaseTest&) { ASSERT_EQ(hs_test::ctl("wifi on"), 0); }
  static void provisioningRefused(StorePurchaseTest& t) { t.serveFile("INTF/provision.jsp", provisioning(1)); }
  static void noDescriptorAddress(StorePurchaseTest& t) { t.serveFile("INTF/buy.jsp", descriptor("")); }
  static void noInstallKey(StorePurchaseTest&) {
    ASSERT_EQ(hs_test::ctl("reg delete 'HKLM\\Software\\Apps\\Morvane ZELDownloader' InstallDir"), 0);
  }
  static void noDownloaderFile(StorePurchaseTest& t) {
    ASSERT_TRUE(std::filesystem::remove(t.hostPath(kDownloaderPath)));
  }
  static void ageUnknown(StorePurchaseTest& t) { t.ageNotKnown(); }

 protected:
  // Opens home row `row` (product `id`) and waits until the product screen has come to rest. The home list shows
  // three rows and cannot be dragged yet: a product further down is put first in the lists.
  void openProduct(int row, const std::string& id) {
    if (row >= kRowsShown) {
      std::string products = "\"" + id + "\"";
      for (const char* p : kProducts)
        if (id != p) products += std::string(", \"") + p + "\"";
      changes_.push_back("\"home\": {\"banners\": [\"" + std::string(kReviewed) + "\", \"" + kFree +
                         "\"], \"products\": [" + products + "]}");
      row = 0;
    }
    if (!changes_.empty()) {
      std::string all;
      for (const std::string& c : changes_) all += (all.empty() ? "" : ", ") + c;
      changeCatalogue(all);
    }
    startHome();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(openFromHome(row, id)) << describe(requests());
    ASSERT_TRUE(settled()) << "the product screen does not come to rest";
  }
  // The member's age not known (set before openProduct).
  void ageNotKnown() {
    changes_.push_back(
        "\"member\": {\"first\": false, \"birth\": \"800101\", \"member_id\": \"member01\", \"name\": "
        "\"member\", \"adult\": false, \"status\": \"US000501\"}");
  }
  // Whether the screen comes to rest: three screenshots in a row agree outside the areas (no loading strip, no
  // popup moving).
  bool settled(const std::vector<Area>& ignore = {}) const {
    hs_test::RgbImage first, shot;
    int agreeing = 0;
    return hs_test::waitFor(
        [&] {
          if (!screenshot(shot)) return false;
          if (first.width == kW && differing(first, shot, ignore) == 0) return ++agreeing == 2;
          first = shot, agreeing = 0;
          return false;
        },
        kSlowMs);
  }
  static bool tapBuy() { return touch(kBuyX, kBuyY); }
  // The download buttons stand where the buy buttons stood.
  static bool tapDownload() { return touch(kBuyX, kBuyY); }
  static bool tapWish() { return touch(kWishX, kWishY); }

  static bool isProvisioning(const Request& r) { return r.method == "GET" && r.file() == "/INTF/provision.jsp"; }
  static bool isDescriptor(const Request& r) { return r.method == "GET" && r.file() == "/INTF/buy.jsp"; }
  static bool isPayment(const Request& r) { return r.isPost(17); }
  static bool isOrder(const Request& r) { return r.isPost(25); }
  // The index of the first request from `from` on that `match` picks, or -1.
  static long indexOf(const std::vector<Request>& log, size_t from, const std::function<bool(const Request&)>& match) {
    for (size_t i = from; i < log.size(); ++i)
      if (match(log[i])) return static_cast<long>(i);
    return -1;
  }
  // Whether the downloader's stand-in comes to be started with these words.
  bool downloaderStartedWith(const std::string& words) const {
    return hs_test::waitFor([&] { return downloaderLog().find("args " + words) != std::string::npos; }, kSlowMs);
  }
  // The words of a content download of the shop's descriptor address on the cellular connection.
  std::string launchWords() const { return "l0000dlapp CREATE_ACTION DL_CONTENTS " + shopDescriptorAddress() + " 3G"; }

  // Parts of the catalogue changed before the store starts.
  std::vector<std::string> changes_;
};

// A free purchase: the provisioning GET, the free payment (method 0, secure, alternate path, amount 0), the
// descriptor GET with the payment's order id, the order notice; then the stand-in runs with the descriptor address
// and the network word. The payment's and the download's waiting popups show while their answers are held; once the
// downloader's window has come and gone the product shows its download buttons.
TEST_F(StorePurchaseTest, FreePurchaseRunsInOrderToTheDownloader) {
  openProduct(kRowFree, kFree);
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  server_->hold({"tls"});
  ASSERT_TRUE(tapBuy());
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requests());
  EXPECT_TRUE(screenShows("purchase_adding", {kWaitingDots}));  // popup 3282
  server_->hold({"text"});
  ASSERT_TRUE(waitForRequestSince(before, isDescriptor)) << describe(requests());
  EXPECT_TRUE(screenShows("purchase_preparing", {kWaitingDots}));  // popup 3281
  server_->release();
  ASSERT_TRUE(waitForRequestSince(before, isOrder)) << describe(requests());
  EXPECT_TRUE(downloaderStartedWith(launchWords())) << downloaderLog();

  const auto log = requests();
  const long provisioning = indexOf(log, before, isProvisioning), payment = indexOf(log, before, isPayment),
             descriptor = indexOf(log, before, isDescriptor), order = indexOf(log, before, isOrder);
  ASSERT_TRUE(provisioning >= 0 && provisioning < payment && payment < descriptor && descriptor < order)
      << describe(log);
  EXPECT_EQ(log[provisioning].path.rfind("/INTF/provision.jsp?P=" + std::string(kFree) + "&", 0), 0u)
      << log[provisioning].line;
  const Request& pay = log[payment];
  EXPECT_TRUE(pay.tls && pay.file() == kAlternatePath) << pay.line;
  EXPECT_EQ(pay.number("method"), 0);
  EXPECT_EQ(pay.number("amount"), 0);
  EXPECT_EQ(pay.fields.at("product_id"), kFree);
  const std::string orderId = pay.fields.at("order_id");
  EXPECT_EQ(orderId.size(), 20u) << orderId;
  const std::string& get = log[descriptor].path;
  EXPECT_EQ(get.rfind("/INTF/buy.jsp?P=" + std::string(kFree) + "&ID=SHOPCL&RM=", 0), 0u) << get;
  EXPECT_NE(get.find("&B=" + orderId + "&TYPE=D&RT=D&PLT=WM"), std::string::npos) << get;
  EXPECT_EQ(log[order].fields.at("order_id"), orderId) << log[order].line;
  EXPECT_EQ(log[order].fields.at("product_id"), kFree) << log[order].line;
  // The store keeps its screen from the display while the downloader's window comes up; a window of the test's
  // stands in for that one: when it goes, the screen shows the count one higher and the download buttons.
  {
    CoveringWindow cover;
    ASSERT_TRUE(cover.shown());
    ASSERT_TRUE(cover.seenBy(storeWindow()));
  }
  EXPECT_TRUE(screenShows("purchase_done"));
}

// ---- the branches that end in a popup or a screen

struct Branch {
  const char* name;
  int row;
  const char* product;
  void (*before)(StorePurchaseTest&);  // before the store starts
  void (*ready)(StorePurchaseTest&);   // once the product shows
  bool buy;                            // whether buy is touched
  const char* picture;                 // what the screen comes to show
  bool provisioned;                    // whether the flow reached the provisioning request
  const char* network;                 // the downloader's network word when the flow ends with it started
};
void PrintTo(const Branch& b, std::ostream* out) { *out << b.name; }

class StorePurchaseBranch : public StorePurchaseTest, public ::testing::WithParamInterface<Branch> {};

TEST_P(StorePurchaseBranch, EndsWithItsPopupOrScreen) {
  const Branch& b = GetParam();
  if (b.before) b.before(*this);
  if (HasFatalFailure()) return;
  openProduct(b.row, b.product);
  if (HasFatalFailure()) return;
  if (b.ready) b.ready(*this);
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  if (b.buy) ASSERT_TRUE(tapBuy());
  if (b.network) {
    EXPECT_TRUE(
        downloaderStartedWith("l0000dlapp CREATE_ACTION DL_CONTENTS " + shopDescriptorAddress() + " " + b.network))
        << downloaderLog();
    // The downloader's window comes and goes (a window of the test's in its place): the product shows as bought.
    CoveringWindow cover;
    EXPECT_TRUE(cover.shown());
    EXPECT_TRUE(cover.seenBy(storeWindow()));
  }
  EXPECT_TRUE(screenShows(b.picture)) << describe(requestsSince(before));
  EXPECT_EQ(indexOf(requests(), before, isProvisioning) >= 0, b.provisioned) << describe(requestsSince(before));
}

using T = StorePurchaseTest;
INSTANTIATE_TEST_SUITE_P(
    Flow, StorePurchaseBranch,
    ::testing::Values(
        // 10,485,760 bytes on a cellular connection: popup 3287, nothing sent; one byte less goes on; Wi-Fi any size.
        Branch{"TenMegabytesOnCellular", kRowBig, kBig, nullptr, nullptr, true, "purchase_popup_too_large", false, nullptr},
        Branch{"OneByteLessOnCellular", kRowJustUnder, kJustUnder, nullptr, nullptr, true, "purchase_bought_just_under", true,
               "3G"},
        Branch{"TenMegabytesOnWifi", kRowBig, kBig, T::wifiOn, nullptr, true, "purchase_bought_big", true, "Wi-Fi"},
        // Provisioning code 1: the handset-not-supported screen names the product and the phone number.
        Branch{"ProvisioningRefused", kRowFree, kFree, nullptr, T::provisioningRefused, true, "purchase_permit_free", true,
               nullptr},
        // No "<dd_url>" in the descriptor answer: popup 3280.
        Branch{"NoDescriptorAddress", kRowFree, kFree, nullptr, T::noDescriptorAddress, true, "purchase_popup_download_failed",
               true, nullptr},
        // No downloader: its install folder's value deleted, or its program file removed: popup 3278.
        Branch{"NoInstallKey", kRowFree, kFree, nullptr, T::noInstallKey, true, "purchase_popup_no_downloader", true, nullptr},
        Branch{"NoDownloaderFile", kRowFree, kFree, nullptr, T::noDownloaderFile, true, "purchase_popup_no_downloader", true,
               nullptr},
        // A member whose age is not known: a free product goes to the identity confirmation (page 26).
        Branch{"FreeForUnknownAge", kRowFree, kFree, T::ageUnknown, nullptr, true, "purchase_confirm_person", true, nullptr},
        // An adult product for an unknown age: popup 3284 on the load, then the adult verification (page 29).
        Branch{"AdultForUnknownAge", kRowAdult, kAdult, T::ageUnknown, nullptr, false, "purchase_confirm_adult", false,
               nullptr}),
    [](const ::testing::TestParamInfo<Branch>& info) { return std::string(info.param.name); });

// An order notice answered 500: popup 3289, and the downloader starts all the same when it closes.
TEST_F(StorePurchaseTest, FailedOrderNoticeStillStartsTheDownloader) {
  openProduct(kRowFree, kFree);
  if (HasFatalFailure()) return;
  answerKindWith(25, 500);
  const size_t before = requests().size();
  ASSERT_TRUE(tapBuy());
  ASSERT_TRUE(waitForRequestSince(before, isOrder)) << describe(requests());
  EXPECT_TRUE(screenShows("purchase_popup_order_failed"));
  EXPECT_TRUE(downloaderStartedWith(launchWords())) << downloaderLog();
}

// Another program's window covers the store while the download is being prepared (popup 3281): the store learns it
// is covered, forgets the exchange, starts no downloader and draws nothing while covered; uncovered, it loads the
// product again and tells the purchase is complete (popup 3292).
TEST_F(StorePurchaseTest, CoveredWhileTheDownloadIsPreparedTellsThePurchaseIsCompleteOnceUncovered) {
  openProduct(kRowFree, kFree);
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  server_->hold({"tls"});
  ASSERT_TRUE(tapBuy());
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requests());
  server_->hold({"text"});
  ASSERT_TRUE(waitForRequestSince(before, isDescriptor)) << describe(requests());
  EXPECT_TRUE(screenShows("purchase_preparing", {kWaitingDots}));  // popup 3281
  {
    CoveringWindow cover;
    ASSERT_TRUE(cover.shown());
    // Covered, the store closes its popups and goes back to the product's first tab beneath the window, but draws
    // nothing of it over the window above: once it has taken the news (and the messages after it, each of which
    // ends with its dirty areas drawn), the screen is as the store left it.
    ASSERT_TRUE(cover.seenBy(storeWindow()));
    EXPECT_TRUE(screenShows("purchase_preparing", {kWaitingDots}));
  }
  EXPECT_TRUE(screenShows("purchase_popup_completed"));
  server_->release();
  EXPECT_EQ(indexOf(requests(), before, isOrder), -1) << describe(requestsSince(before));
  EXPECT_EQ(downloaderLog().find("args "), std::string::npos) << downloaderLog();
}

// CLEAR while the free payment's answer is on its way and its waiting popup stands is taken and changes nothing:
// the payment goes on to the descriptor, the order notice and the downloader.
TEST_F(StorePurchaseTest, ClearWhileThePaymentPopupStandsChangesNothing) {
  openProduct(kRowFree, kFree);
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  server_->hold({"tls"});
  ASSERT_TRUE(tapBuy());
  ASSERT_TRUE(waitForRequestSince(before, isPayment)) << describe(requests());
  EXPECT_TRUE(screenShows("purchase_adding", {kWaitingDots}));
  ASSERT_TRUE(key("clear"));
  EXPECT_TRUE(screenShows("purchase_adding", {kWaitingDots}));
  server_->release();
  ASSERT_TRUE(waitForRequestSince(before, isOrder)) << describe(requestsSince(before));
  EXPECT_TRUE(downloaderStartedWith(launchWords())) << downloaderLog();
  EXPECT_EQ(indexOf(requests(), before + 1, [](const Request& r) { return isDetailOf(r, kFree); }), -1)
      << "no reload: " << describe(requestsSince(before));
}

// An adult product opened directly by a member of 17: popup 3286, and the screen closes back to the home screen.
TEST_F(StorePurchaseTest, AdultProductForAMinorClosesTheScreen) {
  const std::string home = "\"home\": {\"banners\": [\"" + std::string(kReviewed) + "\", \"" + kFree +
                           "\"], \"products\": [\"" + kAdult + "\"]}";
  changeCatalogue(std::string("\"member\": {\"first\": true, \"birth\": \"") + bornYearsAgo(17) +
                  "\", \"member_id\": \"member01\", \"name\": \"member\", \"adult\": false, \"status\": "
                  "\"US000501\"}, " +
                  home);
  startHome();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(openFromHome(0, kAdult)) << describe(requests());
  // The popup stands while the screen below still moves: its scroll bar fades and the menu's mark slides.
  EXPECT_TRUE(screenShows("purchase_popup_minor_restricted", {kScrollBar, kMenuMark}));
  EXPECT_TRUE(screenShows("purchase_home_after_minor", {kHomeNoticeLine}));
}

// The wish button: the first time popup 3275, the second popup 3277 (the product is on the list already).
TEST_F(StorePurchaseTest, WishAddedThenAlreadyThere) {
  openProduct(kRowReviewed, kReviewed);
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  ASSERT_TRUE(tapWish());
  ASSERT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(13); })) << describe(requests());
  EXPECT_TRUE(screenShows("purchase_popup_wish_added"));
  ASSERT_TRUE(touch(kPopupButtonX, kPopupButtonY));  // its button closes it before its time
  ASSERT_TRUE(settled());
  ASSERT_TRUE(tapWish());
  EXPECT_TRUE(screenShows("purchase_popup_wish_present"));
  auto log = requests();
  int wishes = 0;
  for (size_t i = before; i < log.size(); ++i)
    wishes += log[i].isPost(13) && log[i].fields.at("product_id") == kReviewed;
  EXPECT_EQ(wishes, 2) << describe(log);
}

}  // namespace
}  // namespace store_product_test
