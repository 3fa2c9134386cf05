// A small platform program for the kernel tests: it starts with TKNL_coreInit,
// runs the platform loop and writes what it sees to "events.log" in its folder.
//   events  opens the event window and the state watch, shows a window titled
//           "kprobe" and logs every event until it receives user message 99
//   timers  runs a counted, an endless and a cancelled timer, then ends
//           through TKNL_Exit with three events still queued
#include <cstdarg>
#include <cstdio>
#include <string>

#include "kernel_notify.h"
#include "kernel_state.h"
#include "kernel_windows.h"
#include "varn_fs.h"
#include "varn_kernel.h"
#include "varn_timer.h"
#include "varn_window.h"
#include "probe_log.h"
#include "windows.h"

using probe::logLine;

namespace {

HWND g_main = nullptr;


const char* windowName(uint32_t window) {
  if (window == 0) return "none";
  if (window == reinterpret_cast<uintptr_t>(g_main)) return "main";
  if (window == reinterpret_cast<uintptr_t>(varn::eventWindow())) return "inner";
  return "other";
}

// Timers scenario.
THandle g_counted = 0, g_endless = 0, g_victim = 0;
int g_countedRuns = 0, g_endlessRuns = 0;
bool g_victimCancelled = false, g_finished = false;

void finishIfDone() {
  if (g_finished || g_countedRuns < 3 || g_endless) return;
  g_finished = true;
  logLine("cancel finished %d\n", TTM_CancelTimer(g_counted));
  logLine("cancel again %d\n", TTM_CancelTimer(g_counted));
  for (int k = 1; k <= 3; ++k) PostMessageW(nullptr, WM_USER + k, static_cast<WPARAM>(k), 0);
  TKNL_Exit();
  logLine("exit called\n");
}

void onCounted(THandle, intptr_t user) {
  logLine("counted %d user %ld\n", ++g_countedRuns, static_cast<long>(user));
  finishIfDone();
}

void onEndless(THandle timer, intptr_t) {
  logLine("endless %d\n", ++g_endlessRuns);
  if (g_endlessRuns == 5) {
    logLine("cancel endless %d\n", TTM_CancelTimer(timer));
    g_endless = 0;
    finishIfDone();
  }
}

void onVictim(THandle, intptr_t) { logLine("victim ran\n"); }

void startTimers() {
  logLine("count zero %ld\n", static_cast<long>(TTM_SetTimer(10, 0, onCounted, 0)));
  g_counted = TTM_SetTimer(0x100000000ull + 20, 3, onCounted, 42);
  g_endless = TTM_SetTimer(15, -1, onEndless, 0);
  g_victim = TTM_SetTimer(10, 1, onVictim, 0);
  logLine("timers %d %d %d\n", g_counted != 0, g_endless != 0, g_victim != 0);
}

// Timer ids count from 1 in each process: the victim is the third timer made.
constexpr int32_t kVictimId = 3;

// The victim's expiry event was queued and is now in hand: cancelling the
// timer before the default processing must leave nothing to run.
void beforeDefault(const TKNL_Msg& e) {
  if (e.code != TKNL_EV_TIMER_EXPIRY || e.param1 != kVictimId || g_victimCancelled) return;
  g_victimCancelled = true;
  logLine("cancel queued %d\n", TTM_CancelTimer(g_victim));
}

// Events scenario.
void showWindow() {
  varn::setEventWindow(varn::createEventWindow());
  varn::subscribeWifi();
  g_main = CreateWindowExW(0, u"test", u"kprobe", WS_VISIBLE, 0, 0, 480, 800, nullptr, nullptr,
                           varn::kernelInstance(), nullptr);
  logLine("ready %d\n", g_main != nullptr && varn::eventWindow() != nullptr);
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPWSTR commandLine, int) {
  probe::logFile() = TFS_Fopen("events.log", "a");
  if (!probe::logFile()) return 2;
  std::u16string mode = commandLine ? commandLine : u"";
  logLine("init %d\n", TKNL_coreInit(instance) != 0);
  bool timers = mode == u"timers";
  if (timers)
    startTimers();
  else
    showWindow();
  TKNL_Msg e;
  while (TKNL_GetMessage(&e)) {
    logLine("ev %u %d %d %s\n", e.code, e.param1, e.param2, windowName(e.window));
    if (e.code == TKNL_EV_USER_BASE + 99) TKNL_Exit();
    if (TWIN_DispatchMessage(&e) == 1) continue;
    if (timers) beforeDefault(e);
    TKNL_ProcessDefaultMessage(&e);
  }
  logLine("quit %u\n", e.code);
  TKNL_coreFinalize();
  TFS_Fclose(probe::logFile());
  return 0;
}
