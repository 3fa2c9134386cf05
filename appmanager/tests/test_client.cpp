// A platform program for the manager's end-to-end tests: it connects through the client core and logs what reaches its window.
//
// Command line: "<app id>" starts with TKNL_coreInitEx and runs the platform loop; "<app id> startup" does the
// same through the shared start-up code, which starts the manager when it is missing; "VARN_NORMAL_ <app id>
// <action> ..." (a launch by the manager) logs its command line and folder, then runs as "<app id>";
// "<app id> churn <n>" connects, asks whether its application runs and disconnects n times, then ends
// (exit code 0 when every round went as expected).
// A running program has a window of its application's class that logs the copy data it receives (and runs
// the "do ..." commands of test_client.h; "do exit" ends it the platform's way), and logs signal 18. A program the manager launched acts on its
// action (a collaboration to receive, a data proxy to provide, notifications to read). Its log is the
// handset file "/tmp/client_<pid>.log".
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "handset.h"
#include "kernel_state.h"
#include "test_client.h"
#include "varn_kernel.h"
#include "varn_memory.h"
#include "varn_startup.h"
#include "varn_window.h"
#include "windows.h"

namespace testclient {

void logLine(const char* format, ...) {
  char path[64];
  std::snprintf(path, sizeof path, "/tmp/client_%d.log", xcegetpid());
  FILE* f = xcefopen(path, "a");
  if (!f) return;
  va_list ap;
  va_start(ap, format);
  std::vfprintf(f, format, ap);
  va_end(ap);
  xcefclose(f);
}

void runCommand(const std::string& command) {
  std::istringstream words(command);
  std::string verb, what;
  words >> verb >> what;
  if (verb != "do") return;
  if (what == "exit") return TKNL_Exit();  // the platform's own end: the loop ends, then TKNL_coreFinalize
  collaborationCommand(what, words);
  dataProxyCommand(what, words);
  notificationCommand(what, words);
}

}  // namespace testclient

namespace {

using testclient::logLine;

// The manager's notices reach the event window as messages 0x8001..0x8006;
// the loop sees them as platform events (0x8001 keeps its number, the others
// are lifted by 0x5FC00), with a text copy in parameter 1.
void logNotice(const TKNL_Msg& e) {
  uint32_t msg = e.code == 0x8001u ? e.code : e.code - 0x5FC00u;
  char* text = reinterpret_cast<char*>(static_cast<uintptr_t>(static_cast<uint32_t>(e.param1)));
  switch (msg) {
    case appmgr::kMsgCollaborationRequest:
    case appmgr::kMsgDataProxyWanted:
    case appmgr::kMsgServiceControl:
      logLine("msg 0x%x %s\n", msg, text ? text : "(none)");
      if (text && msg == appmgr::kMsgCollaborationRequest) testclient::collaborationNotice(text);
      if (text && msg == appmgr::kMsgDataProxyWanted) testclient::dataProxyNotice(text);
      TMEM_Free(text);
      break;
    case appmgr::kMsgNotificationWaiting:
      logLine("msg 0x%x %s\n", msg, e.param1 ? "text" : "(none)");
      break;
    case appmgr::kMsgNumericEvent:
      logLine("msg 0x%x %d\n", msg, e.param1);
      break;
    default:
      break;
  }
}

char g_hostLog[PATH_MAX];

void onResume(int) {
  int fd = open(g_hostLog, O_WRONLY | O_APPEND | O_CREAT, 0600);
  if (fd < 0) return;
  const char line[] = "signal 18\n";
  ssize_t n = write(fd, line, sizeof line - 1);
  (void)n;
  close(fd);
}

// The window of the application's class: copy data from the manager is logged.
LRESULT appWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    if (!data || !data->cbData) {
      logLine("copydata none\n");
    } else {
      char text[512] = {};
      WideCharToMultiByte(CP_UTF8, 0, static_cast<const WCHAR*>(data->lpData), -1, text, sizeof text - 1, nullptr,
                          nullptr);
      logLine("copydata %s\n", text);
      testclient::runCommand(text);
    }
    return TRUE;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void openAppWindow(const char* appId, HINSTANCE instance) {
  WCHAR cls[16] = {};
  for (int i = 0; appId[i] && i < 15; ++i) cls[i] = static_cast<WCHAR>(appId[i]);
  HWND w = CreateWindowExW(0, cls, u"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (w) SetWindowLongPtrW(w, GWL_WNDPROC, reinterpret_cast<intptr_t>(appWindowProc));
}

LRESULT churnWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

int churn(const char* appId, HWND window, HINSTANCE instance, int rounds) {
  int bad = 0;
  for (int i = 0; i < rounds; ++i) {
    if (appmgrClientStart(appId, window, instance) != 1) ++bad;
    if (appmgrIsRunning(appId) != appmgr::kExists) ++bad;
    if (appmgrClientStop() != 1) ++bad;
  }
  logLine("churn %d bad %d\n", rounds, bad);
  return bad == 0 ? 0 : 1;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  char log[64];
  std::snprintf(log, sizeof log, "/tmp/client_%d.log", xcegetpid());
  if (HsHostPath(log, g_hostLog, sizeof g_hostLog) != 0) return 2;
  VARN_StartArgs args;
  if (VARN_ParseStartArgs(commandLine, &args) != 1 || args.argc < 1) return 2;
  std::string appId = args.argv[0];
  std::string mode = args.argc > 1 && !args.launched ? args.argv[1] : "";
  int rounds = args.argc > 2 ? std::atoi(args.argv[2]) : 0;
  std::vector<std::string> launchWords;
  if (args.launched)
    for (int i = 0; i < args.argc; ++i) launchWords.push_back(args.argv[i]);
  if (args.launched) {
    char line[512] = {}, host[PATH_MAX] = {}, folder[PATH_MAX] = {};
    WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, line, sizeof line - 1, nullptr, nullptr);
    if (!getcwd(host, sizeof host) || HsHandsetPath(host, folder, sizeof folder) != 0) folder[0] = 0;
    logLine("launched %s\ncwd %s\n", line, folder);
  }
  VARN_FreeStartArgs(&args);

  if (mode == "churn") {
    WNDCLASSW wc{};
    wc.lpfnWndProc = churnWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = u"AppmgrTestClient";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"AppmgrTestClient", u"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window) return 2;
    return churn(appId.c_str(), window, instance, rounds);
  }

  // A platform program's own start and loop.
  signal(SIGCONT, onResume);
  int rc = mode == "startup" ? VARN_StartPlatform(instance, appId.c_str()) : TKNL_coreInitEx(instance, appId.c_str());
  logLine("start %d window %u\n", rc, static_cast<unsigned>(reinterpret_cast<uintptr_t>(varn::eventWindow())));
  if (rc != 1) return 1;
  openAppWindow(appId.c_str(), instance);
  testclient::startServices(launchWords);
  TKNL_Msg e;
  while (TKNL_GetMessage(&e)) {
    logNotice(e);
    if (TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
  }
  TKNL_coreFinalize();
  return 0;
}
