// Launch requests that reach the manager's window by copy data.
#include "launch_request.h"

#include <mutex>

#include "app_id.h"
#include "appmgr_log.h"
#include "manager_text.h"
#include "process_registry.h"
#include "varn_process.h"

namespace ambroker {
namespace {

constexpr size_t kWaitForLimit = 10;  // bytes of the Korean code page
constexpr size_t kActionLimit = 39;
constexpr DWORD kLookAgainMs = 500;
constexpr UINT kForwardTimeoutMs = 5000;

// The launch waiting for an application to end; the registry runs it on the server thread.
std::mutex g_pendingLock;
LaunchRequest g_pending;
bool g_hasPending = false;

// Splits off the next word at a single blank; the rest follows the blank.
std::u16string nextWord(std::u16string& text) {
  size_t blank = text.find(u' ');
  std::u16string word = text.substr(0, blank);
  text = blank == std::u16string::npos ? std::u16string() : text.substr(blank + 1);
  return word;
}

bool asciiAppId(const std::u16string& id) {
  std::string narrow(id.begin(), id.end());
  for (char16_t c : id)
    if (c > 0x7f) return false;
  return appmgr::isAppIdText(narrow.c_str(), appmgr::kAppIdLength, appmgr::kAppIdLength);
}

void runPending(const char*, void*) {
  LaunchRequest request;
  {
    std::lock_guard<std::mutex> g(g_pendingLock);
    if (!g_hasPending) return;
    request = g_pending;
    g_pending = LaunchRequest{};
    g_hasPending = false;
  }
  startLaunch(request);
}

}  // namespace

LaunchParse parseLaunchRequest(const char16_t* text, size_t units, LaunchRequest& out) {
  out = LaunchRequest{};
  if (!text) return LaunchParse::NotLaunch;
  size_t n = 0;
  while (n < units && text[n]) ++n;
  std::u16string rest(text, n);
  std::u16string appId = nextWord(rest);
  if (appId.size() != appmgr::kAppIdLength) return LaunchParse::NotLaunch;
  // A raw push read as UTF-16 pairs its bytes into units beyond ASCII: ten of
  // them before a blank are still a push, never a launch to refuse.
  for (char16_t c : appId)
    if (c > 0x7f) return LaunchParse::NotLaunch;
  std::u16string waitFor = nextWord(rest);
  std::u16string action = nextWord(rest);

  // The id becomes part of the program's path: letters and digits only. The
  // other words are refused rather than cut when they exceed their limits.
  out.appId = appId;
  out.waitFor = narrowText(waitFor);
  out.action = action == u"-" ? std::string() : narrowText(action);
  if (!asciiAppId(appId) || out.waitFor.size() > kWaitForLimit || out.action.size() > kActionLimit)
    return LaunchParse::Refused;
  out.hasRest = rest.find_first_not_of(u'0') != std::u16string::npos;
  if (out.hasRest) {
    out.restWide = rest;
    out.rest = narrowText(rest);
  }
  return LaunchParse::Launch;
}

int startLaunch(const LaunchRequest& request) {
  std::string appId = narrowText(request.appId);
  const char* argv[] = {request.rest.c_str()};
  int pid = TKNL_CreateProcess(appId.c_str(), request.action.empty() ? nullptr : request.action.c_str(),
                               request.hasRest ? 1 : 0, argv, 0);
  if (pid > 0)
    AMS_LOG(kLogLaunch, "launch %s (%s) started as %d\n", appId.c_str(),
            request.action.empty() ? TKNL_DEFAULT_ACTION : request.action.c_str(), pid);
  else
    AMS_LOG(kLogLaunch, "launch %s dropped (%d)\n", appId.c_str(), pid);
  return pid;
}

void runLaunchRequest(const LaunchRequest& request, HWND managerWindow) {
  std::string appId = narrowText(request.appId);
  HWND target = FindWindowW(request.appId.c_str(), nullptr);
  if (!target) {
    Sleep(kLookAgainMs);
    target = FindWindowW(request.appId.c_str(), nullptr);
  }
  // The manager's own class is an id of ten characters too; a request never
  // comes back to the manager.
  if (target && target != managerWindow) {
    COPYDATASTRUCT data{};
    if (request.hasRest) {
      data.cbData = static_cast<DWORD>((request.restWide.size() + 1) * sizeof(char16_t));
      data.lpData = const_cast<char16_t*>(request.restWide.c_str());
    }
    // An application that does not answer cannot hold the manager's window.
    uintptr_t result = 0;
    SendMessageTimeoutW(target, WM_COPYDATA, reinterpret_cast<WPARAM>(managerWindow),
                        reinterpret_cast<LPARAM>(&data), 0, kForwardTimeoutMs, &result);
    AMS_LOG(kLogLaunch, "launch %s forwarded to its window\n", appId.c_str());
    return;
  }
  if (target) {
    AMS_LOG(kLogLaunch, "launch %s names the manager\n", appId.c_str());
    return;
  }
  if (request.waitFor == "-") {
    startLaunch(request);
    return;
  }
  {
    std::lock_guard<std::mutex> g(g_pendingLock);
    g_pending = request;
    g_hasPending = true;
  }
  registrySetDeferredLaunch(runPending, request.waitFor.c_str(), nullptr);
  AMS_LOG(kLogLaunch, "launch %s waits for %s\n", appId.c_str(), request.waitFor.c_str());
}

}  // namespace ambroker
