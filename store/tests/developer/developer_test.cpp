// The developer index and test screen in process on the screens' resource files, every other page a bare stand-in:
// the page each index button and header button opens, the test screen's buttons (pages, the loading popup, the
// free memory, the image cache, the test downloads through the downloader's stand-in with the settings' and the
// default descriptor addresses), and the resource pack: packing and unpacking whole files, the table read back
// with Python's struct, the files that stay, and hostile tables that must change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "qv_http_session.h"
#include "qv_image_cache.h"
#include "qv_index.h"
#include "qv_page_manager.h"
#include "qv_request_manager.h"
#include "qv_resource_pack.h"
#include "qv_test.h"
#include "qvlstd.h"
#include "recording_host.h"
#include "screens_process.h"

namespace {

namespace fs = std::filesystem;
using TestApp = store_test::RecordingApp;
TestApp* g_app = nullptr;
std::string g_home;

// Any page but the two under test: it only stands in the history.
class Bare : public QVPage {
 public:
  Bare() { setResource("resources/QVIndex.res", QVIndex::kPackage); }
  void onCreate() override {}
  void onResume() override {}
};

QVPage* pages(int id) {
  if (id == 0) return new QVIndex();
  if (id == 32) return new QVTest();
  return new Bare();
}

std::string readBytes(const std::string& path) { return hs_test::readFile(path); }
void writeBytes(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}
// `n` bytes that differ from file to file.
std::string pattern(int n, int seed) {
  std::string s(static_cast<size_t>(n), '\0');
  for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = static_cast<char>((i * 31 + seed * 7) & 0xFF);
  return s;
}

// Every file below the folder with its bytes (relative paths).
std::map<std::string, std::string> tree(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = readBytes(e.path().string());
  return files;
}

}  // namespace

TApplication* getPlayerApplication(int, char**) { return g_app; }

class DeveloperScreens : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_home = store_test::makeScreensRoot("store_developer_test");
    store_test::startScreensPlatform();
  }

  void SetUp() override {
    g_app = new TestApp();
    ASSERT_TRUE(store_test::installScreensHost(g_app, pages));
    g_badgeCountReceived = 1;
    manager = QVPageManager::getInstance();
    ASSERT_TRUE(manager->openPage(0));
  }

  void TearDown() override {
    QVRequestManager::getInstance()->clearListener();
    QVRequestManager::getInstance()->cancel();
    store_test::removeScreensHost();
    QVRequestManager::destroyInstance();
    QVHttpSession::destroyInstance();
    g_app = nullptr;
    recreateApplication();
  }

  std::string history() const {
    std::string s;
    for (int n = 1; manager->getHistoryId(n) >= 0; ++n)
      s += (s.empty() ? "" : " ") + std::to_string(manager->getHistoryId(n));
    return s;
  }
  // A touch released on the component of the tag, through the top page's event table; whether it was taken.
  bool press(int tag) {
    QVPage* page = manager->getTopPage();
    TComponent* c = page ? page->getRootWindow()->findComponentByTag(tag) : nullptr;
    EXPECT_NE(c, nullptr) << tag;
    if (!c) return false;
    TEvent e;
    e.setComponentEvent(c, 1, 0);
    return page->handleEvent(&e);
  }
  bool pressOwn(int package, int local) { return press(QVPage::resourceId(package, local)); }
  // Back to the index alone.
  void backToIndex() {
    manager->backToRoot(0);
    if (manager->getTopPage() != manager->getPage(0)) manager->replacePage(0);
  }

  QVPageManager* manager = nullptr;
};

// Every button of the index opens its page on top of the index; the header buttons open 22 (from the bottom), 15
// and 9 on top, and back ends the store.
TEST_F(DeveloperScreens, IndexButtonsOpenTheirPages) {
  const int expected[][2] = {{0x03, 11}, {0x04, 12}, {0x05, 13}, {0x06, 1},  {0x07, 3},  {0x08, 4},  {0x09, 5},
                             {0x0a, 6},  {0x0c, 7},  {0x0d, 9},  {0x0e, 10}, {0x0f, 15}, {0x10, 16}, {0x11, 17},
                             {0x12, 18}, {0x13, 19}, {0x14, 30}, {0x15, 21}, {0x16, 22}, {0x18, 24}, {0x19, 25},
                             {0x1a, 26}, {0x1b, 27}, {0x1d, 38}, {0x20, 32}, {0x21, 28}, {0x22, 23}, {0x23, 2},
                             {0x25, 14}, {0x26, 35}, {0x27, 37}, {0x28, 29}, {0x29, 39}, {0x3e8, 8}};
  ASSERT_EQ(sizeof expected / sizeof expected[0], static_cast<size_t>(QVIndex::kButtonCount));
  for (const auto& b : expected) {
    SCOPED_TRACE(b[0]);
    EXPECT_TRUE(pressOwn(QVIndex::kPackage, b[0]));
    EXPECT_EQ(history(), "0 " + std::to_string(b[1]));
    backToIndex();
  }
  const struct {
    int tag;
    const char* history;
  } header[] = {{800, "0 22"}, {801, "0 15"}, {802, "0 9"}};
  for (const auto& h : header) {
    SCOPED_TRACE(h.tag);
    EXPECT_TRUE(press(h.tag));
    EXPECT_EQ(history(), h.history);
    backToIndex();
  }
  EXPECT_EQ(g_app->shutdowns, 0);
  EXPECT_TRUE(press(803));
  EXPECT_EQ(g_app->shutdowns, 1);
}

// The test screen: its page buttons open 31, 33, 34, 36 on top; home and back close it; my page and search open 15
// and 9; the loading popup, the free memory popup, the image cache cleared; the downloads start the stand-in with
// mode 0 and the address of the setting or the default.
TEST_F(DeveloperScreens, TestScreenButtons) {
  ASSERT_TRUE(pressOwn(QVIndex::kPackage, 0x20));
  ASSERT_EQ(history(), "0 32");
  auto* test = dynamic_cast<QVTest*>(manager->getTopPage());
  ASSERT_NE(test, nullptr);
  EXPECT_NE(test->getImageLabel(), nullptr);
  const struct {
    int tag;
    const char* history;
  } cases[] = {{0x07, "0 32 31"}, {0x09, "0 32 33"}, {0x0a, "0 32 34"}, {0x10, "0 32 36"}, {801, "0 32 15"},
               {802, "0 32 9"},   {800, "0"},        {803, "0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tag);
    backToIndex();
    ASSERT_TRUE(manager->openPage(32));
    // The screen's own buttons are never reported handled; the header's are.
    EXPECT_EQ(press(c.tag < 800 ? QVPage::resourceId(QVTest::kPackage, c.tag) : c.tag), c.tag >= 800);
    EXPECT_EQ(history(), c.history);
  }
  backToIndex();
  ASSERT_TRUE(manager->openPage(32));
  test = dynamic_cast<QVTest*>(manager->getTopPage());

  pressOwn(QVTest::kPackage, 0x08);
  EXPECT_TRUE(test->isLoadingShown());
  test->hideLoading();
  pressOwn(QVTest::kPackage, 0x0c);
  EXPECT_TRUE(test->isShowingMessage(3274));
  test->hideMessage();
  pressOwn(QVTest::kPackage, 0x3e8);
  EXPECT_EQ(history(), "0 32");

  writeBytes(g_home + "/cache/list/1.png", pattern(4096, 1));
  writeBytes(g_home + "/cache/banner/2.png", pattern(4096, 2));
  pressOwn(QVTest::kPackage, 0x0f);
  EXPECT_FALSE(fs::exists(g_home + "/cache/list/1.png"));
  EXPECT_FALSE(fs::exists(g_home + "/cache/banner/2.png"));

#ifdef UPGRADE_PEER
  ASSERT_TRUE(hs_test::install(UPGRADE_PEER, "\\VARN\\app\\l0000zeldl\\l0000zeldl.exe"));
  const std::string folder = std::string(std::getenv("VARN_HANDSET_ROOT")) + "/fs/VARN/app/l0000zeldl";
  std::ofstream(folder + "/peer.stop") << "";
  fs::remove(folder + "/peer.log");
  const std::string mine = "http://127.0.0.1:8080/plushead/mine.dd";
  ASSERT_TRUE(store_test::setMachineText(u"Software\\Morvane\\Store", QVTest::kDescriptorSettings[0], mine));
  // A setting that is not a plain-HTTP address in one word gives way to the default.
  ASSERT_TRUE(store_test::setMachineText(u"Software\\Morvane\\Store", QVTest::kDescriptorSettings[1],
                                         "https://127.0.0.1/d.jsp?t=1"));
  QVLStd_setNetworkKind(QVLSTD_NET_CELLULAR);
  pressOwn(QVTest::kPackage, 0x04);
  EXPECT_TRUE(hs_test::waitForLine(folder + "/peer.log", "args l0000dlapp CREATE_ACTION DL_CONTENTS " + mine + " 3G",
                                   60000))
      << hs_test::readFile(folder + "/peer.log");
  pressOwn(QVTest::kPackage, 0x05);
  EXPECT_TRUE(hs_test::waitForLine(folder + "/peer.log",
                                   std::string("args l0000dlapp CREATE_ACTION DL_CONTENTS ") +
                                       QVTest::kDescriptorDefaults[1] + " 3G",
                                   60000))
      << hs_test::readFile(folder + "/peer.log");
#endif
}

// The pack on a folder of its own: "resources/" moved aside for each case and put back after it.
class ResourcePack : public DeveloperScreens {
 protected:
  void SetUp() override {
    DeveloperScreens::SetUp();
    folder = g_home + "/resources";
    fs::remove_all(g_home + "/resources.screens");
    fs::rename(folder, g_home + "/resources.screens");
    fs::create_directories(folder);
  }
  void TearDown() override {
    fs::remove_all(folder);
    fs::rename(g_home + "/resources.screens", folder);
    fs::remove(g_home + "/header.h");
    fs::remove(g_home + "/resources.res");
    DeveloperScreens::TearDown();
  }
  // The table's non-empty entries as Python's struct reads them ("name size" lines), and the file's length first.
  static std::string tableByPython() {
    const std::string out = g_home + "/table.txt";
    const std::string script =
        "import struct,sys\n"
        "b=open(sys.argv[1],'rb').read()\n"
        "print(len(b))\n"
        "for i in range(50):\n"
        "  name,size=struct.unpack_from('<32sI',b,i*36)\n"
        "  if size: print(name.split(b'\\0')[0].decode(),size)\n";
    writeBytes(g_home + "/table.py", script);
    const std::string command =
        "'" VARN_PYTHON "' -S '" + g_home + "/table.py' '" + g_home + "/header.h' > '" + out + "'";
    int rc = std::system(command.c_str());
    return rc == 0 ? readBytes(out) : "python failed";
  }
  std::string folder;
};

// Three files of 10, 20 and 30 bytes beside the seven kept ones: a table of 1800 bytes naming the three with their
// sizes, 60 bytes of data, the three gone and the kept ones in place; the unpack gives them back byte for byte and
// deletes both pack files. A file of 200 KB comes back whole; an empty one stays; a pack waiting to be unpacked is
// never packed over; the kept files alone give an empty pack, and a file beyond 2 MB stays.
TEST_F(ResourcePack, PackAndUnpackKeepEveryFileWhole) {
  const char* kept[] = {"QVIndex.res",        "QVMemberPolicyView.res", "mrxs30.res",       "QVMain.res",
                        "QVResourcePool.res", "QVMyGuide.res",          "QVChargeGuide.res"};
  for (int i = 0; i < 7; ++i) writeBytes(folder + "/" + kept[i], pattern(100 + i, i));
  writeBytes(folder + "/a.res", pattern(10, 11));
  writeBytes(folder + "/b.res", pattern(20, 12));
  writeBytes(folder + "/c.res", pattern(30, 13));
  writeBytes(folder + "/empty.res", "");
  const auto before = tree(folder);

  QVTest::packResources();
  ASSERT_EQ(fs::file_size(g_home + "/header.h"), 1800u);
  EXPECT_EQ(fs::file_size(g_home + "/resources.res"), 60u);
  std::string table = tableByPython();
  EXPECT_EQ(table.substr(0, 5), "1800\n");
  // Listing order is the folder's; each name once with its size.
  for (const char* line : {"a.res 10\n", "b.res 20\n", "c.res 30\n"})
    EXPECT_NE(table.find(line), std::string::npos) << table;
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4) << table;
  auto packed = tree(folder);
  EXPECT_EQ(packed.size(), 8u);
  for (const char* name : kept) EXPECT_EQ(packed[name], before.at(name));
  EXPECT_TRUE(packed.count("empty.res"));

  // Packing again while the pack waits changes nothing.
  const std::string data = readBytes(g_home + "/resources.res");
  QVTest::packResources();
  EXPECT_EQ(readBytes(g_home + "/resources.res"), data);
  EXPECT_EQ(tree(folder), packed);

  EXPECT_EQ(QVTest::unpackResources(), 60);
  EXPECT_EQ(tree(folder), before);
  EXPECT_FALSE(fs::exists(g_home + "/header.h"));
  EXPECT_FALSE(fs::exists(g_home + "/resources.res"));
  EXPECT_EQ(QVTest::unpackResources(), 0);

  // 200 KB, beyond the old 128 KB copy.
  const std::string big = pattern(200 * 1024, 5);
  writeBytes(folder + "/big.res", big);
  QVTest::packResources();
  EXPECT_FALSE(fs::exists(folder + "/big.res"));
  EXPECT_EQ(fs::file_size(g_home + "/resources.res"), 200u * 1024 + 60);
  EXPECT_EQ(QVTest::unpackResources(), 200 * 1024 + 60);
  EXPECT_EQ(readBytes(folder + "/big.res"), big);
  fs::remove(folder + "/big.res");
  EXPECT_EQ(tree(folder), before);

  // With only the kept files and one beyond what the pack can hold (which stays), a table of empty entries and empty
  // data, which unpack deletes.
  for (const char* name : {"a.res", "b.res", "c.res", "empty.res"}) fs::remove(folder + "/" + name);
  const std::string huge = pattern(QVResourcePack::kDataMax + 1, 9);
  writeBytes(folder + "/huge.res", huge);
  QVTest::packResources();
  EXPECT_EQ(readBytes(folder + "/huge.res"), huge);
  fs::remove(folder + "/huge.res");
  EXPECT_EQ(readBytes(g_home + "/header.h"), std::string(1800, '\0'));
  EXPECT_EQ(fs::file_size(g_home + "/resources.res"), 0u);
  EXPECT_EQ(QVTest::unpackResources(), 0);
  EXPECT_FALSE(fs::exists(g_home + "/header.h"));
  EXPECT_FALSE(fs::exists(g_home + "/resources.res"));
  EXPECT_EQ(tree(folder).size(), 7u);

  // Only one of the two pack files: nothing happens and it stays.
  writeBytes(g_home + "/header.h", std::string(1800, '\0'));
  EXPECT_EQ(QVTest::unpackResources(), 0);
  EXPECT_TRUE(fs::exists(g_home + "/header.h"));
  EXPECT_EQ(tree(folder).size(), 7u);
}

// A table that names anything but a plain file name, or describes more bytes than the data holds (or data beyond
// 2 MB), is refused whole: nothing written anywhere, both pack files kept as they were.
TEST_F(ResourcePack, HostileTablesChangeNothing) {
  struct Entry {
    std::string name;
    uint32_t size;
  };
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    size_t dataSize;
  } cases[] = {
      {"a parent folder", {{"ok.res", 5}, {"../x", 5}}, 10},
      {"a folder below", {{"a/b", 5}}, 5},
      {"a back slash", {{"..\\x", 5}}, 5},
      {"a back slash alone", {{"a\\b", 5}}, 5},
      {"the parent", {{"..", 5}}, 5},
      {"the folder itself", {{".", 5}}, 5},
      {"an empty name", {{"", 5}}, 5},
      {"a control character", {{"a\x01.res", 5}}, 5},
      {"a name without its zero", {{std::string(32, 'n'), 5}}, 5},
      {"sizes beyond the data", {{"a.res", 10}, {"b.res", 51}}, 60},
      {"sizes that wrap around", {{"a.res", 0xFFFFFFFFu}, {"b.res", 2}}, 60},
      {"data beyond 2 MB", {{"a.res", 10}}, 2097153},
  };
  writeBytes(folder + "/QVMain.res", pattern(50, 1));
  const auto rootBefore = tree(g_home);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string table(1800, '\0');
    for (size_t i = 0; i < c.entries.size(); ++i) {
      std::memcpy(&table[i * 36], c.entries[i].name.data(), std::min<size_t>(32, c.entries[i].name.size()));
      for (int b = 0; b < 4; ++b) table[i * 36 + 32 + b] = static_cast<char>(c.entries[i].size >> (8 * b));
    }
    const std::string data = pattern(static_cast<int>(c.dataSize), 3);
    writeBytes(g_home + "/header.h", table);
    writeBytes(g_home + "/resources.res", data);
    EXPECT_EQ(QVTest::unpackResources(), QVResourcePack::kRefused);
    auto after = tree(g_home);
    EXPECT_EQ(after[std::string("header.h")], table);
    EXPECT_EQ(after[std::string("resources.res")], data);
    after.erase("header.h");
    after.erase("resources.res");
    EXPECT_EQ(after, rootBefore);
    EXPECT_FALSE(fs::exists(g_home + "/x"));
    EXPECT_FALSE(fs::exists(fs::path(g_home).parent_path() / "x"));
  }
}
