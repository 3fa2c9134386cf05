// A stand-in for the programs the upgrader talks to, chosen by where it is
// installed. Everything it learns goes to "peer.log" in its folder.
// - At the downloader's path, or at the self-upgrade program's (where the
//   application manager starts it for the store client): writes its command
//   line ("args ...") and stays running until "peer.stop" appears in its
//   folder (at most a minute), so that a test sees it among the handset's
//   processes.
// - Anywhere else: the store client's main window, a platform window titled
//   "Kivo store" that writes every upgrade signal it gets ("signal 0x%x") and,
//   like the store client, closes itself on 0xFF00.
#include <chrono>
#include <string>
#include <thread>

#include "probe_log.h"
#include "varn_kernel.h"
#include "varn_window.h"
#include "windows.h"

using probe::logLine;

namespace {

int onEvent(TWIN_Handle, uint32_t code, intptr_t param1, intptr_t) {
  if (code == 0x6FF00) {
    logLine("signal 0x%x\n", static_cast<unsigned>(param1));
    if (param1 == 0xFF00) TKNL_Exit();
  }
  return 0;
}

std::string narrow(const char16_t* text) {
  std::string out;
  for (const char16_t* c = text; c && *c; ++c) out += static_cast<char>(*c);
  return out;
}

bool stopAsked() {
  TfsFileHandle* f = TFS_Fopen("peer.stop", "r");
  if (f) TFS_Fclose(f);
  return f != nullptr;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  probe::logFile() = TFS_Fopen("peer.log", "a");
  if (!probe::logFile()) return 2;
  char16_t self[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  std::string line = narrow(commandLine);
  const std::string program = narrow(self);
  const std::string upgrader = "l0000rw000\\l0000rw000.exe";
  bool atUpgrader = program.size() >= upgrader.size() &&
                    program.compare(program.size() - upgrader.size(), upgrader.size(), upgrader) == 0;
  if (program.find("l0000zeldl") != std::string::npos || atUpgrader) {
    logLine("args %s\n", line.c_str());
    for (int i = 0; i < 600 && !stopAsked(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    TFS_Fclose(probe::logFile());
    return 0;
  }
  std::string appId = line.substr(0, line.find(' '));
  TKNL_coreInitEx(instance, appId.c_str());
  TWIN_Desc desc{};
  desc.width = 480;
  desc.height = 800;
  desc.callback = onEvent;
  std::snprintf(desc.title, sizeof desc.title, "Kivo store");
  logLine("ready %d\n", TWIN_Create(&desc) != 0 ? 1 : 0);
  TKNL_Msg e;
  while (TKNL_GetMessage(&e))
    if (TWIN_DispatchMessage(&e) != 1) TKNL_ProcessDefaultMessage(&e);
  TKNL_coreFinalize();
  TFS_Fclose(probe::logFile());
  return 0;
}
