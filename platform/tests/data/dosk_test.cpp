// The contents manager over a handset's installed applications, and the unpacking of system archives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "handset_testkit.h"
#include "registry_fixture.h"
#include "varn_dosk.h"

namespace {

// Tests the contents manager over a registry database built from a SQL fixture, and the unpacking
// of system archives into the platform's home. Results that hold several texts are zero-separated
// and are split with texts. Other queries are checked as newline-separated lists, fixed-offset
// records or return codes. The archive tests build zip files with Python, set the registry's home
// path through the test kit, and check where files do and do not land below the handset's file
// system.
std::vector<std::string> texts(const char* buffer, int count) {
  std::vector<std::string> out;
  for (const char* p = buffer; count-- > 0; p += std::strlen(p) + 1) out.emplace_back(p);
  return out;
}

using Texts = std::vector<std::string>;

// Each test gets a fresh root with the contents database loaded before any query.
class Contents : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    ASSERT_TRUE(regfix::makeRegistryDb(root_, FIXTURE_DIR "/make_contents_db.sql"));
  }
  std::string root_;
};

TEST_F(Contents, ListsAndRecords) {
  char list[1024];
  // Returns the number of names. A 12-byte buffer cannot hold both 10-character names with their
  // zeros, so it gives -18.
  ASSERT_EQ(dd_query_contentsList(0, list, sizeof list), 2);
  EXPECT_EQ(texts(list, 2), (Texts{"m100s00302", "s200a00001"}));
  EXPECT_EQ(dd_query_contentsList(0, list, 12), -18);

  char record[520];
  // Records are fixed-offset fields in a 520-byte buffer: id at 0, version at 12, name at 24, icon
  // at 152, vendor at 408 and type at 472.
  ASSERT_EQ(dd_query_contentsInfo("m100s00302", record), 1);
  EXPECT_STREQ(record, "m100s00302");
  EXPECT_STREQ(record + 12, "1.0.2");
  EXPECT_STREQ(record + 24, "\xC0\xA7\xC1\xAC");
  EXPECT_STREQ(record + 152, "/contents/m.png");
  EXPECT_STREQ(record + 408, "Morvane");
  EXPECT_STREQ(record + 472, "application/x-varn-app");
  // An unknown id gives 0 and clears the record's first byte.
  EXPECT_EQ(dd_query_contentsInfo("nothere", record), 0);
  EXPECT_EQ(record[0], 0);

  EXPECT_EQ(VARN_DoskGetContentsCount(2), 2);
  char text[40];
  // This list is newline-separated with a trailing newline, so 22 characters and a zero fit in 40.
  EXPECT_EQ(VARN_DoskGetContentsList(text, sizeof text, 2), 2);
  EXPECT_STREQ(text, "m100s00302\ns200a00001\n");

  char services[1024];
  ASSERT_EQ(dd_query_serviceList(services, 0), 1);
  EXPECT_STREQ(services, "s200a00001");
  // The service-type lookup gives 1 for a passive match, 0 for no match and -18 for too small a
  // buffer.
  ASSERT_EQ(dd_query_application_on_servicetype("PASSIVE", services, 64), 1);
  EXPECT_EQ(dd_query_application_on_servicetype("ACTIVE", services, 64), 0);
  EXPECT_EQ(dd_query_application_on_servicetype("PASSIVE", services, 11), -18);
}

TEST_F(Contents, Declarations) {
  char buffer[6528];
  // Collaboration info is action, name and MIME type as three zero-separated texts.
  ASSERT_EQ(dd_query_collaborationInfo("s200a00001", buffer), 1);
  EXPECT_EQ(texts(buffer, 3), (Texts{"VIEW", "weather", "text/x-weather"}));
  ASSERT_EQ(dd_query_notiInfo("s200a00001", buffer), 1);
  EXPECT_EQ(texts(buffer, 2), (Texts{"KMA", "forecast"}));
  ASSERT_EQ(dd_query_sdpInfo("s200a00001", buffer), 1);
  EXPECT_STREQ(buffer, "weather.db");
  ASSERT_EQ(dd_query_interfaceInfo("s200a00001", buffer), 1);
  EXPECT_EQ(texts(buffer, 3), (Texts{"IWeather", "info", "libweather"}));
  // A search by interface name puts the application id before each result.
  ASSERT_EQ(dd_search_interfaceInfo("IWeather", nullptr, buffer), 1);
  EXPECT_EQ(texts(buffer, 4), (Texts{"s200a00001", "IWeather", "info", "libweather"}));
  EXPECT_EQ(dd_query_interfaceInfo("m100s00302", buffer), 0);

  // Null filters match every application with the action. A MIME type narrows the match to
  // m100s00302, and an empty action is an error.
  EXPECT_EQ(dd_query_application_on_collaboration("VIEW", nullptr, nullptr, buffer, 64), 2);
  EXPECT_EQ(texts(buffer, 2), (Texts{"m100s00302", "s200a00001"}));
  EXPECT_EQ(dd_query_application_on_collaboration("VIEW", "", "text/html", buffer, 64), 1);
  EXPECT_STREQ(buffer, "m100s00302");
  EXPECT_EQ(dd_query_application_on_collaboration("", nullptr, "", buffer, 64), -1);
  EXPECT_EQ(dd_query_application_on_notification("KMA", "forecast", buffer, 360), 1);
  EXPECT_EQ(dd_query_application_on_notification("KMA", "other", buffer, 360), 0);
  EXPECT_EQ(dd_query_application_on_sqldataproxy("weather.db", buffer, 128), 1);
  EXPECT_STREQ(buffer, "s200a00001");
  EXPECT_EQ(dd_query_application_on_sqldataproxy("none.db", buffer, 128), 0);
}

// Without the database nothing is listed, but notification registration still works. A second
// unregistration of the same value gives -28.
TEST(ContentsWithoutDatabase, NothingIsInstalled) {
  hs_test::makeRoot();
  char list[1024];
  EXPECT_EQ(dd_query_contentsList(0, list, sizeof list), 0);
  EXPECT_EQ(VARN_DoskGetContentsCount(2), 0);
  EXPECT_EQ(RegNotifyInstall(0x1000), 1);
  EXPECT_EQ(UnregNotifyInstall(0x1000), 1);
  EXPECT_EQ(UnregNotifyInstall(0x1000), -28);
}

TEST(SystemArchive, UnpacksIntoTheHomeAndNeverOutOfIt) {
  std::string root = hs_test::makeRoot();
  std::string zip = root + "/fs/system.zip";
  // The archive mixes stored and deflated entries, a directory entry, an empty deflated file and
  // two entries whose paths climb out of the target.
  std::string script =
      "import zipfile\n"
      "z = zipfile.ZipFile('" + zip + "', 'w')\n"
      "z.writestr('app/w/readme.txt', 'stored', zipfile.ZIP_STORED)\n"
      "z.writestr('app/w/big.txt', 'deflated ' * 100, zipfile.ZIP_DEFLATED)\n"
      "z.writestr('empty/', '')\n"
      "z.writestr('app/w/nothing.txt', '', zipfile.ZIP_DEFLATED)\n"
      "z.writestr('../escape.txt', 'no')\n"
      "z.writestr('app/../../escape2.txt', 'no')\n"
      "z.close()\n";
  ASSERT_EQ(std::system((std::string(VARN_PYTHON) + " -c \"" + script + "\"").c_str()), 0);
  // The call fails because of the escaping entries, yet the other entries are still unpacked below
  // fs/VARN.
  EXPECT_EQ(VARN_DoskUnzipSystem("\\system.zip"), -1);  // the escaping entries are refused
  EXPECT_EQ(hs_test::readFile(root + "/fs/VARN/app/w/readme.txt"), "stored");
  std::string big;
  for (int i = 0; i < 100; ++i) big += "deflated ";
  EXPECT_EQ(hs_test::readFile(root + "/fs/VARN/app/w/big.txt"), big);
  EXPECT_EQ(std::system(("test -d '" + root + "/fs/VARN/empty'").c_str()), 0);
  EXPECT_EQ(std::system(("test -f '" + root + "/fs/VARN/app/w/nothing.txt'").c_str()), 0);
  // Neither escaping entry may appear in fs or in the root above it.
  EXPECT_EQ(hs_test::readFile(root + "/fs/escape.txt"), "");
  EXPECT_EQ(hs_test::readFile(root + "/escape2.txt"), "");
  EXPECT_EQ(hs_test::readFile(root + "/fs/escape2.txt"), "");

  std::string bad = root + "/fs/bad.zip";
  // A 100-byte truncation of a valid archive fails, and so does a missing archive.
  ASSERT_EQ(std::system(("head -c 100 '" + zip + "' > '" + bad + "'").c_str()), 0);
  EXPECT_EQ(VARN_DoskUnzipSystem("\\bad.zip"), -1);
  EXPECT_EQ(VARN_DoskUnzipSystem("\\missing.zip"), -1);
}

TEST(SystemArchive, FollowsTheHomeThePlatformResolves) {
  std::string root = hs_test::makeRoot();
  std::string zip = root + "/fs/one.zip";
  std::string script = "import zipfile\n"
                       "z = zipfile.ZipFile('" + zip + "', 'w')\n"
                       "z.writestr('a.txt', 'one')\n"
                       "z.close()\n";
  ASSERT_EQ(std::system((std::string(VARN_PYTHON) + " -c \"" + script + "\"").c_str()), 0);
  // Each case sets the registry's PATH home and gives where a.txt must land, if anywhere.
  const struct {
    std::string path;  // the registry's PATH
    int result;
    const char* lands;  // below the handset's file system, or null
  } cases[] = {
      {"\\Apps", 1, "/Apps/VARN/a.txt"},
      // Homes the platform refuses: too long for it, or too long to read at all.
      {std::string(200, 'p'), -1, nullptr},
      {std::string(600, 'p'), -1, nullptr},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(hs_test::ctl("reg set 'HKLM\\Software\\Morvane\\VARN' PATH sz '" + c.path + "'"), 0);
    EXPECT_EQ(VARN_DoskUnzipSystem("\\one.zip"), c.result) << c.path;
    if (c.lands) {
      EXPECT_EQ(hs_test::readFile(root + "/fs" + c.lands), "one") << c.path;
    }
  }
  // Refused homes must not fall back to the default home.
  EXPECT_EQ(hs_test::readFile(root + "/fs/VARN/a.txt"), "");  // never the default home instead
}

}  // namespace
