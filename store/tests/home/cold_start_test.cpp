// The store's cold start on a fresh handset: the connection notice for the network in use stands while the
// self-upgrade program asks the upgrade server (held back by the server until the notice has been seen); then the
// server sees the store's requests of the home screen's chain, one after the other: the member, the lists, the
// banners, the first ten rows' thumbnails, the notices and the count badge.
#include <ostream>
#include <string>
#include <vector>

#include "store_home_fixture.h"

namespace store_home_test {
namespace {

// The notice's animation (its five frames' bounds together): the UI parts' test looks at it; here the notice's
// window and lines.
const Area kNoticeAnimation{0, 36, 480, 416};

struct ColdStart {
  const char* name;
  bool wifi;
  const char* notice;  // its expected picture
};

void PrintTo(const ColdStart& c, std::ostream* out) { *out << c.name; }

class StoreColdStart : public StoreHomeTest, public ::testing::WithParamInterface<ColdStart> {};

// The store's requests after the upgrade check, as the chain sends them.
void expectChain(const std::vector<Request>& log) {
  std::vector<Request> chain;
  for (const Request& r : log)
    if (r.port.rfind("upgrade", 0) != 0) chain.push_back(r);
  ASSERT_EQ(chain.size(), 17u);
  size_t at = 0;
  const Request& status = chain[at++];
  EXPECT_TRUE(status.isPost(0) && status.tls && status.file() == kStorePath) << status.line;
  const Request& lists = chain[at++];
  EXPECT_TRUE(lists.isPost(2) && lists.file() == kStorePath) << lists.line;
  EXPECT_EQ(lists.number("order"), 3);
  EXPECT_EQ(lists.number("page"), 3);
  EXPECT_EQ(lists.number("size"), 50);
  for (int i = 1; i <= 3; ++i, ++at)
    EXPECT_TRUE(chain[at].method == "GET" && chain[at].file() == "/img/b" + std::to_string(i) + ".png")
        << "banner " << i << ": " << chain[at].line;
  for (int i = 1; i <= 10; ++i, ++at) {
    char thumbnail[32];
    std::snprintf(thumbnail, sizeof thumbnail, "/img/p%02d.png", i);
    EXPECT_TRUE(chain[at].method == "GET" && chain[at].file() == thumbnail) << "row " << i << ": " << chain[at].line;
  }
  const Request& notices = chain[at++];
  EXPECT_TRUE(notices.isPost(22) && notices.file() == kStorePath) << notices.line;
  const Request& badge = chain[at++];
  EXPECT_TRUE(badge.isPost(31) && badge.file() == kAlternatePath) << badge.line;
}

// The notice shows (its network's text) until the upgrade check has its answer; the server's log holds the upgrade
// check first and then the chain, in order, and nothing after it.
TEST_P(StoreColdStart, NoticeThenTheChainInOrder) {
  const ColdStart& c = GetParam();
  ASSERT_EQ(hs_test::ctl(c.wifi ? "wifi on" : "wifi off"), 0);
  server_->hold({"upgrade", "upgrade_tls"});
  HANDLE store = startStore();
  ASSERT_TRUE(waitForRequest([](const Request& r) { return r.port.rfind("upgrade", 0) == 0; }))
      << "no upgrade check: " << describe(requests());
  EXPECT_TRUE(screenShows(c.notice, {kNoticeAnimation}));
  EXPECT_EQ(requests().size(), 1u) << "nothing before the upgrade check's answer: " << describe(requests());
  server_->release();

  auto log = waitForHomeChain();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().port, c.wifi ? "upgrade_tls" : "upgrade");
  expectChain(log);
  // The home screen at rest: banners, the first tab's rows with their thumbnails, the notice line and the badge.
  EXPECT_TRUE(screenShows("home"));
  EXPECT_EQ(requests().size(), log.size()) << "nothing after the badge: " << describe(requests());
  EXPECT_EQ(WaitForSingleObject(store, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the store runs on";
}

INSTANTIATE_TEST_SUITE_P(Network, StoreColdStart,
                         ::testing::Values(ColdStart{"Cellular", false, "notice_cellular"},
                                           ColdStart{"WiFi", true, "notice_wifi"}),
                         [](const ::testing::TestParamInfo<ColdStart>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace store_home_test
