// The notice list, the notice detail and the store guide as the handset runs them: the product screens' fixture
// (product_fixture.h on the home fixture: the real store, the application manager, upgrade_peer at the downloader's
// path) on the notice store of notice_shop.py (the small store with three notices), with the expected pictures of
// this folder (STORE_HOME_RECORD records them as there).
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "product_fixture.h"

namespace {

using store_home_test::kTop;
using store_test::Request;

// The home screen's notice line (the first line of its body, below the search bar and menu of 150 pixels).
constexpr int kNoticeLineY = kTop + 150 + 23;
// The common header's keys (the strip at y 670, 78 high; 120 pixels a key): home, my page, search, back.
constexpr int kHeaderY = kTop + 670 + 39;
constexpr int kHomeKeyX = 60;
// The notice list's rows (86 pixels each, below the title band of 84).
constexpr int kNoticeRowsTop = kTop + 84;
constexpr int kNoticeRowHeight = 86;
// The notice detail's previous and next keys (the key bar at the foot of its body).
constexpr int kStepKeysY = kTop + 84 + 506 + 40;
constexpr int kPreviousX = 130;
constexpr int kNextX = 350;
// The store guide's tabs (120 pixels each at the top of its body) and the first tab's index entries (96 pixels each
// in the bar below the tabs).
constexpr int kGuideTabY = kTop + 84 + 30;
constexpr int kGuideIndexY = kTop + 84 + 60 + 30;
// The scroll bars at the right edge of the notice list's and the guide's panes, shown while a pane moves and hidden
// 700 ms after: left out of the comparisons.
const std::vector<store_home_test::Area> kScrollBars = {{466, kTop + 84, 14, 586}};

// On the product screens' fixture for its waits, with the notice store instead of the product store.
class StoreNoticeGuideTest : public store_product_test::StoreProductTest {
 protected:
  std::string shopScript() const override { return NOTICE_SHOP; }
  std::string expectedScreens() const override { return NOTICE_EXPECTED; }
  static std::function<bool(const Request&)> noticeRequest(const std::string& id) {
    return [id](const Request& r) { return r.isPost(23) && r.fields.count("notice_id") && r.fields.at("notice_id") == id; };
  }
  // Touches (x, y) and waits for the kind-23 request of the notice `id` after it.
  bool touchForNotice(int x, int y, const std::string& id) {
    size_t before = requests().size();
    return touch(x, y) && waitForRequestSince(before, noticeRequest(id));
  }
};

// One road through the screens: the home notice line opens the list of the three notices (badges 1 to 3); the second
// row opens its notice with a kind-23 request of its id; next steps to the third and, from the last, wraps to the
// first; previous from the first wraps to the last. A request cancelled with the back key leaves "공지사항이 없습니다.".
// Then the store guide from the home screen's header.
TEST_F(StoreNoticeGuideTest, NoticesThenGuide) {
  startStore();
  waitForHomeChain();
  ASSERT_TRUE(screenShows("home_notice_line", {{0, kTop + 150 + 46, 480, 800}}));
  ASSERT_TRUE(touch(240, kNoticeLineY));
  ASSERT_TRUE(screenShows("notice_list", kScrollBars));

  ASSERT_TRUE(touchForNotice(240, kNoticeRowsTop + kNoticeRowHeight + kNoticeRowHeight / 2, "N0002"))
      << describe(requests());
  EXPECT_TRUE(screenShows("notice_detail_2"));
  ASSERT_TRUE(touchForNotice(kNextX, kStepKeysY, "N0003")) << describe(requests());
  EXPECT_TRUE(screenShows("notice_detail_3"));
  ASSERT_TRUE(touchForNotice(kNextX, kStepKeysY, "N0001")) << describe(requests());
  EXPECT_TRUE(screenShows("notice_detail_1"));
  ASSERT_TRUE(touchForNotice(kPreviousX, kStepKeysY, "N0003")) << describe(requests());
  EXPECT_TRUE(screenShows("notice_detail_3"));

  // The next request waits at the server; the back key cancels it.
  server_->hold({"plain", "tls"});
  ASSERT_TRUE(touchForNotice(kPreviousX, kStepKeysY, "N0002")) << describe(requests());
  ASSERT_TRUE(key("clear"));
  EXPECT_TRUE(screenShows("notice_cancelled"));
  server_->release();

  // Header 800 goes back to the home screen; there it opens the store guide, whose information lines wait for the
  // count badge. The index entries scroll the first tab to its sections; the last tab shows the information lines.
  ASSERT_TRUE(touch(kHomeKeyX, kHeaderY));
  EXPECT_TRUE(screenShows("home_notice_line", {{0, kTop + 150 + 46, 480, 800}}));
  // The guide asks for the count badge unless a page still holds it; a count that arrives later shows the first
  // tab again, so the screen comes to rest before the tabs are pressed.
  ASSERT_TRUE(touch(kHomeKeyX, kHeaderY));
  ASSERT_TRUE(screenSettles());
  EXPECT_TRUE(screenShows("guide_first_tab", kScrollBars));
  for (int entry : {1, 2, 3, 4}) {
    SCOPED_TRACE(entry);
    ASSERT_TRUE(touch(96 * entry + 48, kGuideIndexY));
    EXPECT_TRUE(screenShows("guide_index_" + std::to_string(entry), kScrollBars));
  }
  ASSERT_TRUE(touch(420, kGuideTabY));
  EXPECT_TRUE(screenShows("guide_information", kScrollBars));
}

// On the handset whose model code is "LGF5" the three information lines stand at y 13, 33 and 53 of their box.
TEST_F(StoreNoticeGuideTest, GuideInformationOnLgf5) {
  // The handset's device values: maker "LG" and a model code beginning "F5" make the code "LGF5".
  const std::string sysinfo = hostPath("\\VARN\\system\\SCH-M710\\sysinfo.xml");
  std::string values = hs_test::readFile(sysinfo);
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"VENDOR=SS", "VENDOR=LG"}, {"MODEL_CODE=M710", "MODEL_CODE=F510"}}) {
    size_t at = values.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    values.replace(at, from.size(), to);
  }
  std::ofstream(sysinfo, std::ios::binary) << values;
  startStore();
  waitForHomeChain();
  // The connection notice may still stand in front of the home screen, swallowing touches.
  ASSERT_TRUE(screenSettles());
  ASSERT_TRUE(touch(kHomeKeyX, kHeaderY));
  ASSERT_TRUE(screenSettles());
  ASSERT_TRUE(touch(420, kGuideTabY));
  EXPECT_TRUE(screenShows("guide_information_lgf5", kScrollBars));
}

}  // namespace
