// What the store's tests set up on a fresh handset root: the test program's
// own home folder (where relative paths lie) and the shared folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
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

// A value of the store's settings (HKLM "Software\Morvane\Store") written as text on the current root in
// process, as `handsetctl reg set KEY NAME sz VALUE` writes it, without a program start; false on failure.
inline bool setStoreSetting(const std::string& name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Morvane\\Store", 0, nullptr, 0, 0, nullptr, &key, nullptr) !=
      ERROR_SUCCESS)
    return false;
  std::u16string n(name.begin(), name.end()), v(value.begin(), value.end());
  bool ok = RegSetValueExW(key, n.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(v.c_str()),
                           static_cast<DWORD>((v.size() + 1) * sizeof(char16_t))) == ERROR_SUCCESS;
  RegCloseKey(key);
  return ok;
}

// A fresh root with the home and shared folders; returns the home folder's host path.
inline std::string makeRootWithHome() {
  hs_test::makeRoot();
  return makeHomeFolders();
}

}  // namespace store_test
