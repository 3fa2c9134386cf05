// The product screens as the handset runs them: the home fixture (store_home_fixture.h: the real store, the
// application manager, the self-upgrade program, upgrade_peer at the downloader's path writing "peer.log") on the
// product store of product_shop.py instead of the small store, with the expected pictures of this folder
// (PRODUCT_EXPECTED; STORE_HOME_RECORD records them as there).
//
// The product store's home lists hold the six products below in this order (every tab but the second, whose list
// holds the two of kPair); the member is an adult whose age is known. A test changes what the server answers
// before it starts the store: changeCatalogue (top-level parts of the catalogue, the server restarted),
// serveFile (another provisioning or descriptor answer), answerKindWith (an HTTP status for a kind).
//
// A test program built on it: store_product_program(NAME SOURCES ...) in this folder's CMakeLists.txt.
#pragma once
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "store_home_fixture.h"

namespace store_product_test {

using store_home_test::Area;
using store_home_test::kSlowMs;
using store_home_test::kDownloaderPath;
using store_home_test::kTop;
using store_test::Request;

// The products of product_shop.py, by their place in the home lists.
constexpr const char* kReviewed = "0000500001";   // paid (1,500), six reviews, four screenshots
constexpr const char* kFree = "0000500002";       // free, two reviews, a wide provider
constexpr const char* kOwned = "0000500003";      // owned; in the purchase list with its last flag set
constexpr const char* kAdult = "0000500004";      // restricted to adults (grade 4)
constexpr const char* kBig = "0000500005";        // free, 10,485,760 bytes
constexpr const char* kJustUnder = "0000500006";  // free, one byte less
constexpr const char* kProducts[] = {kReviewed, kFree, kOwned, kAdult, kBig, kJustUnder};
constexpr const char* kPair[] = {kFree, kReviewed};  // the second tab's list of two
constexpr const char* kOwnedOrder = "M0000000010000000001";
// The paged list: category "C0001" of DP05, 50 products "0000600001".. (5 pages of 10).
constexpr const char* kPagedDp = "DP05";
constexpr const char* kPagedCategory = "C0001";
constexpr int kPagedCount = 50;
constexpr const char* kTextPort = "text";
// Where the product screen shows the product's icon (its thumbnail) while its content is at the top.
constexpr int kProductIconX = 22, kProductIconY = kTop + 234;

// The home screen's tabs and rows (store_home_fixture.h).
using store_home_test::kHomeRowHeight;
using store_home_test::kHomeRowsTop;
using store_home_test::kHomeTabX;
using store_home_test::kHomeTabY;

class StoreProductTest : public store_home_test::StoreHomeTest {
 protected:
  std::string shopScript() const override { return PRODUCT_SHOP; }
  std::string expectedScreens() const override { return PRODUCT_EXPECTED; }

  // ---- what the server answers (before the store starts)

  // Top-level parts of the catalogue replaced (a JSON object's members, e.g. "\"member\": {...}"); the server
  // restarts on it and the store is pointed at it again.
  void changeCatalogue(const std::string& members) {
    {
      std::ofstream out(work_ + "/changes.json", std::ios::binary);
      out << "{" << members << "}";
    }
    startServer();
  }
  // The member: whether the first flag (age known) is set and the birth date "YYMMDD".
  void useMember(bool ageKnown, const std::string& birth) {
    changeCatalogue(std::string("\"member\": {\"first\": ") + (ageKnown ? "true" : "false") + ", \"birth\": \"" +
                    birth + "\", \"member_id\": \"member01\", \"name\": \"member\", \"adult\": " +
                    (ageKnown ? "true" : "false") + ", \"status\": \"US000501\"}");
  }
  // The birth date "YYMMDD" of someone `years` old today (born on this day `years` years ago, less a day).
  static std::string bornYearsAgo(int years) {
    std::time_t now = std::time(nullptr) - 86400;
    std::tm local{};
    localtime_r(&now, &local);
    char text[8];
    std::snprintf(text, sizeof text, "%02d%02d%02d", (local.tm_year + 1900 - years) % 100, local.tm_mon + 1,
                  local.tm_mday);
    return text;
  }
  // A GET of this path ("INTF/provision.jsp", "INTF/buy.jsp", ...) answered with `text` (the ".jsp" answers with
  // "${TEXT}" standing for the text port's address), in place of the shop's own.
  void serveFile(const std::string& path, const std::string& text) const {
    std::filesystem::path file = std::filesystem::path(work_) / "files" / path;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file.string() + ".tmp", std::ios::binary) << text;
    std::filesystem::rename(file.string() + ".tmp", file);
  }
  // POSTs of `kind` answered with this HTTP status and no body (0: as the catalogue says again).
  void answerKindWith(int kind, int status) const {
    std::string file = work_ + "/status";
    if (status == 0) {
      std::filesystem::remove(file);
      return;
    }
    std::ofstream(file + ".tmp") << kind << " " << status << "\n";
    std::filesystem::rename(file + ".tmp", file);
  }
  // The provisioning answer with this code; a descriptor answer with this address or none ("").
  static std::string provisioning(int code) {
    return "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<result><code>" + std::to_string(code) + "</code></result>\n";
  }
  static std::string descriptor(const std::string& address) {
    return "<?xml version=\"1.0\" encoding=\"euc-kr\"?>\n<result><code>0</code>" +
           (address.empty() ? std::string() : "<dd_url>" + address + "</dd_url>") + "</result>\n";
  }
  // The descriptor address the shop's own "INTF/buy.jsp" answers.
  std::string shopDescriptorAddress() const {
    return "http://localhost:" + std::to_string(server_->port(kTextPort)) + "/dd/product.dd";
  }

  // ---- the store and its home screen

  // Starts the store and waits until its home screen's chain ended with the count badge.
  void startHome() {
    startStore();
    ASSERT_TRUE(waitForRequest([](const Request& r) { return r.isPost(31); })) << describe(requests());
  }
  // The thumbnail of a product of kProducts.
  hs_test::RgbImage productThumbnail(const char* product) const {
    for (size_t i = 0; i < std::size(kProducts); ++i)
      if (std::string(kProducts[i]) == product) {
        char name[16];
        std::snprintf(name, sizeof name, "/img/p%02zu.png", i + 1);
        return store_home_test::picture(shop_ + name);
      }
    ADD_FAILURE() << "no thumbnail for " << product;
    return {};
  }
  // Touches the home tab (0 to 2; the tab shown at the start sends none) from the list shown at the start, and
  // waits until the screen has taken the tab's list (switchHomeTab, on the second row: the best-seller tabs' first
  // row carries a badge); the tab's request (kind 2).
  Request chooseHomeTab(int tab) {
    std::vector<Request> since =
        switchHomeTab(tab, 1, productThumbnail(kProducts[1]), productThumbnail(tab == 1 ? kPair[1] : kProducts[1]));
    for (const Request& r : since)
      if (r.isPost(2)) return r;
    ADD_FAILURE() << "no list asked for by tab " << tab << "\n" << describe(since);
    return {};
  }
  // Touches the home screen's row `i` (from 0) of the shown tab.
  static bool touchHomeRow(int i) { return touch(240, kHomeRowsTop + kHomeRowHeight / 2 + kHomeRowHeight * i); }
  // Touches home row `i` and waits for the product screen's detail request of `product`.
  bool openFromHome(int i, const std::string& product) {
    size_t before = requests().size();
    if (!touchHomeRow(i)) return false;
    return waitForRequestSince(before, [&](const Request& r) { return isDetailOf(r, product); });
  }

  // Whether the product screen comes to show the icon of `product` (one of kProducts). The screen's content takes
  // no touches from the product's request until its icon has come (a buy or step touch before that finds nothing);
  // the icon shown tells both that its answers have been taken and that the content takes touches again.
  bool productShown(const char* product) { return showsNear(productThumbnail(product), kProductIconX, kProductIconY); }

  // Waits until two screenshots in a row agree (the screen has come to rest); false at the deadline.
  bool screenSettles(int ms = kSlowMs) const {
    hs_test::RgbImage last, shot;
    return hs_test::waitFor(
        [&] {
          if (!screenshot(shot)) return false;
          bool same = last.width == shot.width && differing(last, shot, {}) == 0;
          last = shot;
          return same;
        },
        ms);
  }

  // ---- the server's log

  static bool isDetailOf(const Request& r, const std::string& product) {
    return r.isPost(6) && r.fields.count("product_id") && r.fields.at("product_id") == product;
  }
  // Waits for a request that `match` picks among those after the first `before`.
  bool waitForRequestSince(size_t before, const std::function<bool(const Request&)>& match, int ms = kSlowMs) const {
    auto pick = [&](const std::vector<Request>& l) {
      for (size_t i = before; i < l.size(); ++i)
        if (match(l[i])) return true;
      return false;
    };
    return pick(waitForRequests(pick, ms));
  }
  // The requests after the first `before`.
  std::vector<Request> requestsSince(size_t before) const {
    std::vector<Request> log = requests();
    return std::vector<Request>(log.begin() + static_cast<long>(std::min(before, log.size())), log.end());
  }
};

}  // namespace store_product_test
