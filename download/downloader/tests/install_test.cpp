// The downloader's installation on a fresh handset root, its entry points
// called directly: the package handed to l00placer0 (loaded by name) by MIME
// type with the delete-after-install choice, the search and stop of a running
// CAB installer, the thread started at the downloader's end and its own end,
// END during an installation, and the result handed to a waiting session.
// A stand-in CAB installer at "\Windows\wceload.exe" carries out the registry
// work its package lists (see install/placer/tests/fake_installer.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "dl_install.h"
#include "dl_install_data.h"
#include "dl_instance.h"
#include "dlui_notice.h"
#include "handset_setup.h"
#include "regext.h"
#include "timer_bind.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "varn_status.h"
#include "window_fixture.h"

namespace {

using downloader_test::setText;

constexpr const char kFolder[] = "\\My Storage\\Kivostore\\";
constexpr const char kSaveFolder[] = "/abspath/My Storage/Kivostore/";

std::string value(const std::string& key, const char16_t* name) {
  std::u16string path = u"Software\\Apps\\" + std::u16string(key.begin(), key.end());
  HKEY k = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, 0, &k) != ERROR_SUCCESS) return "<no key>";
  char16_t data[128] = {};
  DWORD type = 0, bytes = sizeof data - 2;
  LONG rc = RegQueryValueExW(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &bytes);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS) return "<absent>";
  if (type == REG_DWORD) return std::to_string(*reinterpret_cast<DWORD*>(data));
  return std::string(data, data + std::char_traits<char16_t>::length(data));
}

int phoneSleepHeld() {
  int32_t v = -1;
  TSS_GetSystemStatus("DEV_POWER", "PolicyPhoneSleep", &v, sizeof v);
  return v;
}

class Installation : public PlatformWindowTest {
 protected:
  void SetUp() override {
    PlatformWindowTest::SetUp();
    if (HasFatalFailure()) return;
    downloader_test::useDefaultModel();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(hs_test::install(FAKE_INSTALLER, "\\Windows\\wceload.exe"));
    // The handset sleeps after a minute: keeping it awake takes a timer.
    ASSERT_TRUE(varn::createTimerWindow());
    RegistrySetDWORD(HKEY_LOCAL_MACHINE, u"System\\Power", u"Timeout", 60);
    std::filesystem::create_directories(root + "/fs/My Storage/Kivostore");
    std::memset(&InstallData, 0, sizeof InstallData);
    std::strcpy(InstallData.szSaveFolder, kSaveFolder);
    std::strcpy(InstallData.szInstallFolder, kFolder);
  }
  void TearDown() override {
    if (g_ptInstance == &local_) g_ptInstance = nullptr;
    varn::stopAllTimers();
  }

  // The content and its package, whose lines the stand-in installer carries out.
  void content(const std::string& id, const std::string& lines, const char* type = "application/x-varn-app") {
    std::strcpy(InstallData.szContentId, id.c_str());
    std::strcpy(InstallData.szMimeType, type);
    std::strcpy(InstallData.szVersion, "1.2");
    std::strcpy(InstallData.szTitle, ("Title " + id).c_str());
    std::strcpy(InstallData.szDDAddress, ("http://dd/" + id).c_str());
    std::strcpy(InstallData.szPlayerVersion, "2.0");
    std::ofstream(package(id)) << lines;
  }
  std::string package(const std::string& id) const { return root + "/fs/My Storage/Kivostore/" + id + ".cab"; }
  bool exists(const std::string& file) const { return std::filesystem::exists(file); }
  std::string installerLog() const { return hs_test::readFile(root + "/installer.log"); }

  // An instance of the downloader's own allocation, its window taking the
  // downloader's events as the program's window does.
  DLInstance* instance(int downloaded) {
    auto* d = static_cast<DLInstance*>(TMEM_Calloc(1, sizeof(DLInstance)));
    TWIN_Desc dd = desc(0, 0, 480, 800, "Kivo store Downloader");
    dd.callback = DLStart;
    d->hWin = TWIN_Create(&dd);
    d->bDownloaded = static_cast<uint8_t>(downloaded);
    g_ptInstance = d;
    return d;
  }
  bool pumpUntil(const std::function<bool()>& done, int ms = 30000) {
    return hs_test::waitFor(
        [&] {
          pump();
          return done();
        },
        ms);
  }

  DLInstance local_{};
};

// The package by MIME type: the platform flag and the player version that
// reach the registry, the delete-after-install choice with either result, and
// a media object that was not downloaded.
TEST_F(Installation, PackageByType) {
  setText(u"Software\\Apps\\Morvane HomeDeck", u"InstallDir", "\\Program Files\\HomeDeck");
  struct Case {
    const char* id;
    const char* type;
    const char* lines;
    int remove, downloaded, result;
    const char *varn, *player;
  } cases[] = {
      {"QA1", "application/x-varn-app", "key - Pkg One\n", 1, 1, 1, "1", "2.0.00"},
      {"QA2", "application/x-widget-app", "key - Pkg Two\n", 0, 1, 1, "0", "2.0.00"},
      {"QA3", "application/octet-stream", "key - Pkg Three\n", 0, 1, 1, "0", "<absent>"},
      {"QA4", "application/x-varn-app", "refuse\n", 1, 1, -1, "<no key>", "<no key>"},
      {"QA5", "application/x-varn-app", "key - Pkg Five\n", 0, 0, -1, "<no key>", "<no key>"},
  };
  int runs = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    content(c.id, c.lines, c.type);
    InstallData.bDeleteAfterInstall = static_cast<uint8_t>(c.remove);
    EXPECT_EQ(porting_InstallCab(c.downloaded), c.result);
    std::string key = std::string("Pkg ") + (c.id[2] == '1' ? "One" : c.id[2] == '2' ? "Two" : c.id[2] == '3' ? "Three" : "Five");
    if (c.result == 1) {
      EXPECT_EQ(value(key, u"AID"), c.id);
      EXPECT_EQ(value(key, u"VERSION"), "1.2.00");
    }
    EXPECT_EQ(value(key, u"VARN"), c.varn);
    EXPECT_EQ(value(key, u"PLAYERVER"), c.player);
    // The package goes when chosen, whatever the result, and always when nothing was downloaded.
    EXPECT_EQ(exists(package(c.id)), c.remove == 0 && c.downloaded == 1);
    runs += c.downloaded;
    size_t lines = 0;
    for (char ch : installerLog()) lines += ch == '\n';
    EXPECT_EQ(lines, static_cast<size_t>(runs)) << "no installer without a download";
  }
  EXPECT_EQ(value("Morvane HomeDeck", u"NEW_ITEM_COUNT"), "3");
}

// A running CAB installer is found by its name in any case and stopped.
TEST_F(Installation, FindsAndStopsTheInstaller) {
  content("QA6", "wait\n");
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(u"\\Windows\\wceload.exe", u" /nodelete \"\\My Storage\\Kivostore\\QA6.cab\"", nullptr,
                             nullptr, FALSE, 0, nullptr, nullptr, nullptr, &pi));
  ASSERT_TRUE(hs_test::waitFor([&] { return installerLog().find("waiting") != std::string::npos; }));
  EXPECT_EQ(porting_FindProcess(u"WCELOAD.EXE"), pi.dwProcessId);
  EXPECT_EQ(porting_FindProcess(u"wceload"), 0u);
  porting_KillProcess(u"wceload.exe");
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
  EXPECT_EQ(porting_FindProcess(u"wceload.exe"), 0u);
  TerminateProcess(pi.hProcess, 0);
  CloseHandle(pi.hProcess);
}

// The downloader's end after a download: the thread installs, posts its end,
// and the end runs once: values written, window and record gone, the holds
// released; a second start does nothing.
TEST_F(Installation, ThreadAtTheEnd) {
  content("QA7", "key - Pkg Seven\n");
  ASSERT_EQ(porting_SetStartInfo(), 1);
  EXPECT_EQ(phoneSleepHeld(), 1);
  DLInstance* d = instance(1);
  DestroyDownloader();
  EXPECT_EQ(g_ptInstance, d) << "the installation ends the program";
  EXPECT_EQ(phoneSleepHeld(), 1) << "held while the installation runs";
  EXPECT_EQ(porting_StartInstallThread(), 0);
  ASSERT_TRUE(pumpUntil([] { return g_ptInstance == nullptr; })) << installerLog();
  EXPECT_EQ(value("Pkg Seven", u"AID"), "QA7");
  EXPECT_EQ(porting_InstallResult(), 1);
  EXPECT_EQ(InstallData.hThread, nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"Kivo store Downloader"), nullptr);
  EXPECT_NE(phoneSleepHeld(), 1);
}

// END while the CAB installer waits: the installer is stopped, the thread
// returns, nothing is written and the program ends.
TEST_F(Installation, EndDuringInstallation) {
  content("QA8", "wait\n");
  ASSERT_EQ(porting_SetStartInfo(), 1);
  DLInstance* d = instance(1);
  d->nSesId = 0;
  ASSERT_EQ(porting_InstallNow(9), 0);
  ASSERT_TRUE(hs_test::waitFor([&] { return installerLog().find("waiting") != std::string::npos; }));
  EXPECT_NE(porting_FindProcess(u"wceload.exe"), 0u);
  ASSERT_EQ(porting_ProcEndKey(), 1);
  ASSERT_TRUE(pumpUntil([] { return g_ptInstance == nullptr; }));
  EXPECT_EQ(porting_FindProcess(u"wceload.exe"), 0u);
  EXPECT_EQ(InstallData.hThread, nullptr);
  EXPECT_EQ(porting_InstallResult(), -1);
  EXPECT_NE(phoneSleepHeld(), 1);
  EXPECT_TRUE(exists(package("QA8")));
}

// The result of an installation started by the install callback goes to the
// session that waits for it: installed to the library, not installed to the
// error notice 1016; the downloader goes on either way.
TEST_F(Installation, ResultToTheWaitingSession) {
  ASSERT_TRUE(hs_test::install(STUB_AGENT, "\\VARN\\lib\\l0000dlagt.dll"));
  struct Case {
    const char* id;
    const char* lines;
    int result;
  } cases[] = {{"QA10", "key - Pkg Ten\n", 1}, {"QA11", "refuse\n", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::memset(&InstallData, 0, sizeof InstallData);
    std::strcpy(InstallData.szSaveFolder, kSaveFolder);
    content(c.id, c.lines);
    local_ = DLInstance{};
    local_.hOMADL = TKNL_LoadLibrary("l0000dlagt");
    local_.bDownloaded = 1;
    local_.nSesId = 4;
    local_.pszInstallMoLocation = const_cast<char*>(kFolder);
    local_.hWin = create();
    g_ptInstance = &local_;
    events().clear();
    ASSERT_EQ(porting_InstallNow(4), 0);
    EXPECT_STREQ(InstallData.szInstallFolder, kFolder);
    ASSERT_TRUE(pumpUntil([] { return !of(DL_EVENT_INSTALL_DONE).empty(); }));
    RecordedEvent done = of(DL_EVENT_INSTALL_DONE)[0];
    EXPECT_EQ(done.param1, DL_INSTALL_FINISHED);
    EXPECT_EQ(done.param2, c.result);
    EXPECT_EQ(porting_OnInstallDone(done.param1, done.param2), 1);
    pump();
    EXPECT_EQ(of(DL_EVENT_ERR_POPUP_OPEN).size(), c.result == 1 ? 0u : 1u);
    if (c.result != 1) {
      EXPECT_EQ(of(DL_EVENT_ERR_POPUP_OPEN)[0].param1, DL_ERR_INSTALL_FAILED);
    }
    EXPECT_EQ(g_ptInstance, &local_) << "the session ends by its own notice";
    local_.pszInstallMoLocation = nullptr;
    TWIN_Destroy(local_.hWin);
    WaitForSingleObject(static_cast<HANDLE>(InstallData.hThread), 10000);
    CloseHandle(static_cast<HANDLE>(InstallData.hThread));
  }
}

}  // namespace
