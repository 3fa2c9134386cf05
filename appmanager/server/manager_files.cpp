// Files and folders of the installation as the manager checks and makes them.
#include "manager_files.h"

#include "app_id.h"
#include "cebase.h"
#include "manager_text.h"
#include "windows.h"

namespace ambroker {

namespace {

// A path that is empty or cannot be stat'ed is neither file nor folder.
bool statKind(const std::string& path, uint32_t kind) {
  xce_stat st;
  return !path.empty() && xcestat(path.c_str(), &st) == 0 && (st.st_mode & XCE_S_IFMT) == kind;
}

}  // namespace

// Installed means "<home>/app/<id>/<id>.exe" is a regular file, with an id of exactly kAppIdLength
// characters.
bool installedApplication(const char* home, const char* appId) {
  if (!home || !*home || !appmgr::isAppIdText(appId, appmgr::kAppIdLength, appmgr::kAppIdLength)) return false;
  return isFile(std::string(home) + "/app/" + appId + "/" + appId + ".exe");
}

bool isFile(const std::string& path) { return statKind(path, XCE_S_IFREG); }

bool isFolder(const std::string& path) { return statKind(path, XCE_S_IFDIR); }

// Whether the folder exists is judged by opening it; a failing mkdir goes unreported.
void ensureFolder(const std::string& path) {
  if (XCEDIR* d = xceopendir(path.c_str())) {
    xceclosedir(d);
    return;
  }
  xcemkdir(path.c_str(), 0777);
}

// A path whose wide form comes out empty returns false without deleting.
bool removeFile(const std::string& path) {
  std::u16string wide = wideText(path);
  return !wide.empty() && DeleteFileW(wide.c_str());
}

}  // namespace ambroker
