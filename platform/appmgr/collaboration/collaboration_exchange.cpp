// Exchange files of memory pouches: where the target writes what goes back into the requester's memory.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "appmgr_client.h"
#include "cebase.h"
#include "collaboration_internal.h"
#include "handset.h"
#include "varn_process.h"

namespace collab {

namespace {

// Fixed size of the buffer that receives the home folder.
constexpr size_t kHomeSize = 128;

std::string exchangeFolder() {
  char home[kHomeSize];
  // Any answer other than 1 gives an empty string, which exchangePath turns into an empty path and
  // hostPath into failure.
  if (TKNL_GetVarnHome(home, sizeof home) != 1) return std::string();
  return std::string(home) + "/system/pouch";
}

// The folder exists and only this user enters it.
bool ensureFolder(const std::string& folder) {
  // The parent ".../system" is made first so that the pouch folder can be created inside it;
  // neither mkdir result is checked, so the chmod below decides.
  std::string system = folder.substr(0, folder.rfind('/'));
  xcemkdir(system.c_str(), 0777);
  xcemkdir(folder.c_str(), 0700);
  // The mode is set even when the folder already existed, so one left with wider rights is
  // narrowed to its owner.
  return xcechmod(folder.c_str(), 0700) == 0;
}

bool hostPath(int32_t key, std::string& host) {
  std::string path = exchangePath(key);
  char buffer[4096];
  if (path.empty() || HsHostPath(path.c_str(), buffer, sizeof buffer) != 0) return false;
  host = buffer;
  return true;
}

FILE* openStream(const std::string& host, int flags, const char* mode) {
  // O_NOFOLLOW refuses a symbolic link at the final name, and mode 0600 applies only when O_CREAT
  // makes the file.
  int fd = open(host.c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* f = fdopen(fd, mode);
  // fdopen failed, so the descriptor is still ours and is closed here.
  if (!f) close(fd);
  return f;
}

}  // namespace

std::string exchangePath(int32_t key) {
  std::string folder = exchangeFolder();
  // A key of 0 or below gives an empty path; key 42 gives "<home>/system/pouch/42".
  return folder.empty() || key <= 0 ? std::string() : folder + "/" + std::to_string(key);
}

FILE* createExchangeFile(int32_t key) {
  std::string host;
  if (!ensureFolder(exchangeFolder()) || !hostPath(key, host)) return nullptr;
  // Removing the old name lets O_EXCL succeed; a name that reappears before the open makes it fail
  // rather than be reused.
  unlink(host.c_str());
  return openStream(host, O_WRONLY | O_CREAT | O_EXCL, "wb");
}

FILE* openExchangeFile(int32_t key, bool forWriting) {
  std::string host;
  if (!hostPath(key, host)) return nullptr;
  // Opening for writing truncates but never creates, since O_CREAT is absent.
  return forWriting ? openStream(host, O_WRONLY | O_TRUNC, "wb") : openStream(host, O_RDONLY, "rb");
}

void removeExchangeFile(int32_t key) {
  std::string host;
  if (hostPath(key, host)) unlink(host.c_str());
}

int32_t newSharedKey() { return appmgrNewId(); }

}  // namespace collab
