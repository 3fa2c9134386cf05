// The installation of a downloaded package and the downloader's end after it.
//
// The install callback records the content and starts one thread that stops a
// CAB installer left running, hands the package to l00placer0's
// Install_Content and posts DL_EVENT_INSTALL_DONE with the result; the session
// waits meanwhile, so the server hears "installed" only after the key exists.
// The result reaches the session on the main thread: installed goes on to the
// status report and the completion notice, not installed to the error notice
// 1016 with nothing reported. Whichever way the downloader then ends
// (DestroyDownloader after the notice, or END during the installation), the
// same end runs once: a CAB installer still running is stopped, the thread is
// given a bounded wait to return (never cut off while it writes registry
// values), the exit-time work runs, the power holds are released and the
// message loop ends.
//
// The thread reads InstallData and the values copied for it when it was
// started; the main thread does not change them while it runs.
#include "dl_install.h"

#include <atomic>
#include <cstring>
#include <string>

#include "dl_binding.h"
#include "dl_install_data.h"
#include "dl_installed.h"
#include "dl_instance.h"
#include "dl_trace.h"
#include "dlui_notice.h"
#include "dlui_util.h"
#include "pm.h"
#include "varn_kernel.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "varn_status.h"

namespace {

constexpr const char* kSource = "..\\..\\source\\DLPort";
constexpr const char16_t kCabInstaller[] = u"wceload.exe";
constexpr size_t kPathBytes = 128;
// After the CAB installer was stopped the content installer returns at once;
// the wait covers its last registry writes on a busy handset.
constexpr DWORD kThreadWaitMs = 5000;
constexpr DWORD kThreadPollMs = 100;

using InstallContentFn = int (*)(char*, char*, char*, char*, char*, char*, int, int);

// Set before the thread starts, read by it.
int g_downloaded = 0;
TWIN_Handle g_window = 0;
// Main thread only.
int g_waitingSession = 0;  // the session that waits for the installation's result
bool g_cleanedUp = false;  // DestroyDownloader has released the instance's session and screens
bool g_destroying = false;
std::atomic<int> g_result{0};

void setPolicy(const char* key, int32_t value) {
  int32_t record[2] = {value, 0};
  int rc = TSS_SetSystemStatus("DEV_POWER", key, record, sizeof record);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "setPolicy()_[%s:%d] \n", key, rc);
}

void releasePower() {
  porting_SetLCDDim(0);
  porting_SetPhoneSleep(0);
}

// The package's path from a folder: false when it does not fit its 128 bytes.
bool packagePath(const char* folder, char* out) {
  std::string path = std::string(folder) + InstallData.szContentId + ".cab";
  if (path.size() + 1 > kPathBytes) {
    DL_ErrTrace(kSource, __LINE__, "packagePath()_[too long:%u] \n", static_cast<unsigned>(path.size()));
    return false;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

void removePackage() {
  char path[kPathBytes];
  if (packagePath(InstallData.szSaveFolder, path)) Util_RemoveFile(path);
}

void post(TWIN_Handle window, uint32_t event, int32_t param1, int32_t param2, const char* what) {
  int rc = TWIN_PostMessage(window, event, param1, param2);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "%s:TWIN_PostMessage(0x%x)_[nRtn:%d] \n", what, event, rc);
}

bool threadRunning() {
  return InstallData.hThread && WaitForSingleObject(static_cast<HANDLE>(InstallData.hThread), 0) == WAIT_TIMEOUT;
}

// Lets a running installation thread return: the CAB installer it waits for
// is stopped again for as long as the wait lasts (one may have started just
// after the first stop).
void stopThread() {
  if (!InstallData.hThread) return;
  HANDLE thread = static_cast<HANDLE>(InstallData.hThread);
  for (DWORD waited = 0; waited < kThreadWaitMs; waited += kThreadPollMs) {
    if (WaitForSingleObject(thread, kThreadPollMs) != WAIT_TIMEOUT) break;
    porting_KillProcess(kCabInstaller);
  }
  if (WaitForSingleObject(thread, 0) == WAIT_TIMEOUT)
    DL_ErrTrace(kSource, __LINE__, "porting_Destroy()_[installation thread still running] \n");
  CloseHandle(thread);
  InstallData.hThread = nullptr;
}

}  // namespace

extern "C" {

void porting_SetLCDDim(int mode) { setPolicy("PolicyLCDDim", mode == 1 ? -1 : 10); }

void porting_SetPhoneSleep(int mode) {
  if (mode) {
    setPolicy("PolicyPhoneSleep", 1);
    return;
  }
  SystemIdleTimerReset();
  setPolicy("PolicyPhoneSleep", 0);
}

int porting_SetStartInfo(void) {
  porting_SetLCDDim(1);
  porting_SetPhoneSleep(1);
  porting_KillProcess(kCabInstaller);
  return 1;
}

int porting_SetEndInfo(int lastResult) {
  InstallData.nLastResult = lastResult;
  // An installation still to come keeps the handset awake; its end releases the holds.
  if (!(g_ptInstance && g_ptInstance->bDownloaded)) releasePower();
  return 1;
}

int porting_InstallCab(int downloaded) {
  char saved[kPathBytes], native[kPathBytes];
  if (!packagePath(InstallData.szSaveFolder, saved) || !packagePath(InstallData.szInstallFolder, native)) return -1;
  if (!downloaded) {
    Util_RemoveFile(saved);
    return -1;
  }
  // Loaded once and kept: the thread may still be inside it when the program ends.
  static void* library = nullptr;
  if (!library) library = TKNL_LoadLibrary("l00placer0");
  auto install = library ? reinterpret_cast<InstallContentFn>(TKNL_GetProcAddress(library, "Install_Content")) : nullptr;
  if (!install) {
    DL_ErrTrace(kSource, __LINE__, "porting_InstallCab()_[no l00placer0 or Install_Content] \n");
    return -1;
  }
  char model[10] = {};
  TSS_GetSystemStatus("DEV_SYSTEM", "MODEL", model, sizeof model - 1);
  if (std::strcmp(model, "F5") == 0) TWIN_ShowIndicator(g_window, 1);
  // The content installer takes writable texts: it gets copies.
  std::string appId = InstallData.szContentId, version = InstallData.szVersion, title = InstallData.szTitle,
              address = InstallData.szDDAddress, player = InstallData.szPlayerVersion;
  const char* type = InstallData.szMimeType;
  bool widget = std::strcmp(type, "application/x-widget-app") == 0;
  bool platformApp = std::strcmp(type, "application/x-varn-app") == 0;
  int rc = install(native, &appId[0], &version[0], &title[0], &address[0], widget || platformApp ? &player[0] : nullptr,
                   platformApp ? 1 : 0, 0);
  DL_Trace("porting_InstallCab()_[%s: %d] \n", native, rc);
  if (InstallData.bDeleteAfterInstall) Util_RemoveFile(saved);
  return rc;
}

DWORD ThreadFunc(void*) {
  porting_KillProcess(kCabInstaller);
  int rc = porting_InstallCab(g_downloaded);
  g_result = rc == 1 ? 1 : -1;
  post(g_window, DL_EVENT_INSTALL_DONE, DL_INSTALL_FINISHED, rc, "ThreadFunc()");
  return 0;
}

int porting_StartInstallThread(void) {
  if (InstallData.bInstallThread) return 0;
  InstallData.bInstallThread = 1;
  DLInstance* d = g_ptInstance;
  g_downloaded = d ? d->bDownloaded : 0;
  g_window = d ? d->hWin : g_hWin;
  DWORD id = 0;
  InstallData.hThread = CreateThread(nullptr, 0, ThreadFunc, d, 0, &id);
  InstallData.dwThreadId = id;
  if (!InstallData.hThread) {
    DL_ErrTrace(kSource, __LINE__, "Create Thread Fail \n");
    return -1;
  }
  return 1;
}

int porting_InstallNow(int session) {
  DLInstance* d = g_ptInstance;
  if (!d) return -9;
  porting_AfterSR(nullptr, d->hOMADL, session, d->hWin);
  g_waitingSession = session;
  // Without a thread the installation has failed: its result comes the same way.
  if (porting_StartInstallThread() != 1)
    post(d->hWin, DL_EVENT_INSTALL_DONE, DL_INSTALL_FINISHED, -1, "porting_InstallNow()");
  return 0;
}

int porting_OnInstallDone(intptr_t param1, intptr_t param2) {
  if (param1 == DL_INSTALL_FINISHED) {
    if (param2 != 1) g_result = -1;
    DLInstance* d = g_ptInstance;
    int session = g_waitingSession;
    g_waitingSession = 0;
    if (d && session && d->nSesId == session) {
      if (param2 == 1) {
        int rc = OMAdl_AfterSigned(d->hOMADL, session, 1);
        if (rc < 0) DL_ErrTrace(kSource, __LINE__, "porting_OnInstallDone():OMAdl_AfterSigned()_[nRet:%d] \n", rc);
        return rc;
      }
      DL_ErrTrace(kSource, __LINE__, "porting_OnInstallDone()_[not installed:%d] \n", static_cast<int>(param2));
      post(d->hWin, DL_EVENT_ERR_POPUP_OPEN, DL_ERR_INSTALL_FAILED, 0, "porting_OnInstallDone()");
      return 1;
    }
    // A session still at work ends by its own notice.
    if (d && !g_cleanedUp) return 1;
  }
  porting_Destroy();
  return 1;
}

void porting_EndAfterDownload(void) {
  g_cleanedUp = true;
  if (g_destroying) return;
  if (!InstallData.bInstallThread) {
    if (porting_StartInstallThread() == 1) return;
  } else if (threadRunning()) {
    return;
  }
  porting_Destroy();
}

int porting_ProcEndKey(void) {
  DLInstance* d = g_ptInstance;
  if (InstallData.bInstallThread) {
    post(d ? d->hWin : g_hWin, DL_EVENT_INSTALL_DONE, 0, 0, "porting_ProcEndKey()");
    return 1;
  }
  // DestroyDownloader ends the loop itself; without an instance the END key still ends the program.
  DestroyDownloader();
  if (!d) TKNL_Exit();
  return 1;
}

void porting_Destroy(void) {
  if (g_destroying) return;
  g_destroying = true;
  porting_KillProcess(kCabInstaller);
  stopThread();
  DLInstance* d = g_ptInstance;
  int downloaded = d ? d->bDownloaded : g_downloaded;
  // END during the installation: the session and the screens go first
  // (DestroyDownloader leaves the end to this, as after every download).
  if (d && !g_cleanedUp) {
    d->bDownloaded = 1;
    DestroyDownloader();
  }
  d = g_ptInstance;
  porting_FinishDownload(nullptr, downloaded);
  releasePower();
  if (d) {
    if (d->hWin > 0) TWIN_Destroy(d->hWin);
    d->hWin = 0;
    TMEM_Free(d);
    g_ptInstance = nullptr;
  }
  g_dlui.hWin = 0;
  TKNL_Exit();
}

void porting_FinishDownload(void*, int downloaded) {
  if (!downloaded) removePackage();
  int found = porting_FindInstalledProgram();
  porting_AddHomeIcon();
  if (InstallData.bReturnSession) {
    porting_ReturnToBrowser(InstallData.szReturnURL);
    if (found == 1) porting_RunInstalledProgram();
  }
}

void porting_DropUnfinishedPackage(void) {
  if (InstallData.szContentId[0]) removePackage();
}

int porting_InstallResult(void) { return g_result.load(); }

}  // extern "C"
