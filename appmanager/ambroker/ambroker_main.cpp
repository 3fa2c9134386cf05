// ambroker: the application manager program: start-up, its hidden window, the server thread, the message loop and the stop.
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <string>

#include "appmgr_log.h"
#include "cebase.h"
#include "process_registry.h"
#include "manager_text.h"
#include "manager_window.h"
#include "push_intake.h"
#include "server_core.h"
#include "startup_steps.h"
#include "windows.h"

namespace {

constexpr size_t kCommandLinePush = 128;

std::atomic<HANDLE> g_stopEvent{nullptr};

DWORD serverThread(LPVOID) {
  ambroker::serverRun();
  if (HANDLE e = g_stopEvent.load()) SetEvent(e);
  return 0;
}

// The platform library releases a departed client's window objects; it is
// looked up by name so that the manager runs with whichever library it was given.
ambroker::WindowRelease windowRelease() {
  return reinterpret_cast<ambroker::WindowRelease>(dlsym(RTLD_DEFAULT, "TWIN_FreeWindowResource"));
}

// A push handed over on the command line: its text in the Korean code page, in
// 128 bytes; a longer text ends before the character that does not fit whole.
void commandLinePush(LPWSTR commandLine) {
  if (!commandLine || !*commandLine) return;
  std::string text = ambroker::narrowText(commandLine);
  uint8_t raw[kCommandLinePush] = {};
  std::memcpy(raw, text.data(), ambroker::narrowFit(text, kCommandLinePush));
  ambroker::pushRawIntake(raw, sizeof raw);
}

void runLoop(HWND window) {
  HACCEL accelerators = ambroker::createManagerAccelerators();
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_CLOSE && msg.hwnd == window) break;
    if (TranslateAcceleratorW(window, accelerators, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  DestroyAcceleratorTable(accelerators);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  ambroker::repairInstallPath();
  std::string home = ambroker::installationHome();
  ambroker::logInit(home.c_str());
  ambroker::registerForPushes(home);
  std::string storage = ambroker::storageRoot();
  ambroker::makeStorageFolder(storage);

  HANDLE instanceMutex = ambroker::takeSingleInstance();
  if (!instanceMutex) return 0;
  HWND window = ambroker::createManagerWindow(instance);
  if (!window) {
    ambroker::releaseSingleInstance(instanceMutex);
    return 0;
  }
  ambroker::makeFolderTree(home, storage);
  ambroker::dealWithArchives(home);

  ambroker::registrySetWindowRelease(windowRelease());
  ambroker::ServerOptions options;
  options.home = home.c_str();
  if (ambroker::serverInit(options) != 0) {
    DestroyWindow(window);
    ambroker::releaseSingleInstance(instanceMutex);
    return 1;
  }
  AMS_LOG(ambroker::kLogStart, "ambroker started, home %s\n", home.c_str());
  HANDLE thread = CreateThread(nullptr, 0, serverThread, nullptr, 0, nullptr);
  commandLinePush(commandLine);

  runLoop(window);

  ShowErrorCode("\n######## VARN Close With WM_CLOSE #########\n");
  HANDLE stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  g_stopEvent = stop;
  ambroker::serverStop();
  if (thread) {
    WaitForSingleObject(stop, INFINITE);
    CloseHandle(thread);
  }
  CloseHandle(stop);
  AMS_LOG(ambroker::kLogStart, "ambroker stopped\n");
  ambroker::serverShutdown();
  if (IsWindow(window)) DestroyWindow(window);
  ambroker::releaseSingleInstance(instanceMutex);
  return 0;
}
