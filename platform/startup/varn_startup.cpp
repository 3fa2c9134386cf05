// The start-up every program of the system shares.
#include "varn_startup.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "appmgr_protocol.h"
#include "cebase.h"
#include "varn_kernel.h"
#include "varn_process.h"
#include "windows.h"

namespace {

constexpr int kStartPause = 500;
constexpr int kPoll = 50;

bool managerWindow() { return FindWindowW(u"VARNAPPMGR", u"AppMgr") != nullptr; }

// The manager's window comes before its socket: a connection that is taken
// (and closed again at once) says that it serves.
bool managerAnswers() {
  int fd = xcesocket(XCE_AF_LOCAL, XCE_SOCK_STREAM, 0);
  if (fd < 0) return false;
  xce_sockaddr_un a;
  std::memset(&a, 0, sizeof a);
  a.sun_family = XCE_AF_LOCAL;
  std::strncpy(a.sun_path, appmgr::kServerSocketPath, sizeof a.sun_path - 1);
  bool ok = xceconnect(fd, &a, sizeof a) == 0;
  xceclose(fd);
  return ok;
}

bool startManager() {
  char home[128];
  if (TKNL_GetVarnHome(home, sizeof home) != 1) return false;
  std::string path = std::string(home) + "\\system\\ambroker\\ambroker.exe";
  int n = MultiByteToWideChar(949, 0, path.c_str(), -1, nullptr, 0);
  if (n <= 0) return false;
  std::vector<WCHAR> wide(static_cast<size_t>(n));
  MultiByteToWideChar(949, 0, path.c_str(), -1, wide.data(), n);
  // The program is named by its path; it is started without arguments.
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(wide.data(), u"", nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info)) return false;
  if (info.hProcess) CloseHandle(info.hProcess);
  if (info.hThread) CloseHandle(info.hThread);
  return true;
}

}  // namespace

extern "C" {

// A window alone is not yet a manager: one that another program has just
// started shows it before it takes connections, so that case waits as well.
int VARN_EnsureAppManager(int waitMs) {
  int64_t waited = 0;
  if (!managerWindow()) {
    if (!startManager()) return -1;
    Sleep(kStartPause);
    waited = kStartPause;
  }
  for (;; waited += kPoll) {
    if (managerWindow() && managerAnswers()) return 1;
    if (waited >= waitMs) return -1;
    Sleep(kPoll);
  }
}

int VARN_StartPlatform(void* instance, const char* appId) {
  if (VARN_EnsureAppManager(VARN_MANAGER_WAIT_MS) != 1) return -1;
  return TKNL_coreInitEx(instance, appId);
}

int VARN_ParseStartArgs(const TWCHAR* commandLine, VARN_StartArgs* args) {
  if (!args) return VARN_ERR_INVALID;
  *args = VARN_StartArgs{};
  std::string line;
  if (commandLine && *commandLine) {
    int n = WideCharToMultiByte(949, 0, commandLine, -1, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
      std::vector<char> narrow(static_cast<size_t>(n));
      WideCharToMultiByte(949, 0, commandLine, -1, narrow.data(), n, nullptr, nullptr);
      line = narrow.data();
    }
  }
  std::vector<std::string> words;
  for (size_t at = 0; at < line.size();) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  size_t first = 0;
  if (!words.empty() && (words[0] == TKNL_START_NORMAL || words[0] == TKNL_START_EMPTY)) {
    args->launched = 1;
    args->empty = words[0] == TKNL_START_EMPTY;
    first = 1;
  }
  size_t count = words.size() - first;
  args->argv = static_cast<char**>(std::calloc(count + 1, sizeof(char*)));
  if (!args->argv) return VARN_ERR_NO_MEMORY;
  for (size_t i = 0; i < count; ++i) {
    args->argv[i] = strdup(words[first + i].c_str());
    if (!args->argv[i]) {
      VARN_FreeStartArgs(args);
      return VARN_ERR_NO_MEMORY;
    }
    args->argc = static_cast<int>(i + 1);
  }
  return VARN_SUCCESS;
}

void VARN_FreeStartArgs(VARN_StartArgs* args) {
  if (!args) return;
  for (int i = 0; i < args->argc; ++i) std::free(args->argv[i]);
  std::free(args->argv);
  *args = VARN_StartArgs{};
}

}  // extern "C"
