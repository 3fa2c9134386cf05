// The upgrader's tables on a fresh handset root, in process: the editions and
// the request's handset bytes, the URL and connect type per network, the
// version comparison and the answer's reading, the notices' lines, the
// settings, the executable replacement and the store window's owner check.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "dl_version.h"
#include "handset_setup.h"
#include "handset_testkit.h"
#include "home_folders.h"
#include "selfrenew.h"
#include "upgrade_record.h"
#include "varn_fs.h"
#include "varn_memory.h"

namespace {

using downloader_test::setText;

// Registry key under HKEY_LOCAL_MACHINE in which these tests set or delete the AID, SERVER and
// VERSION values that the upgrader reads.
const char16_t kPackage[] = u"Software\\Morvane\\Package";

// Deletes one value so that a case can test its absence. A key that cannot be opened is treated as
// already lacking the value, and the delete's result is ignored because either way the value ends
// up absent.
void removeValue(const char16_t* path, const char16_t* name) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, 0, &key) != ERROR_SUCCESS) return;
  RegDeleteValueW(key, name);
  RegCloseKey(key);
}

// Fixture that gives each test a fresh handset root with the default model and home folders; root_
// is the host path that device() and file() build on.
class UpgraderPort : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = hs_test::makeRoot();
    downloader_test::useDefaultModel();
    omadl_test::makeHomeFolders();
  }
  // The model's device file with these vendor, model and provider texts.
  void device(const std::string& vendor, const std::string& model, const std::string& provider) {
    // Rewrites the whole device file on each call, so a later call replaces all three texts, not
    // just the one that changed.
    std::ofstream(root_ + "/fs/VARN/system/SCH-M710/sysinfo.xml")
        << "[Device]\nVENDOR=" << vendor << "\nMODEL_CODE=" << model << "\nPROVIDER=" << provider << "\n";
  }
  // Maps a handset path such as "/VARN/app/x" to its host file under the root's fs folder.
  std::string file(const std::string& path) const { return root_ + "/fs" + path; }
  std::string root_;
};

TEST_F(UpgraderPort, EditionsFillTheRequestsHandsetBytes) {
  device("KS", "Z0", "MRX");
  struct Case {
    std::optional<std::string> aid;
    int edition;
    const char* bytes;  // 14 to 18
  };
  // AIDs ending 02 and 04 give edition 0, those ending 01 and 03 give 1, and 05 or no value gives
  // -1. The five bytes are the vendor "KS", the model "Z0" and the edition's digit, so
  // "QA00051803" yields "KSZ01"; edition -1 leaves all five zero.
  const Case cases[] = {{"QA00051802", 0, "KSZ00"}, {"QA00051801", 1, "KSZ01"}, {"QA00051804", 0, "KSZ00"},
                        {"QA00051803", 1, "KSZ01"}, {"QA00051805", -1, nullptr}, {std::nullopt, -1, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.aid.value_or("(none)"));
    if (c.aid)
      setText(kPackage, u"AID", *c.aid);
    else
      removeValue(kPackage, u"AID");
    EXPECT_EQ(porting_GetEditionType(), c.edition);
    // Zero-filled so that any bytes the call leaves unwritten compare as zero.
    char request[UPG_REQ_BLOCK] = {};
    porting_SetRequestData(request);
    std::string got(request + UPG_REQ_MODEL, 5);
    EXPECT_EQ(got, c.bytes ? std::string(c.bytes) : std::string(5, '\0'));
  }
  // A short handset code leaves its missing bytes zero; a long one gives its first four.
  setText(kPackage, u"AID", "QA00051802");
  for (const auto& [vendor, model, bytes] : {std::tuple<const char*, const char*, std::string>{"S", "", std::string("S\0\0\0", 4)},
                                             {"SSX", "M710", "SSXM"}}) {
    // The provider stays fixed, so only the vendor and model texts vary between the two rows.
    device(vendor, model, "MRX");
    char request[UPG_REQ_BLOCK] = {};
    porting_SetRequestData(request);
    EXPECT_EQ(std::string(request + UPG_REQ_MODEL, 4), bytes) << vendor << model;
  }
}

TEST_F(UpgraderPort, TargetFollowsTheNetworkAndTheServerSettings) {
  struct Case {
    const char* wifi;
    const char* provider;
    bool staging;
    bool cellularOnly;
    const char* url;
    int type;
    int wifiFlag;
  };
  // Each row gives the Wi-Fi state, provider, staging flag and cellular-only flag, then the
  // expected URL, connect type and bWiFi. Only MRX with Wi-Fi off gets plain http on 8301 (staging
  // 8201); other rows get https on 443 (staging 446). "  MRX  " still counts as MRX, so the
  // provider's surrounding spaces are dropped.
  const Case cases[] = {
      {"on", "MRX", false, false, "https://upgrade.kivo.mrx:443/shop_client/scproxy.zel", 2, 1},
      {"on", "Other", false, false, "https://upgrade.kivo.mrx:443/shop_client/scproxy.zel", 10, 1},
      {"off", "Other", false, false, "https://upgrade.kivo.mrx:443/shop_client/scproxy.zel", 9, 0},
      {"off", "  MRX  ", false, false, "http://upgrade.kivo.mrx:8301/shop_client/scproxy.zel", 1, 0},
      {"on", "MRX", true, false, "https://stupgrade.kivo.mrx:446/shop_client/scproxy.zel", 2, 1},
      {"off", "MRX", true, false, "http://stupgrade.kivo.mrx:8201/shop_client/scproxy.zel", 1, 0},
      // The restart of the check takes only the cellular rows.
      {"on", "MRX", false, true, "http://upgrade.kivo.mrx:8301/shop_client/scproxy.zel", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.wifi) + " " + c.provider + (c.staging ? " staging" : "") + (c.cellularOnly ? " restart" : ""));
    ASSERT_EQ(hs_test::ctl(std::string("wifi ") + c.wifi), 0);
    device("SS", "M710", c.provider);
    setText(kPackage, u"SERVER", c.staging ? "ST" : "CM");
    UpgradeInstance d{};
    // Set to 7 so that each row shows UpgradeTarget writing the flag rather than leaving it as it
    // was.
    d.bWiFi = 7;
    char url[512] = {};
    int type = 0;
    // A return of 1 means the URL fitted in the buffer and the type was set.
    ASSERT_EQ(UpgradeTarget(&d, c.cellularOnly, url, sizeof url, &type), 1);
    EXPECT_STREQ(url, c.url);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(d.bWiFi, c.wifiFlag);
  }
  // Hosts and ports are settings; a setting that is no host or port is passed over.
  const char16_t kSettings[] = u"Software\\Morvane\\Upgrader";
  // With a valid plain port but a secure port of 99999, beyond the TCP range, the plain server
  // uses 18301 while the secure one falls back to 443.
  setText(kSettings, u"UpgradeHost", "localhost");
  setText(kSettings, u"UpgradePort", "18301");
  setText(kSettings, u"UpgradeSecurePort", "99999");
  setText(kPackage, u"SERVER", "CM");
  char server[64] = {};
  ASSERT_EQ(UpgradeServer(0, 0, server, sizeof server), 1);
  EXPECT_STREQ(server, "localhost:18301");
  ASSERT_EQ(UpgradeServer(1, 0, server, sizeof server), 1);
  EXPECT_STREQ(server, "localhost:443");
  // A host text containing '/' or '?' is refused and the default host is used, but the port
  // setting still applies.
  setText(kSettings, u"UpgradeHost", "evil.example/x?");
  ASSERT_EQ(UpgradeServer(0, 0, server, sizeof server), 1);
  EXPECT_STREQ(server, "upgrade.kivo.mrx:18301");
  // Eight bytes cannot hold "host:port" with its terminator, so the call returns -1 instead of a
  // shortened text.
  char tiny[8] = {};
  EXPECT_EQ(UpgradeServer(0, 0, tiny, sizeof tiny), -1);
}

TEST_F(UpgraderPort, StagingServerComesFromTheValueTheStoreOrServerMode) {
  // With no SERVER value, the marker files and the store's mode decide the result.
  removeValue(kPackage, u"SERVER");
  // Markers in the program's home folder, wherever that lies for this test program.
  auto touch = [](const char* name) {
    TfsFileHandle* f = TFS_Fopen(name, "wb");
    ASSERT_NE(f, nullptr) << name;
    TFS_Fclose(f);
  };
  // Only "ServerMode.dat" switches the upgrader; "Server.dat" is the downloader's.
  touch("Server.dat");
  EXPECT_EQ(porting_CheckStagingServer(), 0);
  touch("ServerMode.dat");
  EXPECT_EQ(porting_CheckStagingServer(), 1);
  TFS_Remove("ServerMode.dat");
  downloader_test::expectStoreSwitchFirst(root_, porting_CheckStagingServer);
  downloader_test::storeServerMode(root_, "SERVER_MODE_STAGING");
  // Lower-case "st" gives 0 even though the store is in staging mode, so the value is compared
  // case-sensitively.
  setText(kPackage, u"SERVER", "st");
  EXPECT_EQ(porting_CheckStagingServer(), 0);  // the value decides over the files, exactly
  setText(kPackage, u"SERVER", "ST");
  EXPECT_EQ(porting_CheckStagingServer(), 1);
}

TEST(UpgraderVersion, TwoFieldComparison) {
  struct Case {
    const char* old;
    const char* offered;
    int result;
  };
  // Only the first two dot-separated fields count, compared as numbers. "1.17.00" against
  // "1.17.05" gives 0, and "1.2.00" against "1.10.00" gives 1 because 2 < 10. A text without a
  // dot, or null, gives -1.
  const Case cases[] = {{"1.17.00", "1.18.00", 1}, {"1.17.00", "1.17.05", 0}, {"1.17.00", "1.17.00", 0},
                        {"1.17.00", "1.16.99", 0}, {"1.17.00", "1.18", 1},    {"1.2.00", "1.10.00", 1},
                        {"2", "3.0", -1},          {"1.0", "13", -1},         {nullptr, "1.0", -1},
                        {"1.0", nullptr, -1},      {"2.0", "10.0", 1}};
  for (const Case& c : cases)
    EXPECT_EQ(Util_CheckContentsVersion(c.old, c.offered), c.result)
        << (c.old ? c.old : "null") << " " << (c.offered ? c.offered : "null");
  // Any text with at least two fields gives 2, including a third field; one field or null gives
  // -1.
  EXPECT_EQ(Util_CheckVersionFormat("1.2"), 2);
  EXPECT_EQ(Util_CheckVersionFormat("1.2.3"), 2);
  EXPECT_EQ(Util_CheckVersionFormat("12"), -1);
  EXPECT_EQ(Util_CheckVersionFormat(nullptr), -1);
}

// An answer of the given command, result, product id and version, `length` bytes long.
std::string answer(int command, int result, const std::string& product, const std::string& version, size_t length = 67) {
  // Layout: command in bytes 0–1 and result in 2–3, high byte first, product id from 49, version
  // from 59, zero-padded to 67. A longer length pads with 'x' and a shorter one cuts the body; for
  // example, 0x1601 becomes bytes 0x16 and 0x01.
  std::string a(67, '\0');
  a[0] = static_cast<char>(command >> 8), a[1] = static_cast<char>(command & 0xFF);
  a[2] = static_cast<char>(result >> 8), a[3] = static_cast<char>(result & 0xFF);
  a.replace(49, product.size(), product);
  a.replace(59, version.size(), version);
  a.resize(length, 'x');
  return a;
}

TEST_F(UpgraderPort, AnswerFieldsAndTheOffer) {
  struct Case {
    std::optional<std::string> installed;
    std::string body;
    int offer;
  };
  // Offer 1 when newer, -1 when equal, 0 when the version is empty. With nothing installed any
  // version is offered. A 66-byte or 3-byte body gives 0, while bytes past 67 are ignored.
  const Case cases[] = {
      {"1.17.00", answer(0x1601, 0, "0000123456", "1.18.00"), 1},
      {"1.17.00", answer(0x1601, 0, "0000123456", "1.17.00"), -1},
      {"1.17.00", answer(0x1601, 0, "0000123456", ""), 0},
      {std::nullopt, answer(0x2601, 0, "0000123456", "0.01.00"), 1},  // nothing installed: any version
      {"1.17.00", answer(0x1601, 0, "0000123456", "1.18.00", 66), 0},  // one byte short
      {"1.17.00", answer(0x1601, 0, "0000123456", "1.18.00", 200), 1},
      {"1.17.00", std::string("\x16\x01\x00", 3), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed.value_or("(none)") + " " + std::to_string(c.body.size()));
    if (c.installed)
      setText(kPackage, u"VERSION", *c.installed);
    else
      removeValue(kPackage, u"VERSION");
    // A copy of exactly the body's length, so that a read past it shows under the sanitizer.
    char* body = new char[c.body.size()];
    std::memcpy(body, c.body.data(), c.body.size());
    UpgradeAnswer a;
    // Filled with 0x55 so that fields the call does not set show up as garbage rather than as
    // zeros that happen to pass.
    std::memset(&a, 0x55, sizeof a);
    EXPECT_EQ(porting_ResponseData(&a, body, static_cast<int>(c.body.size())), c.offer);
    delete[] body;
    // complete is 1 exactly when the body reaches the 67-byte answer size.
    EXPECT_EQ(a.complete, c.body.size() >= 67 ? 1 : 0);
    // The command and result are only checked when the 4-byte header is wholly present.
    if (c.body.size() >= 4) {
      EXPECT_EQ(a.command, (static_cast<uint8_t>(c.body[0]) << 8) | static_cast<uint8_t>(c.body[1]));
      EXPECT_EQ(a.result, 0);
    }
    if (a.complete) {
      EXPECT_STREQ(a.product, "0000123456");
    } else {
      EXPECT_STREQ(a.product, "");
      EXPECT_STREQ(a.version, "");
    }
  }
  // A product id and version filling their fields are still terminated.
  std::string full = answer(0x1601, 0, "ABCDEFGHIJ", "9.99.99");
  UpgradeAnswer a;
  // With no installed version, any offered version counts as newer, so the expected result is 1.
  removeValue(kPackage, u"VERSION");
  EXPECT_EQ(porting_ResponseData(&a, full.data(), static_cast<int>(full.size())), 1);
  EXPECT_STREQ(a.product, "ABCDEFGHIJ");
  EXPECT_STREQ(a.version, "9.99.99");
}

TEST(UpgraderNotices, LinesByCode) {
  // "잠시 후 다시 시도하세요."
  const std::string again = "\xC0\xE1\xBD\xC3 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4.";
  struct Case {
    int code, startType;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {404, 1, {"HTTP \xC0\xC0\xB4\xE4 \xBF\xC0\xB7\xF9", "\xBF\xA1\xB7\xAF\xC4\xDA\xB5\xE5", "(404)", again}},
      {1024, 1, {"\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xF6\xBD\xC5 \xBF\xA1\xB7\xAF", again, "(1024)"}},
      {1019, 1, {"\xBC\xAD\xBA\xF1\xBD\xBA \xC3\xCA\xB1\xE2\xC8\xAD\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.",
                 "\xB4\xD9\xC0\xBD \xC0\xCC\xBF\xEB \xBD\xC3\xBF\xA1", "\xC3\xCA\xB1\xE2\xC8\xAD\xB8\xA6 \xBD\xC3\xB5\xB5\xC7\xD5\xB4\xCF\xB4\xD9."}},
      {1019, 0, {"\xBC\xAD\xB9\xF6\xB7\xCE\xBA\xCE\xC5\xCD \xC0\xC0\xB4\xE4\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.",
                 "\xC0\xDA\xB5\xBF \xBE\xF7\xB1\xD7\xB7\xB9\xC0\xCC\xB4\xF5\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xD5\xB4\xCF\xB4\xD9."}},
      {1020, 1, {"\xC1\xF6\xBF\xF8\xC7\xCF\xC1\xF6 \xBE\xCA\xB4\xC2 \xC7\xC1\xB7\xCE\xC5\xE4\xC4\xDD \xC0\xD4\xB4\xCF\xB4\xD9.",
                 "\xC0\xDA\xB5\xBF \xBE\xF7\xB1\xD7\xB7\xB9\xC0\xCC\xB4\xF5\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xD5\xB4\xCF\xB4\xD9.",
                 "\xB0\xED\xB0\xB4\xBC\xBE\xC5\xCD\xBF\xA1 \xB9\xAE\xC0\xC7\xC7\xCF\xBC\xBC\xBF\xE4."}},
      {1006, 1, {"\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC5\xEB\xBD\xC5 \xBF\xA1\xB7\xAF", "\xBF\xA1\xB7\xAF\xC4\xDA\xB5\xE5", "(1006)", again}},
      {1011, 1, {"\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xDB\xBD\xC5 \xBF\xA1\xB7\xAF", again}},
      {418, 1, {"\xB9\xF6\xC0\xFC \xC3\xBC\xC5\xA9\xB8\xA6 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.",
                "\xBF\xA1\xB7\xAF\xC4\xDA\xB5\xE5", "(418)", again}},
      {300, 1, {}}, {307, 1, {}}, {101, 1, {}}, {205, 1, {}}, {306, 1, {"\xB9\xF6\xC0\xFC \xC3\xBC\xC5\xA9\xB8\xA6 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.",
                "\xBF\xA1\xB7\xAF\xC4\xDA\xB5\xE5", "(306)", again}},
  };
  for (const Case& c : cases) {
    // Up to four line pointers and a buffer for the code's number. The returned count must equal
    // the expected line count, and for the codes listed with no lines it is 0. The start type
    // changes the lines for the same code, as 1019 shows.
    const char* lines[4] = {};
    char number[16] = {};
    int count = UpgradeNoticeLines(c.code, c.startType, lines, number);
    ASSERT_EQ(count, static_cast<int>(c.lines.size())) << c.code;
    for (int i = 0; i < count; ++i) EXPECT_EQ(lines[i], c.lines[static_cast<size_t>(i)]) << c.code << " line " << i;
  }
}

TEST_F(UpgraderPort, SessionValueIsASettingFitForAHeader) {
  char value[64] = {};
  // With no SessionValue setting the built-in default is used.
  UpgradeSessionValue(value, sizeof value);
  EXPECT_STREQ(value, "82nbxwe,3150mtqrp2zh");
  setText(u"Software\\Morvane\\Store", u"SessionValue", "abc,123");
  UpgradeSessionValue(value, sizeof value);
  EXPECT_STREQ(value, "abc,123");
  // Values with CR/LF, a space or a semicolon are refused in favour of the default, so the setting
  // can never split or extend the Cookie header.
  for (const char* bad : {"a\r\nX-Evil: 1", "a b", "a;b"}) {
    setText(u"Software\\Morvane\\Store", u"SessionValue", bad);
    UpgradeSessionValue(value, sizeof value);
    EXPECT_STREQ(value, "82nbxwe,3150mtqrp2zh") << bad;
  }
}

TEST_F(UpgraderPort, StagedDownloaderReplacesTheInstalledOne) {
  std::string staged = file("/VARN/app/l0000rw000/l0000zeldl.exe");
  std::string target = file("/VARN/app/l0000zeldl/l0000zeldl.exe");
  std::filesystem::create_directories(file("/VARN/app/l0000zeldl"));
  std::filesystem::remove(target);  // the root's copy is a link to the image's: replaced, not written through
  std::ofstream(target, std::ios::binary) << "old downloader";
  // No staged file exists yet.
  ReplaceDownloaderExe();  // nothing staged: nothing changes
  EXPECT_EQ(hs_test::readFile(target), "old downloader");

  std::filesystem::create_directories(staged);  // a folder of that name is not taken
  ReplaceDownloaderExe();
  EXPECT_EQ(hs_test::readFile(target), "old downloader");
  EXPECT_TRUE(std::filesystem::is_directory(staged));
  std::filesystem::remove(staged);

  // After a replacement the staged file is gone, and no .new or .old file is left beside the
  // target.
  std::ofstream(staged, std::ios::binary) << "new downloader";
  ReplaceDownloaderExe();
  EXPECT_EQ(hs_test::readFile(target), "new downloader");
  EXPECT_FALSE(std::filesystem::exists(staged));
  for (const char* left : {"l0000zeldl.new", "l0000zeldl.old"})
    EXPECT_FALSE(std::filesystem::exists(file("/VARN/app/l0000zeldl/") + left)) << left;

  // Without an installed downloader the staged one is put in place.
  std::filesystem::remove(target);
  // Staged again after the earlier replacement moved the previous file away.
  std::ofstream(staged, std::ios::binary) << "newer";
  ReplaceDownloaderExe();
  EXPECT_EQ(hs_test::readFile(target), "newer");
}

TEST_F(UpgraderPort, OnlyTheStoreClientsOwnWindowIsSignalled) {
  EXPECT_EQ(KillParentProcess(nullptr), 0);  // no window at all
  EXPECT_EQ(StoreWindowPresent(), 0);
  // A "Kivo store" window of this test program, which is not the store client.
  HWND impostor = hs_test::plainWindow(u"m100s00301", u"Kivo store");
  ASSERT_NE(impostor, nullptr);
  EXPECT_EQ(StoreWindowPresent(), 0);
  EXPECT_EQ(KillParentProcess(nullptr), 0);
  EXPECT_EQ(ContinueParentProcess(nullptr), 0);
  MSG msg;
  // The impostor must not have received any message at or above WM_USER.
  EXPECT_FALSE(PeekMessageW(&msg, impostor, 0, 0, PM_REMOVE) && msg.message >= WM_USER);
  DestroyWindow(impostor);
  char16_t program[MAX_PATH] = {};
  // 1 means the store client's program path was written into the buffer.
  ASSERT_EQ(UpgradeStoreProgram(program, MAX_PATH), 1);
  EXPECT_EQ(std::u16string(program), u"\\VARN\\app\\m100s00301\\m100s00301.exe");
}

}  // namespace

namespace {

TEST_F(UpgraderPort, LongSubscriberNumberIsNeverSent) {
  // 13 characters do not fit the request's 12: the check stops before the
  // library is reached (a handle that is no library would show it) and
  // before the URL is made.
  setText(u"Software\\Morvane\\Phone", u"Number", "0101234567890");
  // Static so that its address stays valid for the whole test.
  static int notALibrary = 0;
  UpgradeInstance d{};
  d.hOMADL = &notALibrary;
  // The missing URL and the zero session id show that the request was never prepared.
  EXPECT_LT(RunDownload(&d, UPG_REQUEST_PLAIN), 0);
  EXPECT_EQ(d.pszGotoURL, nullptr);
  EXPECT_EQ(d.nSesId, 0);
}

}  // namespace
