// What the store's tests set up on a fresh handset root: the test program's
// own home folder (where relative paths lie) and the shared folder.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "handset_testkit.h"
#include "varn_fs.h"
#include "windows.h"

namespace store_test {

// The host folder that a handset path of the platform names.
inline std::string hostPath(const char* platformPath) {
  char native[1024] = {};
  EXPECT_EQ(TFS_GetSystemAbsPath(platformPath, native, sizeof native), 1) << platformPath;
  std::string path = std::string(std::getenv("VARN_HANDSET_ROOT")) + "/fs" + native;
  for (char& c : path)
    if (c == '\\') c = '/';
  return path;
}

// The home and shared folders on the current root; returns the home folder's host path.
inline std::string makeHomeFolders() {
  std::string home = hostPath("probe");
  home.erase(home.find_last_of('/'));
  std::string shared = hostPath("/shared/probe");
  shared.erase(shared.find_last_of('/'));
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(shared);
  return home;
}

// A text value of a key under HKLM written on the current root in process, as `handsetctl reg set KEY NAME sz
// VALUE` writes it, without a program start; false on failure.
inline bool setMachineText(const char16_t* path, const std::string& name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, 0, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return false;
  std::u16string n(name.begin(), name.end()), v(value.begin(), value.end());
  bool ok = RegSetValueExW(key, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                           static_cast<DWORD>((v.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// A value of the store's settings (HKLM "Software\Morvane\Store"), written as setMachineText writes it.
inline bool setStoreSetting(const std::string& name, const std::string& value) {
  return setMachineText(u"Software\\Morvane\\Store", name, value);
}

// A folder that costs more to make than most tests' own work, made once for every test under the roots' folder
// (beside `root`) and kept there as `name`: `command` followed by the folder's path makes it. It is made aside
// and moved into place whole; a test that came first keeps its own. Returns the folder's path ("" on failure).
inline std::string madeOnce(const std::string& root, const std::string& name, const std::string& command) {
  namespace fs = std::filesystem;
  fs::path made = fs::path(root).parent_path() / name;
  std::error_code ec;
  if (!fs::exists(made)) {
    std::string aside = made.string() + "." + std::to_string(getpid());
    fs::remove_all(aside, ec);
    int rc = std::system((command + " '" + aside + "'").c_str());
    EXPECT_EQ(rc, 0) << command;
    if (rc != 0) return "";
    fs::rename(aside, made, ec);
    fs::remove_all(aside, ec);
  }
  return fs::exists(made) ? made.string() : "";
}

// The test certificates of MAKE_CERTS (valid for two days) made once a day by madeOnce, copied into `dir`.
inline void copyCertificates(const std::string& root, const std::string& makeCerts, const std::string& dir) {
  char day[16];
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  std::strftime(day, sizeof day, "%Y%m%d", gmtime_r(&now, &utc));
  std::string made = madeOnce(root, std::string("store-certs-") + day, "sh '" + makeCerts + "'");
  ASSERT_FALSE(made.empty());
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  std::filesystem::copy(made, dir, std::filesystem::copy_options::recursive |
                        std::filesystem::copy_options::overwrite_existing, ec);
  ASSERT_FALSE(ec) << ec.message();
}

// A fresh root with the home and shared folders; returns the home folder's host path.
inline std::string makeRootWithHome() {
  hs_test::makeRoot();
  return makeHomeFolders();
}

}  // namespace store_test
