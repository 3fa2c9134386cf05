// What the downloader's tests set on their handset root: registry texts and
// the default model's device files with a subscriber number.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "handset.h"
#include "handset_testkit.h"
#include "varn_fs.h"
#include "windows.h"

namespace downloader_test {

inline void setText(const char16_t* path, const char16_t* name, const std::string& value) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, 0, nullptr, &key, &disposition), ERROR_SUCCESS);
  std::u16string wide(value.begin(), value.end());
  RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(wide.c_str()),
                 static_cast<DWORD>((wide.size() + 1) * 2));
  RegCloseKey(key);
}

// The model SCH-M710 (vendor "SS", model "M710", provider "MRX") with the number 01012345678.
inline void useDefaultModel() {
  ASSERT_EQ(HsProfileSet("model", "SCH-M710"), 0);
  for (const auto& f : std::filesystem::directory_iterator(PLATFORM_FIXTURES "/system/SCH-M710"))
    ASSERT_TRUE(hs_test::install(f.path().string(), "\\VARN\\system\\SCH-M710\\" + f.path().filename().string()));
  setText(u"Software\\Morvane\\Phone", u"Number", "01012345678");
}

// The store client's server-mode file as the store writes it (the text
// zero-padded to 32 bytes); a null text removes it.
inline void storeServerMode(const std::string& root, const char* text) {
  const std::string folder = root + "/fs/VARN/app/m100s00301/info";
  if (!text) {
    std::filesystem::remove(folder + "/ServerMode.dat");
    return;
  }
  std::filesystem::create_directories(folder);
  std::string bytes(text);
  if (bytes.size() < 32) bytes.resize(32, '\0');
  std::ofstream(folder + "/ServerMode.dat", std::ios::binary) << bytes;
}

// A program's staging check with the store's switch read first and the
// program's own "ServerMode.dat" next: each store text alone, then with the
// own marker beside it, which switches whatever the store's file says.
inline void expectStoreSwitchFirst(const std::string& root, int (*check)()) {
  const struct {
    const char* text;  // null: no file
    int staging;
  } modes[] = {{"SERVER_MODE_STAGING", 1}, {"SERVER_MODE_DEVELOP", 1}, {"SERVER_MODE_COMMERCE", 0},
               {"SERVER_MODE_STAGING2", 0}, {"", 0},                    {nullptr, 0}};
  for (const auto& mode : modes) {
    SCOPED_TRACE(mode.text ? mode.text : "no store file");
    storeServerMode(root, mode.text);
    EXPECT_EQ(check(), mode.staging);
    if (TfsFileHandle* f = TFS_Fopen("ServerMode.dat", "wb")) TFS_Fclose(f);
    EXPECT_EQ(check(), 1);
    TFS_Remove("ServerMode.dat");
  }
}

// Starts the application manager on the root and waits until it takes requests.
inline void startAppManager(hs_test::Programs& programs, const std::string& root, int ms) {
  DWORD pid = 0;
  ASSERT_NE(programs.start(u"\\VARN\\system\\ambroker\\ambroker.exe", u"", &pid), nullptr);
  ASSERT_TRUE(hs_test::waitFor(
      [&] {
        struct stat st;
        return stat((root + "/fs/tmp/appmgr_server_sock").c_str(), &st) == 0 && FindWindowW(u"VARNAPPMGR", u"AppMgr");
      },
      ms));
}

// The downloader's trace and its log file on, and the application manager
// running on the root, as every start of the program needs it.
inline void startWithAppManager(hs_test::Programs& programs, const std::string& root) {
  const std::string home = root + "/fs/VARN/app/l0000zeldl";
  std::ofstream(home + "/SetDebugMode.dat") << "";
  std::ofstream(home + "/SetFileDebugMode.dat") << "";
  startAppManager(programs, root, 60000);
}

}  // namespace downloader_test
