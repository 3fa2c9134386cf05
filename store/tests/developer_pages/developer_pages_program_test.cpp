// The developer screens on the handset's screen: the store's program with its first screen replaced
// (developer_pages_peer.cpp) opens the server mode, information, image test, HTTP, GPOS and member data screens one
// after the other, each compared with its expected picture and driven by touches and keys as a user drives it; the
// server mode chosen there is the mode of the store's next start, which the server's log shows.
#include <fstream>
#include <string>
#include <vector>

#include "store_home_fixture.h"

namespace store_developer_pages_test {
namespace {

using store_home_test::kTop;
using store_test::Request;

// The window's places (screen pixels): the staging mode button, the header's back button, the image test's buttons.
constexpr int kStagingX = 240, kStagingY = kTop + 84 + 60 + 62 + 28;
constexpr int kBackX = 420, kBackY = kTop + 670 + 39;
constexpr int kLeakX = 240;
constexpr int leakY(int row) { return kTop + 84 + 20 + 80 * row + 32; }

class DeveloperPagesProgramTest : public store_home_test::StoreHomeTest {
 protected:
  std::string expectedScreens() const override { return DEVELOPER_PAGES_EXPECTED; }

  void SetUp() override {
    StoreHomeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hs_test::install(PAGES_PEER, kPeerPath));
  }

  // The staging endpoints at this server, the commercial ones at a port where nothing listens: a request that
  // reaches the server went to a staging endpoint.
  void pointOnlyStagingAtTheServer() const {
    for (auto [kind, plain, secure] : {std::tuple<const char*, const char*, const char*>{"Store", "plain", "tls"},
                                       {"Alternate", "plain", "tls"},
                                       {"Payment", "payment", "payment_tls"},
                                       {"Descriptor", "text", "text_tls"},
                                       {"Provisioning", "text", "text_tls"}}) {
      for (const char* mode : {"Staging", ""}) {
        const bool staging = *mode != 0;
        const std::string name = std::string(mode) + kind;
        ASSERT_TRUE(store_test::setStoreSetting(name + "Host", "localhost"));
        ASSERT_TRUE(store_test::setStoreSetting(name + "Port", staging ? std::to_string(server_->port(plain)) : "1"));
        ASSERT_TRUE(
            store_test::setStoreSetting(name + "SecurePort", staging ? std::to_string(server_->port(secure)) : "1"));
      }
    }
  }

  // Whether the screen comes to differ from `last` (the screen before the step) and then shows the picture `name`,
  // which becomes `last`.
  bool nextShows(const std::string& name, hs_test::RgbImage& last) {
    hs_test::RgbImage shot;
    if (!hs_test::waitFor([&] { return screenshot(shot) && differing(last, shot, {}) > 1000; }, store_home_test::kSlowMs)) {
      ADD_FAILURE() << "the screen does not change before " << name;
      return false;
    }
    return screenShows(name) && screenshot(last);
  }

  static constexpr const char* kPeerPath = "\\VARN\\app\\m100s00301\\pagespeer.exe";
  static constexpr const char16_t kPeerProgram[] = u"\\VARN\\app\\m100s00301\\pagespeer.exe";
};

// One road through the screens: the server mode screen shows commercial, a touch on staging selects it and writes
// the mode file; information, the image test (whose buttons keep, use, cycle and destroy the picture without a
// change on the screen), the empty HTTP screen and the GPOS page, which a select key leaves standing and the second
// soft key closes; the member data screen of a fresh record, whose back button ends the store. The store started
// again sends its start-up requests to the staging endpoints.
TEST_F(DeveloperPagesProgramTest, DeveloperScreensOneAfterTheOtherAndTheStagingStart) {
  std::filesystem::copy_file(SPLASH_PICTURE, storeHome() + "/loading_bg.png",
                             std::filesystem::copy_options::overwrite_existing);
  // The addresses the server mode screen shows of the commercial mode: the build's ports, not the server's.
  ASSERT_TRUE(store_test::setStoreSetting("StoreSecurePort", "444"));
  ASSERT_TRUE(store_test::setStoreSetting("DescriptorPort", "7004"));
  hs_test::RgbImage last;
  ASSERT_TRUE(screenshot(last));
  HANDLE peer = programs_.start(kPeerProgram, store_home_test::wide("VARN_NORMAL_ m100s00301 pages 33 34 36 31 28 35"));
  ASSERT_NE(peer, nullptr);

  ASSERT_TRUE(nextShows("server_setting_commercial", last));
  ASSERT_TRUE(touch(kStagingX, kStagingY));
  ASSERT_TRUE(nextShows("server_setting_staging", last));
  EXPECT_EQ(hs_test::readFile(storeHome() + "/info/ServerMode.dat"),
            std::string("SERVER_MODE_STAGING") + std::string(13, '\0'));
  EXPECT_FALSE(std::filesystem::exists(storeHome() + "/info/ServerMode.dat.new"));

  ASSERT_TRUE(touch(kBackX, kBackY));
  ASSERT_TRUE(nextShows("information", last));

  ASSERT_TRUE(touch(kBackX, kBackY));
  ASSERT_TRUE(nextShows("image_test", last));
  for (int row : {1, 1, 2, 0, 3, 3}) {
    ASSERT_TRUE(touch(kLeakX, leakY(row)));
    ASSERT_TRUE(screenShows("image_test")) << "after button row " << row;
  }

  ASSERT_TRUE(touch(kBackX, kBackY));
  ASSERT_TRUE(nextShows("http", last));

  ASSERT_TRUE(touch(kBackX, kBackY));
  ASSERT_TRUE(nextShows("gpos", last));
  ASSERT_TRUE(key("select"));
  ASSERT_TRUE(key("soft1"));
  ASSERT_TRUE(screenShows("gpos"));
  ASSERT_TRUE(key("soft2"));

  ASSERT_TRUE(nextShows("member_data_fresh", last));
  ASSERT_TRUE(touch(kBackX, kBackY));
  ASSERT_TRUE(ends(peer)) << "the member data screen's back button did not end the store";

  // The next start: the mode file names staging, and only the staging endpoints lead to the server.
  pointOnlyStagingAtTheServer();
  if (HasFatalFailure()) return;
  const size_t before = requests().size();
  ASSERT_NE(startStore(), nullptr);
  std::vector<Request> log = waitForHomeChain();
  std::vector<Request> store;
  for (size_t i = before; i < log.size(); ++i)
    if (log[i].port == "plain" || log[i].port == "tls") store.push_back(log[i]);
  ASSERT_FALSE(store.empty()) << describe(log);
  EXPECT_TRUE(store.back().isPost(31)) << describe(log);
  for (const Request& r : store) {
    const std::string host = "localhost:" + std::to_string(server_->port(r.port));
    auto header = std::find_if(r.headers.begin(), r.headers.end(), [](const auto& h) { return h.first == "Host"; });
    ASSERT_NE(header, r.headers.end()) << r.line;
    EXPECT_EQ(header->second, host) << r.line;
  }
}

}  // namespace
}  // namespace store_developer_pages_test
