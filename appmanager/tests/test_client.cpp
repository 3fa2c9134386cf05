// A platform program for the manager's end-to-end tests: it connects through the client core and logs what reaches its window.
//
// Command line: "<app id>" starts with TKNL_coreInitEx and runs the platform loop; "<app id> churn <n>"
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
#include "kernel_state.h"
#include "varn_kernel.h"
#include "varn_memory.h"
#include "varn_window.h"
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
  char args[256] = {};
  WideCharToMultiByte(CP_UTF8, 0, commandLine, -1, args, sizeof args - 1, nullptr, nullptr);
  char appId[64] = {}, mode[16] = {};
  int rounds = 0;
  if (std::sscanf(args, "%63s %15s %d", appId, mode, &rounds) < 1) return 2;

  if (std::strcmp(mode, "churn") == 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = churnWindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = u"AppmgrTestClient";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"AppmgrTestClient", u"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
    if (!window) return 2;
    return churn(appId, window, instance, rounds);
  }

  // A platform program's own start and loop.
  int rc = TKNL_coreInitEx(instance, appId);
  logLine("start %d window %u\n", rc, static_cast<unsigned>(reinterpret_cast<uintptr_t>(varn::eventWindow())));
  if (rc != 1) return 1;
  TKNL_Msg e;
  while (TKNL_GetMessage(&e)) {
    logNotice(e);
    if (TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
  }
  TKNL_coreFinalize();
  return 0;
}
