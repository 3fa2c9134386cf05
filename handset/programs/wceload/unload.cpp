// "\Windows\unload.exe <package name>": removes a package the CAB installer installed. The package's setup
// library (kept as "\Windows\<name>.dll") is asked first (Uninstall_Init) and told afterwards
// (Uninstall_Exit); in between the files of "\Windows\AppMgr\<name>.files" go, with every folder they leave empty up
// to the install folder, and the package's key. Exit codes: 0 removed, 1 no package name, 2 no such package,
// 3 the setup library refused the removal.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "handset.h"
#include "internal.h"
#include "setup_library.h"
#include "windows.h"

namespace {

std::u16string appKey(const std::string& name) { return u"Software\\Apps\\" + hs::utf8ToUtf16(name); }

bool installFolder(const std::string& name, std::string& folder) {
  HKEY k;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, appKey(name).c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  char16_t buf[MAX_PATH + 1] = {};
  DWORD type = 0, size = MAX_PATH * sizeof(char16_t);
  LONG rc = RegQueryValueExW(k, u"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
  RegCloseKey(k);
  if (rc != ERROR_SUCCESS || type != REG_SZ) return false;
  folder = hs::utf16ToUtf8(buf);
  return true;
}

// Removes the file, then each folder above it that it left empty, up to (not including) the install folder.
void removePlaced(const std::string& handsetPath, const std::string& folder) {
  DeleteFileW(hs::utf8ToUtf16(handsetPath).c_str());
  std::string dir = handsetPath;
  for (size_t cut; (cut = dir.rfind('\\')) != std::string::npos && cut > folder.size();) {
    dir.resize(cut);
    if (!RemoveDirectoryW(hs::utf8ToUtf16(dir).c_str())) break;
  }
}

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, LPWSTR commandLine, int) {
  std::string name = commandLine ? hs::utf16ToUtf8(commandLine) : std::string();
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
  if (name.empty() || name.find_first_of("\\/") != std::string::npos || name == "." || name == "..") {
    std::fprintf(stderr, "unload: usage: unload <package name>\n");
    return 1;
  }
  std::string folder;
  std::vector<std::string> placed;
  if (!installFolder(name, folder) || !wceload::readUnloadRecord(name, placed)) {
    std::fprintf(stderr, "unload: no package %s\n", name.c_str());
    return 2;
  }
  wceload::SetupLibrary setup;
  if (setup.loadKept(name) && !setup.beforeRemoval(folder)) {
    std::fprintf(stderr, "unload: the setup library refused to remove %s\n", name.c_str());
    return 3;
  }
  // Folders are tidied only inside the install folder; a shortcut leaves its menu folder as it was.
  for (const auto& p : placed) {
    if (p.size() > folder.size() + 1 && p.compare(0, folder.size() + 1, folder + "\\") == 0)
      removePlaced(p, folder);
    else
      DeleteFileW(hs::utf8ToUtf16(p).c_str());
  }
  RegDeleteKeyW(HKEY_LOCAL_MACHINE, appKey(name).c_str());
  if (setup.loaded()) setup.afterRemoval();
  setup.discard();
  DeleteFileW(hs::utf8ToUtf16(wceload::unloadRecordPath(name)).c_str());
  return 0;
}
