// The developer area as the handset runs it (product_fixture.h: the real store on the product store, upgrade_peer
// at the downloader's path): the hidden word typed into the search screen's field (opened from the home screen's
// header) replaces every screen with the developer index; its test button opens the test screen, whose download
// buttons start the downloader with mode 0 and the descriptor addresses of the settings (or the default), whose pack
// button packs the store's own screen files into "header.h" and "resources.res", whose unpack button gives them back
// byte for byte, whose cache button clears the image cache and whose repaint button shows the pool's picture; back
// on the test screen shows the index again. The index also opens the data-charge guide, whose OK with the box
// checked keeps the choice and gives way to the home screen.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "product_fixture.h"

namespace store_home_test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDeveloperCode = "#*#*7171*#*#";
// The common header's search and back buttons; the search screen's field.
constexpr int kHeaderSearchX = 300, kBackX = 420, kHeaderY = kTop + 670 + 39;
constexpr int kRequestFieldX = 240, kRequestFieldY = kTop + 150 + 180;
// The index's buttons: two columns of 228 by 31 from (8, 66) of the screen, 35 pixels a row; the test button is
// the 25th.
constexpr int kTestButtonX = 8 + 114, kTestButtonY = kTop + 60 + 6 + 12 * 35 + 15;
// The data-charge guide's button is the 27th, in the row below the test button.
constexpr int kChargeButtonY = kTestButtonY + 35;
// The data-charge guide: its check box (65 by 48 at (0, 464)) and OK (436 by 56 at (22, 592)).
constexpr int kChargeBoxX = 32, kChargeBoxY = kTop + 464 + 24;
constexpr int kChargeOkX = 240, kChargeOkY = kTop + 592 + 28;
// The test screen's buttons: two columns of 216 by 64 from (20, 190), 78 pixels a row.
constexpr int kTestColumnX[2] = {20 + 108, 244 + 108};
constexpr int testRowY(int row) { return kTop + 60 + 130 + row * 78 + 32; }
constexpr const char* kSettingsKey = "HKLM\\Software\\Morvane\\Store";
const char* const kKept[] = {"QVIndex.res",        "QVMemberPolicyView.res", "mrxs30.res",       "QVMain.res",
                             "QVResourcePool.res", "QVMyGuide.res",          "QVChargeGuide.res"};

std::map<std::string, std::string> filesOf(const std::string& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  // The store may be packing or unpacking meanwhile: no step may throw.
  for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::end(it); it.increment(ec))
    if (it->is_regular_file(ec)) files[it->path().filename().string()] = hs_test::readFile(it->path().string());
  return files;
}

class StoreDeveloperTest : public store_product_test::StoreProductTest {
 protected:
  std::string expectedScreens() const override { return DEVELOPER_EXPECTED; }
  // The files below the image cache's folder.
  int cachedFiles() const {
    int n = 0;
    std::error_code ec;
    // The store may be removing them meanwhile: no step may throw.
    auto it = fs::recursive_directory_iterator(storeHome() + "/cache", ec);
    for (; !ec && it != fs::end(it); it.increment(ec))
      n += it->is_regular_file(ec);
    return n;
  }
  // Starts the store and types the hidden word into the search screen's field; whether the index came.
  bool indexShown() {
    startHome();
    return !HasFatalFailure() && screenSettles() && touch(kHeaderSearchX, kHeaderY) && screenSettles() &&
           enter(kRequestFieldX, kRequestFieldY, kDeveloperCode) && screenShows("developer_index");
  }
  bool downloaderNoted(const std::string& url) const {
    return hs_test::waitForLine(folderOf(kDownloaderPath) + "/peer.log",
                                "args l0000dlapp CREATE_ACTION DL_CONTENTS " + url + " 3G", kSlowMs);
  }
};

TEST_F(StoreDeveloperTest, HiddenWordIndexAndTestScreen) {
  const std::string mine = "http://127.0.0.1:" + std::to_string(server_->port("text")) + "/plushead/mine.dd";
  setRegistry(kSettingsKey, "TestDescriptorUrl", mine);
  // The stand-in notes its command line and ends at once.
  std::ofstream(folderOf(kDownloaderPath) + "/peer.stop").close();
  ASSERT_TRUE(indexShown());
  const bool thumbnailsKept = cachedFiles() > 0;

  ASSERT_TRUE(touch(kTestButtonX, kTestButtonY));
  EXPECT_TRUE(screenShows("developer_test"));

  // The downloads: the setting's address, then the default of the second.
  ASSERT_TRUE(touch(kTestColumnX[0], testRowY(0)));
  EXPECT_TRUE(downloaderNoted(mine)) << downloaderLog();
  ASSERT_TRUE(touch(kTestColumnX[1], testRowY(0)));
  EXPECT_TRUE(downloaderNoted("http://devbuy.kivo.mrx:7004/d.jsp?t=0000000001")) << downloaderLog();

  // The pack: every screen file but the seven the store starts with goes into the pack, whose table names them
  // with their sizes; the unpack gives every one back.
  const std::string home = storeHome(), resources = home + "/resources";
  const auto before = filesOf(resources);
  ASSERT_GT(before.size(), 30u);
  ASSERT_TRUE(touch(kTestColumnX[1], testRowY(3)));
  ASSERT_TRUE(hs_test::waitFor([&] { return filesOf(resources).size() == 7; }, kSlowMs)) << filesOf(resources).size();
  ASSERT_TRUE(hs_test::waitFor([&] { return fs::exists(home + "/header.h"); }, kSlowMs));
  const std::string table = hs_test::readFile(home + "/header.h");
  ASSERT_EQ(table.size(), 1800u);
  size_t total = 0, packed = 0;
  for (size_t i = 0; i < 50; ++i) {
    const unsigned char* size = reinterpret_cast<const unsigned char*>(table.data() + i * 36 + 32);
    size_t n = size[0] | (size[1] << 8) | (size[2] << 16) | (static_cast<size_t>(size[3]) << 24);
    if (!n) continue;
    std::string name(table.data() + i * 36);
    ASSERT_TRUE(before.count(name)) << name;
    EXPECT_EQ(before.at(name).size(), n) << name;
    total += n, ++packed;
  }
  EXPECT_EQ(packed, before.size() - 7);
  EXPECT_EQ(fs::file_size(home + "/resources.res"), total);
  for (const char* name : kKept) EXPECT_EQ(filesOf(resources)[name], before.at(name)) << name;

  ASSERT_TRUE(touch(kTestColumnX[0], testRowY(4)));
  ASSERT_TRUE(hs_test::waitFor([&] { return !fs::exists(home + "/header.h") && !fs::exists(home + "/resources.res"); },
                               kSlowMs));
  EXPECT_EQ(filesOf(resources), before);

  // The image cache: the home screen's thumbnails are gone (the cache makes its empty folders again).
  EXPECT_TRUE(thumbnailsKept);
  ASSERT_TRUE(touch(kTestColumnX[1], testRowY(4)));
  EXPECT_TRUE(hs_test::waitFor([&] { return cachedFiles() == 0; }, kSlowMs)) << cachedFiles();

  // The repaint test shows the pool's picture in the label.
  ASSERT_TRUE(touch(kTestColumnX[1], testRowY(5)));
  EXPECT_TRUE(screenShows("developer_repaint"));

  ASSERT_TRUE(touch(kBackX, kHeaderY));
  EXPECT_TRUE(screenShows("developer_index"));
}

// The index's charge button opens the data-charge guide with its box unchecked; the box checked and OK pressed,
// the store keeps the 23-byte marker and the home screen takes the guide's place, loading its lists anew.
TEST_F(StoreDeveloperTest, ChargeGuideFromTheIndex) {
  ASSERT_TRUE(indexShown());

  ASSERT_TRUE(touch(kTestButtonX, kChargeButtonY));
  EXPECT_TRUE(screenShows("charge_guide"));
  ASSERT_TRUE(touch(kChargeBoxX, kChargeBoxY));
  EXPECT_TRUE(screenShows("charge_guide_checked"));

  const std::string marker = storeHome() + "/info/QVChargeGuide.dat";
  EXPECT_FALSE(fs::exists(marker));
  const size_t before = requests().size();
  ASSERT_TRUE(touch(kChargeOkX, kChargeOkY));
  EXPECT_TRUE(waitForRequestSince(before, [](const Request& r) { return r.isPost(31); })) << describe(requests());
  EXPECT_EQ(hs_test::readFile(marker), std::string("Don't Show ChargeGuide\0", 23));
}

}  // namespace
}  // namespace store_home_test
