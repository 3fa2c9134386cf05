// A platform program for the manager's end-to-end tests: it connects through the client core and logs what reaches its window.
//
// Command line: "<app id>" runs until its window is closed; "<app id> churn <n>"
// connects, asks whether its application runs and disconnects n times, then ends
// (exit code 0 when every round went as expected).
// Its log is the handset file "/tmp/client_<pid>.log".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "appmgr_client.h"
#include "appmgr_protocol.h"
#include "cebase.h"
#include "windows.h"

namespace {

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

LRESULT clientWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case appmgr::kServerEventMessage:
      appmgrServeMonitoringList();
      return 0;
    case appmgr::kMsgCollaborationRequest:
    case appmgr::kMsgDataProxyWanted:
    case appmgr::kMsgServiceControl: {
      char* text = reinterpret_cast<char*>(wParam);
      logLine("msg 0x%x %s\n", msg, text ? text : "(none)");
      std::free(text);
      return 0;
    }
    case appmgr::kMsgNotificationWaiting:
      logLine("msg 0x%x %s\n", msg, wParam ? "text" : "(none)");
      return 0;
    case appmgr::kMsgNumericEvent:
      logLine("msg 0x%x %d\n", msg, static_cast<int>(static_cast<LPARAM>(wParam)));
      return 0;
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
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
  char args[256] = {};
  WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, args, sizeof args - 1, nullptr, nullptr);
  char appId[64] = {}, mode[16] = {};
  int rounds = 0;
  if (std::sscanf(args, "%63s %15s %d", appId, mode, &rounds) < 1) return 2;

  WNDCLASSW wc{};
  wc.lpfnWndProc = clientWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = u"AppmgrTestClient";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"AppmgrTestClient", u"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!window) return 2;

  if (std::strcmp(mode, "churn") == 0) return churn(appId, window, instance, rounds);

  int rc = appmgrClientStart(appId, window, instance);
  logLine("start %d window %u\n", rc, static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)));
  if (rc != 1) return 1;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  appmgrClientStop();
  return 0;
}
