// The downloader's port layer on a fresh handset root: the version
// comparisons, the install locations of every model, the staging-server
// choice and the local time, the installed packages read from registry keys
// written with handsetctl, the installed program found through the Start
// menu's shortcuts with its home-screen icon, the hand-over of a return
// address to the portal browser, and porting_AfterDD against a download
// library holding one descriptor, with its notices and selector on the screen.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dl_install_data.h"
#include "dl_installed.h"
#include "dl_instance.h"
#include "dl_storage.h"
#include "dl_version.h"
#include "omadl.h"
#include "dlui_combo.h"
#include "dlui_fixture.h"
#include "dlui_notice.h"
#include "handset.h"
#include "handset_setup.h"
#include "home_folders.h"
#include "screen_image.h"
#include "varn_fs.h"
#include "varn_memory.h"
#include "varn_process.h"

namespace {

using namespace dlui_test;
using downloader_test::setText;

constexpr const char* kMain = "\xC1\xD6 \xB8\xDE\xB8\xF0\xB8\xAE";       // "주 메모리"
constexpr const char* kCardKo = "\xC0\xFA\xC0\xE5\xBC\xD2 \xC4\xAB\xB5\xE5";  // "저장소 카드"
constexpr const char* kCardHost = "\\저장소 카드";  // the same folder on the host (UTF-8)

std::string fs(const std::string& root, const std::string& path) { return root + "/fs" + path; }

// ---------------------------------------------------------------- versions

TEST(DownloaderVersions, BothPairs) {
  struct Case {
    const char* oldVersion;
    const char* newVersion;
    int downloader, upgrader;
  } cases[] = {
      {"1.17.00", "1.17.01", 1, 0},  // the upgrader never reads the third field
      {"1.17.01", "1.17.00", 0, 0},
      {"1.17.00", "1.17.00", 0, 0},
      {"1.2.00", "1.10.00", 1, 1},  // numbers, not text
      {"1.2.00", "1.3", 1, 1},      // padded to 1.3.00
      {"1.17.00", "1.17", 0, 0},
      {"1.17.00", "1.18", 1, 1},
      {"1.2.00", "13", -1, -1},
      {"1.2", "1.2.5", -1, 0},
      {nullptr, "1.0.0", -1, -1},
      {"2", "3.0", -1, -1},
      {"1.17.00", "1.17.05", 1, 0},
      {"1.0000000000000000000000000000000001.0", "1.2.0", -1, -1},  // a field over 31 characters
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckContentsVersion(c.oldVersion, c.newVersion), c.downloader)
        << (c.oldVersion ? c.oldVersion : "null") << " " << c.newVersion;
    EXPECT_EQ(Util_CheckContentsVersion(c.oldVersion, c.newVersion), c.upgrader)
        << (c.oldVersion ? c.oldVersion : "null") << " " << c.newVersion;
  }
  // A two-field version in a buffer without room is compared on a copy.
  const char exact[5] = {'1', '.', '3', 0, 'X'};
  EXPECT_EQ(CheckContentsVersion("1.2.00", exact), 1);
  EXPECT_EQ(exact[4], 'X');
  EXPECT_EQ(CheckVersionFormat(nullptr), -1);
  EXPECT_EQ(CheckVersionFormat("1.2.3.4"), 2);
  EXPECT_EQ(CheckVersionFormat("12"), 0);
  EXPECT_EQ(Util_CheckVersionFormat("1.2"), 2);
  EXPECT_EQ(Util_CheckVersionFormat("1.2.3"), 2);
  EXPECT_EQ(Util_CheckVersionFormat("12"), -1);
}

// ---------------------------------------------------------------- the root

class PortTest : public DluiTest {
 protected:
  void SetUp() override {
    DluiTest::SetUp();
    if (HasFatalFailure()) return;
    downloader_test::useDefaultModel();
    omadl_test::makeHomeFolders();
    std::memset(&InstallData, 0, sizeof InstallData);
  }
  void TearDown() override {
    TMEM_Free(InstallData.pszModel);
    InstallData.pszModel = nullptr;
    DluiTest::TearDown();
  }
  void mkdir(std::string path) {
    for (char& c : path)
      if (c == '\\') c = '/';
    std::filesystem::create_directories(fs(root, path));
  }
  void setModel(const std::string& model, const std::string& vendor) {
    std::string info = hs_test::readFile(PLATFORM_FIXTURES "/system/SCH-M710/sysinfo.xml");
    info.replace(info.find("MODEL_CODE=M710"), 15, "MODEL_CODE=" + model);
    info.replace(info.find("VENDOR=SS"), 9, "VENDOR=" + vendor);
    ASSERT_TRUE(writeModelInfo(root, info.c_str()));
  }
  void reg(const std::string& args) { ASSERT_EQ(hs_test::ctl("reg set " + args), 0) << args; }
};

// Every storage with a free space of its own (KB), set through the profile.
const std::map<std::string, int> kFreeKB = {{"\\", 1000},           {"\\My Storage", 2000},
                                            {"\\LG Storage", 3000},  {"\\LGT Storage", 3500},
                                            {"\\Koli Store", 4000},  {"\\Pelo Store", 5000},
                                            {"\\Storage Card", 6000}, {kCardHost, 7000}};
const std::map<std::string, std::string> kStorageOfName = {
    {kMain, "\\"},
    {"My Storage", "\\My Storage"},
    {"LG Storage", "\\LG Storage"},
    {"LGT Storage", "\\LGT Storage"},
    {"KOLI STORE", "\\Koli Store"},
    {"PELO STORE", "\\Pelo Store"},
    {"Storage Card", "\\Storage Card"},
    {kCardKo, kCardHost}};

TEST_F(PortTest, InstallLocationsOfEveryModel) {
  for (const auto& s : kFreeKB) {
    if (s.first != "\\") mkdir(s.first);
    ASSERT_EQ(HsProfileSet(("disk.free:" + s.first).c_str(), std::to_string(s.second * 1024).c_str()), 0);
  }
  struct Case {
    const char* model;
    const char* vendor;
    bool card;
    std::vector<std::string> names;
    int index[4];
    int y;
  } cases[] = {
      {"01", "", true, {kMain, kCardKo}, {0, 1, 1, 1}, 120},
      {"13", "", false, {kMain}, {0, 1, 1, 1}, 120},
      {"F5", "", true, {kMain, "LG Storage", "Storage Card"}, {0, 1, 2, 3}, 88},
      {"Z0", "", false, {"My Storage", kMain}, {1, 0, 2, 3}, 88},
      {"Z0", "", true, {"My Storage", kMain, "Storage Card"}, {1, 0, 2, 3}, 88},
      {"LU", "", true, {"My Storage", kMain, "KOLI STORE", "Storage Card"}, {1, 0, 2, 3}, 120},
      {"ZT", "", true, {kMain, "KOLI STORE", "Storage Card"}, {0, 1, 2, 3}, 88},
      {"WG", "KS", true, {"My Storage", kMain, "Storage Card"}, {1, 0, 2, 3}, 88},
      {"WG", "SS", false, {kMain, "KOLI STORE"}, {0, 1, 2, 3}, 88},
      {"AE", "", true, {"LGT Storage", kMain, "Storage Card"}, {1, 0, 2, 3}, 88},
      {"X9", "", true, {"PELO STORE", kMain, "KOLI STORE", "Storage Card"}, {1, 0, 2, 3}, 88},
      {"X9", "", false, {"PELO STORE", kMain, "KOLI STORE"}, {1, 0, 2, 3}, 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.model) + "/" + c.vendor + (c.card ? " card" : ""));
    InstallLocationEntry e[DL_MAX_LOCATIONS] = {};
    int y = 0;
    // 1,536,000 bytes: 1500 KB, more than main memory's 1000.
    int n = DL_BuildLocations(c.model, c.vendor, c.card, "1536000", e, &y);
    ASSERT_EQ(n, static_cast<int>(c.names.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(e[i].pszName, c.names[i]) << i;
      EXPECT_EQ(e[i].nNeededKB, 1500);
      EXPECT_EQ(e[i].nAvailKB, kFreeKB.at(kStorageOfName.at(c.names[i]))) << i;
      EXPECT_EQ(e[i].bInsufficient, e[i].nAvailKB < 1500 ? 1 : 0) << i;
    }
    EXPECT_EQ(g_nMainMemoryIndex, c.index[0]);
    EXPECT_EQ(g_nFirstStorageIndex, c.index[1]);
    EXPECT_EQ(g_nSecondStorageIndex, c.index[2]);
    EXPECT_EQ(g_nThirdStorageIndex, c.index[3]);
    EXPECT_EQ(y, c.y);
  }
  // Sizes: 1023 bytes need 0 KB; exactly the free kilobytes are enough.
  InstallLocationEntry e[DL_MAX_LOCATIONS] = {};
  int y = 0;
  ASSERT_EQ(DL_BuildLocations("F5", "", 0, "1023", e, &y), 2);
  EXPECT_EQ(e[0].nNeededKB, 0);
  EXPECT_EQ(e[0].bInsufficient, 0);
  DL_BuildLocations("F5", "", 0, "1024000", e, &y);
  EXPECT_EQ(e[0].bInsufficient, 0);
  DL_BuildLocations("F5", "", 0, "1025024", e, &y);
  EXPECT_EQ(e[0].bInsufficient, 1);
  DL_BuildLocations("F5", "", 0, "abc", e, &y);
  EXPECT_EQ(e[0].nNeededKB, 0);

  // "LU" makes its Koli Store folder when it is missing; the list then sits higher without a card.
  std::filesystem::remove_all(fs(root, "/Koli Store"));
  ASSERT_EQ(DL_BuildLocations("LU", "", 0, "10", e, &y), 3);
  EXPECT_TRUE(std::filesystem::is_directory(fs(root, "/Koli Store")));
  EXPECT_EQ(y, 88);
  EXPECT_EQ(e[2].nAvailKB, 4000);
  ASSERT_EQ(DL_BuildLocations("LU", "", 0, "10", e, &y), 3);
  EXPECT_EQ(y, 120);
}

TEST(DownloaderLocations, ChoicesMapToFolders) {
  struct Case {
    const char* model;
    const char* vendor;
    const char* root;
    int choice;
    const char* native;
    const char* virtualFolder;
  } cases[] = {
      {"F5", "", "\\Storage Card", 2, "\\Storage Card\\Kivostore\\", "/../../../../../Storage Card/Kivostore/"},
      {"F5", "", "", 1, "\\LG Storage\\Kivostore\\", "/../../../../LG Storage/Kivostore/"},
      {"Z0", "", "\\", 1, "\\tmp\\", "/../../../../tmp/"},
      {"Z0", "", "\\My Storage", 0, "\\My Storage\\Kivostore\\", "/../../../../../My Storage/Kivostore/"},
      {"01", "", "", 1, "\\\xC0\xFA\xC0\xE5\xBC\xD2 \xC4\xAB\xB5\xE5\\Kivostore\\",
       "/../../../../../\xC0\xFA\xC0\xE5\xBC\xD2 \xC4\xAB\xB5\xE5/Kivostore/"},
      {"13", "", "", 0, "\\tmp\\", "/../../../../tmp/"},
      {"13", "", "\\\xC0\xFA\xC0\xE5\xBC\xD2 \xC4\xAB\xB5\xE5", 0, "\\tmp\\", "/../../../../../tmp/"},
      {"LU", "", "\\Koli Store", 2, "\\Koli Store\\Kivostore\\", "/../../../../../Koli Store/Kivostore/"},
      {"LU", "", "", 3, "\\Storage Card\\Kivostore\\", "/../../../../Storage Card/Kivostore/"},
      {"WG", "KS", "", 0, "\\My Storage\\Kivostore\\", "/../../../../My Storage/Kivostore/"},
      {"WG", "SS", "", 0, "\\tmp\\", "/../../../../tmp/"},
      {"WG", "SS", "", 1, "\\Koli Store\\Kivostore\\", "/../../../../Koli Store/Kivostore/"},
      {"AE", "", "\\LGT", 0, "\\LGT Storage\\Kivostore\\", "/../../../../../LGT Storage/Kivostore/"},
      {"X9", "", "\\Pelo Store", 0, "\\Pelo Store\\Kivostore\\", "/../../../../../Pelo Store/Kivostore/"},
  };
  for (const Case& c : cases) {
    InstallLocationEntry e[DL_MAX_LOCATIONS] = {};
    int y = 0;
    DL_BuildLocations(c.model, c.vendor, 1, "0", e, &y);  // sets the model's LocationIndex
    const char* native = nullptr;
    const char* folder = nullptr;
    ASSERT_EQ(DL_MapLocation(c.model, c.vendor, c.root, c.choice, &native, &folder), 0) << c.model << c.choice;
    EXPECT_STREQ(native, c.native) << c.model << " " << c.choice;
    EXPECT_STREQ(folder, c.virtualFolder) << c.model << " " << c.choice;
  }
  const char* native = nullptr;
  const char* folder = nullptr;
  EXPECT_EQ(DL_MapLocation("Z0", "", "", 3, &native, &folder), -1);
  EXPECT_EQ(DL_MapLocation("Z0", "", "", -1, &native, &folder), -1);
}

TEST_F(PortTest, StagingServerLocalTimeAndPlatformRoot) {
  auto touch = [](const char* name) {
    if (TfsFileHandle* f = TFS_Fopen(name, "wb")) TFS_Fclose(f);
  };
  EXPECT_EQ(porting_CheckStagingServer(), 0);
  for (const char* marker : {"ServerMode.dat", "Server.dat"}) {
    touch(marker);
    EXPECT_EQ(porting_CheckStagingServer(), 1) << marker;
    TFS_Remove(marker);
  }
  downloader_test::expectStoreSwitchFirst(root, porting_CheckStagingServer);
  downloader_test::storeServerMode(root, "SERVER_MODE_STAGING");
  touch("Server.dat");
  setText(u"Software\\Morvane\\Package", u"SERVER", "st");
  EXPECT_EQ(porting_CheckStagingServer(), 0);  // the value decides over the files
  setText(u"Software\\Morvane\\Package", u"SERVER", "ST");
  EXPECT_EQ(porting_CheckStagingServer(), 1);

  char* platformRoot = porting_GetPlatformRoot();
  ASSERT_NE(platformRoot, nullptr);
  EXPECT_STREQ(platformRoot, "\\");
  TMEM_Free(platformRoot);

  // The local time as nine ints, against the handset's own clock read around it.
  SYSTEMTIME before{}, after{};
  int32_t t[9] = {};
  for (int tries = 0; tries < 3; ++tries) {
    GetLocalTime(&before);
    porting_GetLocalTime(nullptr, t);
    GetLocalTime(&after);
    if (before.wSecond == after.wSecond) break;
  }
  EXPECT_EQ(t[0], after.wSecond);
  EXPECT_EQ(t[1], after.wMinute);
  EXPECT_EQ(t[2], after.wHour);
  EXPECT_EQ(t[3], after.wDay);
  EXPECT_EQ(t[4], after.wMonth - 1);
  EXPECT_EQ(t[5], after.wYear);
  EXPECT_EQ(t[6], after.wDayOfWeek);
  EXPECT_EQ(t[7], 0);
  EXPECT_EQ(t[8], 0);
  uint64_t tick = porting_GetTickCount();
  EXPECT_EQ(tick >> 32, 0u);
}

// ---------------------------------------------------------------- packages

TEST_F(PortTest, InstalledPackagesByApplicationId) {
  // Without any package key: nothing found, install.
  EXPECT_EQ(GetSearchExe("APPID00001"), nullptr);
  EXPECT_EQ(porting_CheckInstalledVersion("APPID00001", "1.17"), 1);
  reg("'HKLM\\Software\\Apps\\Alpha Game' InstallDir sz '\\Program Files\\Alpha'");
  reg("'HKLM\\Software\\Apps\\Alpha Game' AID sz APPID00001");
  reg("'HKLM\\Software\\Apps\\Alpha Game' VERSION sz 1.17.00");
  reg("'HKLM\\Software\\Apps\\Beta Game' InstallDir sz '\\Program Files\\Beta'");
  reg("'HKLM\\Software\\Apps\\Beta Game' AID sz APPID00001");
  reg("'HKLM\\Software\\Apps\\Beta Game' VERSION sz 0.01.00");
  reg("'HKLM\\Software\\Apps\\Gamma' InstallDir sz '\\Program Files\\Gamma'");
  reg("'HKLM\\Software\\Apps\\Gamma' AID sz APPID00002");
  // The first package in enumeration order answers.
  char* folder = GetSearchExe("APPID00001");
  ASSERT_NE(folder, nullptr);
  EXPECT_STREQ(folder, "\\Program Files\\Alpha");
  TMEM_Free(folder);
  EXPECT_EQ(porting_CheckInstalledVersion("APPID00001", "1.17"), -1);  // 1.17.00 against 1.17: installed
  EXPECT_EQ(porting_CheckInstalledVersion("APPID00001", "1.18"), 1);
  EXPECT_EQ(porting_CheckInstalledVersion("APPID00002", "1.0"), 1);  // no VERSION: install
  EXPECT_EQ(porting_CheckInstalledVersion("APPID0000", "1.0"), 1);
  char* aid = porting_GetAppAID("Gamma");
  ASSERT_NE(aid, nullptr);
  EXPECT_STREQ(aid, "APPID00002");
  TMEM_Free(aid);
  EXPECT_EQ(porting_GetAppVersion("Gamma"), nullptr);
  EXPECT_EQ(porting_GetAppInstallDir("Delta"), nullptr);
  EXPECT_EQ(porting_GetAppInstallDir(std::string(120, 'x').c_str()), nullptr);  // past the key path's room
}

// A shortcut file as the handset's installer writes it.
void shortcut(const std::string& file, const std::string& target) {
  std::filesystem::create_directories(std::filesystem::path(file).parent_path());
  std::ofstream(file) << target.size() << "#\"" << target << "\"";
}

TEST_F(PortTest, ProgramFoundThroughShortcutsAndHomeIcon) {
  setText(u"Software\\Apps\\Alpha Game", u"InstallDir", "\\Program Files\\Alpha");
  setText(u"Software\\Apps\\Alpha Game", u"AID", "APPID00001");
  // "\Windows\시작 메뉴\프로그램" on the host.
  std::string menu = fs(root, "/Windows/\xEC\x8B\x9C\xEC\x9E\x91 \xEB\xA9\x94\xEB\x89\xB4/"
                              "\xED\x94\x84\xEB\xA1\x9C\xEA\xB7\xB8\xEB\x9E\xA8");
  shortcut(menu + "/Games/Alpha.lnk", "\\Program Files\\Alpha\\alpha.exe");
  shortcut(menu + "/Games/Help/Alpha help.lnk", "\\Program Files\\Alpha\\help\\help.exe");
  shortcut(menu + "/Zeta.lnk", "\\Program Files\\Alphabet\\zeta.exe");  // a folder that only begins the same
  shortcut(menu + "/Broken.lnk", "");
  std::ofstream(menu + "/NoSign.lnk") << "\\Program Files\\Alpha\\nosign.exe";
  shortcut(menu + "/Long.lnk", "\\Program Files\\Alpha\\" + std::string(130, 'l') + ".exe");

  std::strcpy(InstallData.szTitle, "Alpha");
  EXPECT_EQ(porting_FindInstalledProgram(), -1);  // no content id yet
  std::strcpy(InstallData.szDDContentId, "APPID00001");
  ASSERT_EQ(porting_FindInstalledProgram(), 1);
  // Every match inside the folder is taken in walking order: the last one wins.
  std::string found = InstallData.szProgramPath;
  EXPECT_TRUE(found == "\\Program Files\\Alpha\\alpha.exe" || found == "\\Program Files\\Alpha\\help\\help.exe")
      << found;
  std::string last;
  ZELDataInvoke(u"\\Windows\\\xC2DC\xC791 \xBA54\xB274\\\xD504\xB85C\xADF8\xB7A8\\Games\\Help",
                "\\Program Files\\Alpha", "Alpha");
  EXPECT_STREQ(InstallData.szProgramPath, "\\Program Files\\Alpha\\help\\help.exe");

  // The home screen: only the program lying directly in the folder, and only on "Z0" and "LU".
  std::string icons = root + "/home_icons";
  for (const char* model : {"M710", "Z0"}) {
    InstallData.pszModel = static_cast<char*>(TMEM_Calloc(10, 1));
    std::strcpy(InstallData.pszModel, model);
    porting_AddHomeIcon();
    EXPECT_EQ(InstallData.pszModel, nullptr);
  }
  EXPECT_EQ(hs_test::readFile(icons), "Alpha\t\\Program Files\\Alpha\\alpha.exe\t\t1\t3\t\n");

  // The program path started without a command line.
  std::strcpy(InstallData.szProgramPath, "\\Program Files\\Alpha\\missing.exe");
  testing::internal::CaptureStderr();
  porting_RunInstalledProgram();
  testing::internal::GetCapturedStderr();
}

// ---------------------------------------------------------------- browser

class BrowserTest : public PortTest {
 protected:
  void TearDown() override {
    programs.endAll();
    PortTest::TearDown();
  }
  std::string log() { return hs_test::readFile(root + "/portal.log"); }
  void startWindow(const char* path, bool install = true) {
    if (install) {
      ASSERT_TRUE(hs_test::install(PORTAL_STUB, path));
    }
    std::u16string program(path, path + std::strlen(path));
    ASSERT_NE(programs.start(program, u"window"), nullptr);
    ASSERT_TRUE(hs_test::waitFor([&] { return FindWindowW(nullptr, u"KOLI") != nullptr; }, 30000));
  }
  hs_test::Programs programs;
};

TEST_F(BrowserTest, ReturnAddressToThePortalBrowser) {
  setText(u"Software\\Apps\\Morvane VARNPackage", u"InstallDir", "\\VARN");
  char* path = porting_GetBrowserPath();
  ASSERT_NE(path, nullptr);
  EXPECT_STREQ(path, "\\VARN\\app\\PortalView\\PortalView.exe");
  TMEM_Free(path);
  ASSERT_TRUE(hs_test::install(PORTAL_STUB, "\\VARN\\app\\PortalView\\PortalView.exe"));

  // Nothing to hand over.
  EXPECT_EQ(porting_ReturnToBrowser("(null)"), 0);
  EXPECT_EQ(porting_ReturnToBrowser(nullptr), 0);
  EXPECT_EQ(porting_ReturnToBrowser(std::string(2048, 'a').c_str()), -1);
  EXPECT_EQ(porting_ReturnToBrowser("http://portal/\" -x"), -1);  // would leave its quoted word
  // No browser running: it is started with the address as one quoted word.
  EXPECT_EQ(porting_ReturnToBrowser("http://portal/back?a=1 b"), 1);
  EXPECT_TRUE(hs_test::waitFor([&] { return log().find("cmd URL \"http://portal/back?a=1 b\"\n") != std::string::npos; },
                               30000))
      << log();

  // A "KOLI" window of another program gets nothing; the browser is started instead.
  startWindow("\\VARN\\app\\Other\\Other.exe");
  std::filesystem::remove(root + "/portal.log");
  EXPECT_EQ(porting_ReturnToBrowser("http://portal/two"), 1);
  EXPECT_TRUE(hs_test::waitFor([&] { return log().find("cmd URL \"http://portal/two\"") != std::string::npos; }, 30000));
  EXPECT_EQ(log().find("got "), std::string::npos) << log();
  programs.endAll();
  ASSERT_TRUE(hs_test::waitFor([&] { return FindWindowW(nullptr, u"KOLI") == nullptr; }, 30000));

  // The browser's own window takes the address through the shared memory.
  std::filesystem::remove(root + "/portal.log");
  startWindow("\\VARN\\app\\PortalView\\PortalView.exe", false);
  std::string address = "http://portal/" + std::string(2000, 'p');
  EXPECT_EQ(porting_ReturnToBrowser(address.c_str()), 1);
  EXPECT_EQ(log(), "window\ngot " + address + "\n");
}

// ---------------------------------------------------------------- after the descriptor

class AfterDescriptor : public PortTest {
 protected:
  void SetUp() override {
    PortTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hs_test::install(STUB_DESCRIPTOR, "\\VARN\\lib\\l0000dlagt.dll"));
    lib = TKNL_LoadLibrary("l0000dlagt");
    ASSERT_NE(lib, nullptr);
    setMO = reinterpret_cast<void (*)(const char*, const char*, const char*)>(TKNL_GetProcAddress(lib, "stub_SetMO"));
    replies = reinterpret_cast<int (*)(int*, int*)>(TKNL_GetProcAddress(lib, "stub_Replies"));
    ASSERT_TRUE(setMO && replies);
    setText(u"Software\\Apps\\Alpha Game", u"AID", "APPID00001");
    setText(u"Software\\Apps\\Alpha Game", u"VERSION", "1.17.00");
    d.hOMADL = lib;
    d.nSesId = 1;
    d.hWin = window;
    d.pPopupRes = UICreateResPopup();
    ASSERT_NE(d.pPopupRes, nullptr);
    std::strcpy(d.szFontName, face);
    g_dlui.hWin = window;
    g_dlui.pPopupRes = d.pPopupRes;
    g_ptInstance = &d;
  }
  void TearDown() override {
    if (d.hPopup) UIDestroyPopup(d.hPopup, 1);
    if (d.hCombo) UIDestroyCombo(d.hCombo, 1);
    g_dlui.hPopup = 0;
    g_dlui.pPopupRes = nullptr;
    UIDestroyResPopup(d.pPopupRes);
    TMEM_Free(d.pszSaveMoLocation);
    TMEM_Free(d.pszInstallMoLocation);
    g_ptInstance = nullptr;
    PortTest::TearDown();
  }
  void service(const char* name) {
    words[2] = const_cast<char*>(name);
    d.ppszParam = words;
    d.nParamCnt = 4;
  }
  // The screen as handsetctl sees it, once its rows top..bottom show the
  // window's drawing (only what was drawn is flushed to the screen).
  std::vector<uint16_t> screen(int top, int bottom) {
    std::vector<uint16_t> drawn = snapshot(), out;
    std::string file = root + "/shot.png";
    hs_test::waitFor(
        [&] {
          hs_test::RgbImage image;
          if (hs_test::ctl("screenshot '" + file + "'") != 0 || !hs_test::readPng(file, image) || image.width != kW)
            return false;
          out.clear();
          for (size_t i = 0; i + 2 < image.rgb.size(); i += 3)
            out.push_back(static_cast<uint16_t>((image.rgb[i] & 0xF8) << 8 | (image.rgb[i + 1] & 0xFC) << 3 |
                                                image.rgb[i + 2] >> 3));
          return out.size() == drawn.size() &&
                 std::equal(drawn.begin() + top * kW, drawn.begin() + bottom * kW, out.begin() + top * kW);
        },
        10000);
    return out;
  }
  // Rows of the screen that differ from the expected picture.
  static Box rowsDiffering(const std::vector<uint16_t>& shot, const std::vector<uint16_t>& expected, int top,
                           int bottom) {
    Box b;
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < kW; ++x)
        if (!near565(shot[static_cast<size_t>(y) * kW + x], expected[static_cast<size_t>(y) * kW + x])) {
          b.left = std::min(b.left, x), b.right = std::max(b.right, x);
          b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
    return b;
  }
  std::vector<RecordedEvent> posted(uint32_t code) {
    pump();
    return of(code);
  }

  DLInstance d{};
  char* words[4] = {const_cast<char*>("l0000zeldl"), const_cast<char*>("CREATE_ACTION"), nullptr,
                    const_cast<char*>("http://x/dd")};
  void* lib = nullptr;
  void (*setMO)(const char*, const char*, const char*) = nullptr;
  int (*replies)(int*, int*) = nullptr;
};

// Installed with the descriptor's version: the notice, three lines for
// "DL_RETURN" and two otherwise, its button and the end three seconds later.
TEST_F(AfterDescriptor, AlreadyInstalledNotice) {
  setMO("APPID00001", "1.17", "2048");
  for (const char* name : {"DL_RETURN", "DL_CONTENTS"}) {
    SCOPED_TRACE(name);
    events().clear();
    service(name);
    TGRP_FillRect(TWIN_GetFrameBuffer(window), 0, 0, kW, kH, gc);
    ASSERT_EQ(porting_AfterDD(nullptr, lib, 1, window), 1);
    EXPECT_STREQ(InstallData.szDDContentId, "APPID00001");
    EXPECT_NE(d.hPopup, 0);
    EXPECT_EQ(d.hCombo, 0);
    std::vector<uint16_t> shot = screen(150, 470);
    ASSERT_EQ(shot.size(), static_cast<size_t>(kW * kH));
    // Inside the popup only its lines and its button differ from its
    // background pictures: one band of rows per line, and the button.
    std::vector<uint16_t> plain = composite(background(150, true));
    const int top = 150, bottom = 150 + 130 + 146 + 44;
    int bands = 0, first = -1;
    bool inBand = false;
    for (int y = top; y < bottom; ++y) {
      bool row = false;
      for (int x = 20; x < kW - 20 && !row; ++x)
        row = !near565(shot[static_cast<size_t>(y) * kW + x], plain[static_cast<size_t>(y) * kW + x]);
      if (row && first < 0) first = y;
      if (row && !inBand) ++bands;
      inBand = row;
    }
    EXPECT_GT(first, top + 60) << "the popup's head is its picture";
    EXPECT_EQ(bands, (std::strcmp(name, "DL_RETURN") == 0 ? 3 : 2) + 1);
    auto exits = posted(DL_EVENT_EXIT);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].param1, 3000);
    EXPECT_EQ(InstallData.bReturnSession, std::strcmp(name, "DL_RETURN") == 0 ? 1 : 0);
    // The button ends at once.
    events().clear();
    ComparePopupGoExitCB(d.hPopup, 0);
    exits = posted(DL_EVENT_EXIT);
    ASSERT_EQ(exits.size(), 1u);
    EXPECT_EQ(exits[0].param1, 0);
    UIDestroyPopup(d.hPopup, 1);
    d.hPopup = 0;
    g_dlui.hPopup = 0;
    InstallData.bReturnSession = 0;
  }
}

// A newer version: the selector with the model's storages; the choice goes
// back to the library once and names the folders.
TEST_F(AfterDescriptor, SelectorWithTheModelsStorages) {
  setModel("Z0", "SS");
  std::filesystem::remove_all(fs(root, "/Storage Card"));  // no card
  ASSERT_EQ(HsProfileSet("disk.free:\\", "10485760"), 0);
  ASSERT_EQ(HsProfileSet("disk.free:\\My Storage", "5242880"), 0);
  setMO("APPID00001", "1.18", "1048576");
  service("DL_CONTENTS");
  ASSERT_EQ(porting_AfterDD(nullptr, lib, 1, window), 1);
  ASSERT_NE(d.hCombo, 0);
  EXPECT_STREQ(InstallData.pszModel, "Z0");
  const auto* combo = reinterpret_cast<const ComboInfo*>(d.hCombo);
  ASSERT_EQ(combo->nCount, 2);
  EXPECT_STREQ(combo->ppszName[0], "My Storage");
  EXPECT_STREQ(combo->ppszName[1], kMain);
  EXPECT_EQ(combo->pnNeededKB[0], 1024);
  EXPECT_EQ(combo->pnAvailKB[0], 5120);
  EXPECT_EQ(combo->pnAvailKB[1], 10240);
  EXPECT_EQ(combo->nPosY, 88);
  // On the screen: the selector's panel at the model's position.
  std::vector<uint16_t> shot = screen(88, 88 + 45);
  ASSERT_EQ(shot.size(), static_cast<size_t>(kW * kH));
  std::vector<uint16_t> panel = composite({{"cb_bg", 0, 88}});
  // The panel's head is its picture, at the model's position; its title follows.
  EXPECT_TRUE(rowsDiffering(shot, panel, 88, 88 + 45).empty());
  EXPECT_FALSE(rowsDiffering(shot, panel, 88 + 45, 88 + 100).empty());

  // Position 1 on "Z0" is main memory.
  AfterDDResultComboCB(d.hCombo, 1, 1);
  int kind = 0, answer = 0;
  EXPECT_EQ(replies(&kind, &answer), 1);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(answer, 1);
  EXPECT_STREQ(d.pszSaveMoLocation, "/abspath/tmp/");
  EXPECT_STREQ(d.pszInstallMoLocation, "\\tmp\\");
  EXPECT_EQ(d.bDeleteAfterInstall, 1);
  EXPECT_EQ(posted(DL_EVENT_COMBO_DESTROY).size(), 1u);
  // The platform takes the folder the library is given.
  char native[512] = {};
  EXPECT_EQ(TFS_IsDir(d.pszSaveMoLocation), 1);
  (void)native;
}

// Every storage too small: error 1018 is posted and no selector opens.
TEST_F(AfterDescriptor, EveryStorageTooSmall) {
  setModel("Z0", "SS");
  ASSERT_EQ(HsProfileSet("disk.free:\\", "1024"), 0);
  ASSERT_EQ(HsProfileSet("disk.free:\\My Storage", "1024"), 0);
  ASSERT_EQ(HsProfileSet("disk.free:\\Storage Card", "1024"), 0);
  setMO("APPID00009", "1.0.0", "1048576");
  service("DL_CONTENTS");
  ASSERT_EQ(porting_AfterDD(nullptr, lib, 1, window), 1);
  EXPECT_EQ(d.hCombo, 0);
  auto errors = posted(DL_EVENT_ERR_POPUP_OPEN);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].param1, 1018);
}

}  // namespace

namespace {

// The hooks before the media object and after it and the status report fill
// the install data; a value longer than its field is refused whole.
TEST_F(AfterDescriptor, StageHooksFillTheInstallData) {
  service("DL_RETURN");
  std::strcpy(d.szAppId, "APPID00001");
  d.pszSaveMoLocation = DL_CopyText("/abspath/My Storage/Kivostore/");
  std::filesystem::remove_all(fs(root, "/My Storage/Kivostore"));
  int installed = 0;
  EXPECT_EQ(porting_IsInstalledWithVersion(nullptr, lib, 1, "APPID00001", "1.0", &installed, 10), 1);
  EXPECT_EQ(installed, 0);
  EXPECT_TRUE(std::filesystem::is_directory(fs(root, "/My Storage/Kivostore")));
  EXPECT_STREQ(InstallData.szSaveFolder, "/abspath/My Storage/Kivostore/");
  EXPECT_STREQ(InstallData.szContentId, "APPID00001");
  auto folder = reinterpret_cast<const char* (*)()>(TKNL_GetProcAddress(lib, "stub_Folder"));
  ASSERT_NE(folder, nullptr);
  EXPECT_STREQ(folder(), "/abspath/My Storage/Kivostore/");

  GContentInstall install{};
  std::strcpy(install.descriptorURL, "http://store/dd/1");
  EXPECT_EQ(porting_AfterMO(nullptr, lib, 1, window, 0, 0, &install), 1);
  ASSERT_NE(d.pszDDAddress, nullptr);
  EXPECT_STREQ(d.pszDDAddress, "http://store/dd/1");
  EXPECT_EQ(InstallData.bReturnSession, 1);

  d.pszInstallMoLocation = DL_CopyText("\\My Storage\\Kivostore\\");
  d.pszMOTitle = DL_CopyText("Alpha");
  d.pszMOVersion = DL_CopyText("1.0.0");
  d.pszReturnURL = DL_CopyText(("http://portal/" + std::string(600, 'r')).c_str());  // over its 516 bytes
  d.bDeleteAfterInstall = 1;
  std::strcpy(InstallData.szReturnURL, "before");
  testing::internal::CaptureStderr();
  EXPECT_EQ(porting_AfterSR(nullptr, lib, 1, window), 1);
  testing::internal::GetCapturedStderr();
  EXPECT_STREQ(InstallData.szInstallFolder, "\\My Storage\\Kivostore\\");
  EXPECT_STREQ(InstallData.szTitle, "Alpha");
  EXPECT_STREQ(InstallData.szVersion, "1.0.0");
  EXPECT_STREQ(InstallData.szDDAddress, "http://store/dd/1");
  EXPECT_STREQ(InstallData.szMimeType, "");
  EXPECT_STREQ(InstallData.szReturnURL, "before");  // refused, not cut
  EXPECT_EQ(InstallData.bDeleteAfterInstall, 1);
  for (char** text : {&d.pszDDAddress, &d.pszMOTitle, &d.pszMOVersion, &d.pszReturnURL}) {
    TMEM_Free(*text);
    *text = nullptr;
  }
}

}  // namespace
