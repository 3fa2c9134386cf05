// ambroker: the application manager program: its hidden window, the server thread and the message loop.
#include <dlfcn.h>

#include <atomic>
#include <string>

#include "cebase.h"
#include "connections.h"
#include "server_core.h"
#include "windows.h"

namespace {

std::atomic<HANDLE> g_stopEvent{nullptr};

DWORD serverThread(LPVOID) {
  ambroker::serverRun();
  if (HANDLE e = g_stopEvent.load()) SetEvent(e);
  return 0;
}

LRESULT appMgrWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// The platform library releases a departed client's window objects; it is
// looked up by name so that the manager runs with whichever library it was given.
ambroker::WindowRelease windowRelease() {
  return reinterpret_cast<ambroker::WindowRelease>(dlsym(RTLD_DEFAULT, "TWIN_FreeWindowResource"));
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int) {
  const char* home = xcegetenv("VARN");
  std::string varnHome = home ? home : "\\VARN";

  WNDCLASSW wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = appMgrWindowProc;
  wc.hInstance = instance;
  wc.lpszClassName = u"VARNAPPMGR";
  RegisterClassW(&wc);
  HWND window = CreateWindowExW(0, u"VARNAPPMGR", u"AppMgr", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
  if (!window) return 0;

  ambroker::serverSetWindowRelease(windowRelease());
  ambroker::ServerOptions options;
  options.home = varnHome.c_str();
  if (ambroker::serverInit(options) != 0) {
    DestroyWindow(window);
    return 1;
  }
  HANDLE thread = CreateThread(nullptr, 0, serverThread, nullptr, 0, nullptr);

  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_CLOSE && msg.hwnd == window) break;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }

  ShowErrorCode("\n######## VARN Close With WM_CLOSE #########\n");
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_stopEvent = stop;
  ambroker::serverStop();
  if (thread) {
    WaitForSingleObject(stop, INFINITE);
    CloseHandle(thread);
  }
  CloseHandle(stop);
  ambroker::serverShutdown();
  DestroyWindow(window);
  return 0;
}
