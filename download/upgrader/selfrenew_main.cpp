// The program's life: TMain runs one full-screen window whose callback hands
// the upgrader's own events and the platform's to AUTO_HandleCletEvent, so
// that each step runs the next by posting. The instance lives from DLMain to
// DestroyAutoUpgrade; the downloader executable staged in the program's own
// folder is moved into place before anything else.
#include <cstdio>
#include <cstring>

#include "dl_binding.h"
#include "dl_platform_root.h"
#include "dl_trace.h"
#include "selfrenew.h"
#include "upgrade_record.h"
#include "varn_fs.h"
#include "varn_graphics.h"
#include "varn_kernel.h"
#include "varn_memory.h"
#include "windows.h"

// DLMain sets the instance and endAndFree clears it; while it is null, AUTO_HandleCletEvent
// ignores events and DestroyAutoUpgrade does nothing.
UpgradeInstance* g_ptInstance = nullptr;

namespace {

constexpr const char* kSource = ".\\Src\\Main_VARN";
constexpr const char* kVersion = "1.17.00";
constexpr const char* kTitle = "Kivo store Upgrader";
// A key release carrying this value signals the store client to close and tears the instance down
// without starting the downloader.
constexpr int kEndKey = -11;

// Copies of the command line owned here: DLMain runs later from a window event, so TMain's argv is
// copied and kept until the message loop ends.
int g_nArgc = 0;
char** g_ppszArgv = nullptr;

// Also called after a partial copy: keepArguments sets g_nArgc before copying the strings, so
// every slot of the zeroed array is visited.
void freeArguments() {
  for (int i = 0; i < g_nArgc; ++i) TMEM_Free(g_ppszArgv[i]);
  TMEM_Free(g_ppszArgv);
  g_ppszArgv = nullptr;
  g_nArgc = 0;
}

bool keepArguments(int argc, char** argv) {
  g_ppszArgv = static_cast<char**>(TMEM_Calloc(static_cast<size_t>(argc), sizeof(char*)));
  if (!g_ppszArgv) return false;
  g_nArgc = argc;
  for (int i = 0; i < argc; ++i) {
    // A null argument is kept as an empty string, so every slot holds a string that can be read.
    size_t n = argv[i] ? std::strlen(argv[i]) : 0;
    g_ppszArgv[i] = static_cast<char*>(TMEM_Calloc(n + 1, 1));
    if (!g_ppszArgv[i]) return false;
    if (n) std::memcpy(g_ppszArgv[i], argv[i], n);
  }
  return true;
}

// 260-character UTF-16 paths below the platform root.
bool rootedPath(const char* root, const char* rest, char16_t* out) {
  size_t keep = std::strlen(root);
  while (keep > 0 && root[keep - 1] == '\\') --keep;  // the root "\" is the device's root
  char narrow[MAX_PATH] = {};
  int n = std::snprintf(narrow, sizeof narrow, "%.*s%s", static_cast<int>(keep), root, rest);
  // A joined path of MAX_PATH characters or more is refused rather than cut short.
  if (n <= 0 || n >= MAX_PATH) return false;
  return MultiByteToWideChar(0, 0, narrow, -1, out, MAX_PATH) > 0;
}

void arm(UpgradeInstance* d, intptr_t delay, TTM_Callback callback) {
  // Only one timer is pending at a time: arming cancels the earlier one, so a new exit, response
  // or shop deadline replaces the old one.
  if (d->hExitTimer) TTM_CancelTimer(d->hExitTimer);
  d->hExitTimer = TTM_SetTimer(static_cast<uint64_t>(delay), 1, callback, reinterpret_cast<intptr_t>(d));
  if (!d->hExitTimer) DL_ErrTrace(kSource, __LINE__, "DLEventProc():TTM_SetTimer()_[hExitTimer == NULL] \n");
}

void endAndFree(UpgradeInstance* d) {
  // The global is cleared before the exit, so no later callback can reach the freed instance.
  if (d->hWin > 0) TWIN_Destroy(d->hWin);
  TMEM_Free(d);
  g_ptInstance = nullptr;
  TKNL_Exit();
}

int onUncovered(UpgradeInstance* d) {
  if (d->bExit == 1) {
    d->bExit = 0;
    endAndFree(d);
    return 1;
  }
  // With a progress screen up, the screen is redrawn first and the open popup then drawn over it.
  if (d->hScreen) {
    UIDrawScreen(d->hScreen, 0, nullptr);
    if (d->hPopup) UIRedrawPopup(d->hPopup);
    return 1;
  }
  // Otherwise, with no error yet or a code up to 399, the open popup is replaced by the busy
  // notice; a negative handle is kept as 0 so that no invalid popup is destroyed later.
  if (d->nErrCode >= 0 && d->nErrCode <= 399) {
    if (d->hPopup) UIDestroyPopup(d->hPopup, 1);
    d->hPopup = OpenBusyPopup(d);
    if (d->hPopup < 0) d->hPopup = 0;
  }
  return 1;
}

// A step's negative result ends the program at once; the store client goes on unasked.
int orEnd(int rc, const char* step) {
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "AUTO_HandleCletEvent():%s_[nRtn:%d] \n", step, rc);
    ExitTimerCB(0, 0);
  }
  // The step's result is still returned, so the caller sees the same code that ended the program.
  return rc;
}

int collaboration_func() { return 1; }

}  // namespace

extern "C" {

int TMain(int argc, char** argv) {
  DL_TraceInit();
  // At least one argument after the program's name is needed.
  if (argc < 2) {
    DL_ErrTrace(kSource, __LINE__, "Error!!! Insufficient Argument(%d)...!\n", argc);
    TKNL_Exit();
    return 0;
  }
  TGRP_DisplayInfo display{};
  int rc = TGRP_GetDisplayInfo(0, &display);
  if (rc != 1) {
    DL_ErrTrace(kSource, __LINE__, "TMain():TGRP_GetDisplayInfo()_[nRtn:%d] \n", rc);
    return 0;
  }
  if (!keepArguments(argc, argv)) {
    freeArguments();
    return 0;
  }
  TWIN_Desc desc{};
  desc.width = display.width;
  desc.height = display.height;
  desc.flags = 5;
  desc.callback = AutoWindowProc;
  std::snprintf(desc.title, sizeof desc.title, "%s", kTitle);
  if (!TWIN_Create(&desc)) {
    DL_ErrTrace(kSource, __LINE__, "TMain():TWIN_Create()_[hWin == 0] \n");
    freeArguments();
    return 0;
  }
  TKNL_Msg event;
  // A message that the window's dispatch does not answer with 1 goes to the platform's default
  // handling.
  while (TKNL_GetMessage(&event))
    if (TWIN_DispatchMessage(&event) != 1) TKNL_ProcessDefaultMessage(&event);
  DL_Trace("TMain()_[END] \n");
  freeArguments();
  return 0;
}

int AutoWindowProc(TWIN_Handle window, uint32_t event, intptr_t param1, intptr_t param2) {
  // Events outside these values are answered with 1 and not handled; everything from 0x60000 up,
  // the upgrader's own events included, is passed on.
  bool taken = event == 16 || event == 0x86 || (event >= 0x101 && event <= 0x109) ||
               (event >= 0x200 && event <= 0x209) || (event >= 0x400 && event <= 0x407) || event == 0x800 ||
               event == 0x1001 || event == 0x1002 || event == 0x2001 || event == 0x2002 ||
               (event >= 0x8001 && event <= 0x8008) || (event >= 0x10000 && event <= 0x1000E) || event == 0x10012 ||
               event >= 0x60000;
  if (!taken) return 1;
  switch (event) {
    case 16:
      AUTO_HandleCletEvent(AUTO_EVENT_EXIT, 0, 0);
      break;
    case 0x10001:
      // DLMain runs on window event 0x10001 with the arguments copied in TMain, and the window is
      // shown only after it returns.
      DLMain(window, g_nArgc, g_ppszArgv);
      TWIN_Show(window);
      break;
    case 0x10003: {
      TGRP_DisplayInfo display{};
      // Event 0x10003 flushes the whole display area to the window.
      if (TGRP_GetDisplayInfo(0, &display) == 1) TWIN_Flush(window, 0, 0, display.width, display.height);
      break;
    }
    default:
      AUTO_HandleCletEvent(event, param1, param2);
      break;
  }
  return 1;
}

void DLMain(TWIN_Handle window, int argc, char** argv) {
  if (g_ptInstance) {
    DL_ErrTrace(kSource, __LINE__, "TMain()_[Already ZEL DL is running~~] \n");
    return;
  }
  DL_Trace("DLMain()_[Ver:%s, argc:%d] \n", kVersion, argc);
  for (int i = 0; i < argc; ++i) DL_Trace("DLMain()_[argv[%d]:%s] \n", i, argv[i] ? argv[i] : "(null)");
  // The staged executable is moved in before the instance is made, so this happens even when the
  // allocation that follows fails.
  ReplaceDownloaderExe();
  UpgradeInstance* d = static_cast<UpgradeInstance*>(TMEM_Calloc(1, sizeof(UpgradeInstance)));
  if (!d) return;
  d->hWin = window;
  d->bExit = 0;
  d->bOATCheck = argc > 1 && argv[1] && std::strcmp(argv[1], "TUPGRADE_ACTION_TEST") == 0 ? 1 : 0;
  if (d->bOATCheck) DL_Trace("============TUPGRADE_ACTION_TEST Mode===========\n");
  d->bWiFi = 0;
  g_ptInstance = d;
  // The check starts from a posted event rather than a direct call, so DLMain returns and the
  // window is shown before StartAUTO runs.
  TWIN_PostMessage(window, DL_EVENT_START_ZEL, 0, 0);
}

void ReplaceDownloaderExe(void) {
  char* root = porting_GetPlatformRoot();
  if (!root) return;
  char16_t staged[MAX_PATH] = {}, target[MAX_PATH] = {}, fresh[MAX_PATH] = {}, old[MAX_PATH] = {};
  bool paths = rootedPath(root, "\\VARN\\app\\l0000rw000\\l0000zeldl.exe", staged) &&
               rootedPath(root, "\\VARN\\app\\l0000zeldl\\l0000zeldl.exe", target) &&
               rootedPath(root, "\\VARN\\app\\l0000zeldl\\l0000zeldl.new", fresh) &&
               rootedPath(root, "\\VARN\\app\\l0000zeldl\\l0000zeldl.old", old);
  TMEM_Free(root);
  // If any of the four paths does not fit, nothing is touched.
  if (!paths) return;
  // Only a plain file delivered in this folder is taken.
  DWORD attributes = GetFileAttributesW(staged);
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
  // The staged file goes beside the target first (moved, which keeps it
  // whole and runnable, or else copied) and then takes the target's name;
  // the old executable stays until the new one is in place, so a copy or a
  // move that fails never leaves the downloader broken or missing.
  DeleteFileW(fresh);
  // Leftover ".new" and ".old" files from an earlier run are removed first so that the moves below
  // find their names free.
  DeleteFileW(old);
  bool moved = MoveFileW(staged, fresh) != 0;
  // When the move fails the file is copied instead, and a failed copy has its partial ".new"
  // removed.
  if (!moved && !CopyFileW(staged, fresh, FALSE)) {
    DL_ErrTrace(kSource, __LINE__, "TMain()_[::CopyFile Fail]\n");
    DeleteFileW(fresh);
    return;
  }
  // hadOld stays false when there was no target to move aside; the new file is still put in place.
  bool hadOld = MoveFileW(target, old) != 0;
  if (!MoveFileW(fresh, target)) {
    DL_ErrTrace(kSource, __LINE__, "TMain()_[::MoveFile Fail]\n");
    // On failure the old executable gets its name back; a moved file goes back to the staging
    // folder, and a copied one, or one that cannot go back, is deleted.
    if (hadOld) MoveFileW(old, target);
    if (!moved || !MoveFileW(fresh, staged)) DeleteFileW(fresh);
    return;
  }
  if (hadOld) DeleteFileW(old);
  // After a copy the staged file is still there and is deleted, so the next start does not install
  // it again.
  if (!moved && !DeleteFileW(staged)) DL_ErrTrace(kSource, __LINE__, "TMain()_[::DeleteFile Fail]\n");
}

int AUTO_HandleCletEvent(uint32_t event, intptr_t param1, intptr_t param2) {
  UpgradeInstance* d = g_ptInstance;
  if (!d) return 0;
  switch (event) {
    case DL_EVENT_START_ZEL:
      collaboration_func();
      // Each step event runs one step through orEnd, and param1 carries the kind that the two
      // download steps receive.
      return orEnd(StartAUTO(d), "StartAUTO()");
    case DL_EVENT_START_DL:
      return orEnd(RunDownload(d, static_cast<int>(param1)), "RunDownload()");
    case AUTO_EVENT_RESTART_DL:
      return orEnd(ReStartAUTODL(d, static_cast<int>(param1)), "ReStartAUTODL()");
    case DL_EVENT_POPUP_DESTROY:
      if (d->hPopup) UIDestroyPopup(d->hPopup, 0);
      d->hPopup = 0;
      return 1;
    case AUTO_EVENT_EXIT:
      // A delay below 1 ends at once; otherwise param1 becomes the delay of the exit timer.
      if (param1 < 1) {
        ExitTimerCB(0, reinterpret_cast<intptr_t>(d));
        return 1;
      }
      arm(d, param1, ExitTimerCB);
      return 1;
    case AUTO_EVENT_ERR_POPUP_OPEN:
      // The first error code wins: later ones are only traced, so at most one error notice ever
      // opens.
      if (d->nErrCode != 0) {
        DL_Trace("AUTO_HandleCletEvent()_[ERR_POPUP_OPEN:%d while %d] \n", static_cast<int>(param1), d->nErrCode);
        return 1;
      }
      d->nErrCode = static_cast<int>(param1);
      return ProcessErrPopup(d);
    case AUTO_EVENT_TIMER_EXIT:
      if (param1 > 0) arm(d, param1, ResponseTimeoutCB);
      return 1;
    case AUTO_EVENT_SHOPTIMER_EXIT:
      if (param1 > 0) arm(d, param1, ShopTimerExitCB);
      return 1;
    case OMADL_EVENT_CODE: {
      // Library events go to the library with the handle that StartAUTO loaded; a negative result
      // ends the program.
      int rc = OMAdl_EventHandler(d->hOMADL, event, param1);
      return orEnd(rc, "OMAdl_EventHandler()");
    }
    case TM_USER_TERMINATE:
      ExitTimerCB(0, reinterpret_cast<intptr_t>(d));
      return 1;
    case TM_PEN_DOWN:
      if (d->hPopup)
        return UISendEventPopup(d->hPopup, DLUI_EVENT_TOUCH, static_cast<int>(param1 & 0xFFFF),
                                static_cast<int>((param1 >> 16) & 0xFFFF));
      return 1;
    case TM_KEY_RELEASE:
      if (param1 == kEndKey) {
        KillParentProcess(nullptr);
        DestroyAutoUpgrade(0);
      } else if (param1 == 126) {
        DL_Trace("AUTO_HandleCletEvent() key 126\n");
      }
      return 1;
    case TM_WM_UNCOVERED:
    case TM_WM_UNCOVERED_NATIVE:
      return onUncovered(d);
    case TM_WM_COVERED:
    case TM_PHONE_STATE:
      DL_Trace("AUTO_HandleCletEvent()_[event:0x%x] \n", event);
      return 1;
    // Events not handled here give 0.
    default:
      (void)param2;
      return 0;
  }
}

void DestroyAutoUpgrade(int startDownloader) {
  UpgradeInstance* d = g_ptInstance;
  if (!d) {
    DL_Trace("DestroyAutoUpgrade()_[ptInstance == NULL] \n");
    return;
  }
  // The session is closed first and only if one was opened; a failed close is traced and the
  // teardown goes on.
  if (d->nSesId) {
    int rc = OMAdl_Close(d->hOMADL, d->nSesId);
    if (rc < 0) DL_ErrTrace(kSource, __LINE__, "DestroyAutoUpgrade():OMAdl_Close()_[nRtn:%d] \n", rc);
    d->nSesId = 0;
  }
  if (d->hScreen) UIDestroyScreen(d->hScreen);
  d->hScreen = 0;
  if (d->hPopup) UIDestroyPopup(d->hPopup, 1);
  d->hPopup = 0;
  if (d->pPopupRes) UIDestroyResPopup(d->pPopupRes);
  d->pPopupRes = nullptr;
  TMEM_Free(d->pszGotoURL);
  d->pszGotoURL = nullptr;
  if (d->hExitTimer) TTM_CancelTimer(d->hExitTimer);
  d->hExitTimer = 0;
  // Only a value of exactly 1 starts the downloader, passing it the product of the upgrade answer
  // before the instance is freed.
  if (startDownloader == 1) {
    porting_CallDL(g_tUpgradeAnswer.product);
    d->bExit = 1;
  }
  endAndFree(d);
}

void ExitTimerCB(THandle timer, intptr_t) {
  // A spent one-shot timer stays with the platform until cancelled.
  if (timer && g_ptInstance && g_ptInstance->hExitTimer == timer) g_ptInstance->hExitTimer = 0;
  if (timer) TTM_CancelTimer(timer);
  DestroyAutoUpgrade(0);
}

void ResponseTimeoutCB(THandle timer, intptr_t) {
  UpgradeInstance* d = g_ptInstance;
  if (timer) TTM_CancelTimer(timer);
  if (!d) return;
  if (d->hExitTimer == timer) d->hExitTimer = 0;
  DL_Trace("ResponseTimeoutCB()_[no answer] \n");
  // With no answer in time, error 1019 is posted through the error event, so it is dropped if
  // another error came first.
  TWIN_PostMessage(d->hWin, AUTO_EVENT_ERR_POPUP_OPEN, 1019, 0);
}

void ShopTimerExitCB(THandle timer, intptr_t) {
  UpgradeInstance* d = g_ptInstance;
  if (timer) TTM_CancelTimer(timer);
  if (!d) return;
  // Any other pending timer is cancelled, and the program ends through endAndFree directly,
  // without the session close and popup teardown of DestroyAutoUpgrade.
  if (d->hExitTimer && d->hExitTimer != timer) TTM_CancelTimer(d->hExitTimer);
  d->hExitTimer = 0;
  endAndFree(d);
}

// Whatever button is pressed, the error notice ends the program without starting the downloader.
void ErrorPopupExitCB(HPOPUP, int) { DestroyAutoUpgrade(0); }

void ResultPopupGoExitCB(HPOPUP, int button) {
  UpgradeInstance* d = g_ptInstance;
  // Button 0 is the agreement: only then does DestroyAutoUpgrade get 1 and start the downloader.
  bool yes = button == 0;
  DL_Trace("ResultPopupGoExitCB()_[button:%d] \n", button);
  // The store client closes for the upgrade only once the user agreed.
  if (d && !d->bOATCheck) {
    if (yes)
      KillParentProcess(nullptr);
    else
      ContinueParentProcess(nullptr);
  }
  DestroyAutoUpgrade(yes ? 1 : 0);
}

}  // extern "C"
