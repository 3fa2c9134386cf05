// The downloader's life and its event machine: TMain runs one window whose
// callback turns every platform event and every posted step into a call of
// DLEventProc, so that one step runs the next by posting rather than by
// nesting calls. The instance lives from DLMain to DestroyDownloader.
#include <cstring>

#include "dl_binding.h"
#include "dl_install.h"
#include "dl_instance.h"
#include "dl_screen.h"
#include "dl_trace.h"
#include "dlui_notice.h"
#include "dlui_util.h"
#include "varn_graphics.h"
#include "varn_kernel.h"
#include "varn_memory.h"
#include "varn_notification.h"

// The one downloader record, set by DLMain and cleared by DestroyDownloader. While it is null,
// DLEventProc ignores every event and DLMain accepts a new start.
DLInstance* g_ptInstance = nullptr;
// Heap copies of TMain's non-null arguments. They are kept until the create event hands them to
// DLMain, and g_nArgc counts the copies.
char** g_ppszArgv = nullptr;
int g_nArgc = 0;
TWIN_Handle g_hWin = 0;

namespace {

constexpr const char* kSource = "..\\..\\source\\DLMain";
constexpr const char* kVersion = "1.17.00";
constexpr const char* kTitle = "Kivo store Downloader";
// Words handed to DLMain at most: application id, action, service, address, and two more.
constexpr int kMaxWords = 6;

// Frees the first count entries and then the array itself; a null array is skipped.
void freeWords(char** words, int count) {
  if (!words) return;
  for (int i = 0; i < count; ++i) TMEM_Free(words[i]);
  TMEM_Free(words);
}

// True only when a second word exists and is exactly "NOTIFICATION_ACTION".
bool isNotificationStart(int argc, char** argv) {
  return argc > 1 && argv[1] && std::strcmp(argv[1], "NOTIFICATION_ACTION") == 0;
}

// Runs on the window's create event. A notification start only subscribes ProcSmsNotiCB and
// returns 255 if that fails; its words then stay in g_ppszArgv until TMain's loop ends. Any other
// start hands DLMain at most kMaxWords words, so 8 arguments give 6.
int onCreate(TWIN_Handle window) {
  if (isNotificationStart(g_nArgc, g_ppszArgv)) {
    int id = TNTF_Subscribe(nullptr, nullptr, ProcSmsNotiCB);
    if (id < 0) {
      DL_ErrTrace(kSource, __LINE__, "DLStart():TNTF_Subscribe()_[nSessionId:%d] \n", id);
      return 255;
    }
    return 1;
  }
  int count = g_nArgc < kMaxWords ? g_nArgc : kMaxWords;
  char* words[kMaxWords] = {};
  for (int i = 0; i < count; ++i) words[i] = g_ppszArgv[i];
  // DLMain makes its own copies of the words it keeps, so the TMain copies can be freed right
  // after.
  DLMain(window, count, words);
  freeWords(g_ppszArgv, g_nArgc);
  g_ppszArgv = nullptr;
  g_nArgc = 0;
  TWIN_Show(window);
  return 1;
}

// The END key is refused while the store is asked, and before a store start has begun.
bool endRefused(const DLInstance* d) {
  if (d->EState == STATE_GET_PRODUCT || d->EState == STATE_GET_DD) return true;
  return d->EScenType == SCEN_TYPE_NOTI && (d->EState == 0 || d->EState == STATE_INIT);
}

// Handles a key release, where key is the key code. Every branch that does not forward the key
// returns 1.
int onKeyRelease(DLInstance* d, intptr_t key, intptr_t param2) {
  switch (key) {
    case 126:
      DL_Trace("DLEventProc() key 126\n");
      return 1;
    case e_KEY_END:
      if (endRefused(d)) {
        DL_Trace("DLEventProc() END refused [EState:%d]\n", d->EState);
        return 1;
      }
      return porting_ProcEndKey();
    case e_KEY_CLEAR:
      // CLEAR is refused in the same states as END. With the cancel question already up, a press
      // closes it; otherwise the question is opened on the screen, so CLEAR toggles it.
      if (endRefused(d)) return 1;
      if (d->hPopup && d->bCancelPopup) {
        DL_CloseCancelQuestion(d);
        return 1;
      }
      OpenCancelPopup(d->hScreen);
      return 1;
    case e_KEY_LEFT:
    case e_KEY_RIGHT:
    case e_KEY_SELECT:
      // Arrow and select keys go only to an open popup; without one they are dropped.
      if (d->hPopup) return UISendEventPopup(d->hPopup, DLUI_EVENT_KEY, static_cast<int>(key), static_cast<int>(param2));
      return 1;
    default:
      DL_Trace("DLEventProc() key [%d]\n", static_cast<int>(key));
      return 1;
  }
}

// Redraws after the window comes back to the front, in order: the screen at its last percent and
// title, the selector and its list, then the popup, so later layers lie on top. A failed layer
// does not stop the others, and any failure makes the result -1.
int onUncover(DLInstance* d) {
  d->bCovered = 0;
  TWIN_ShowIndicator(d->hWin, 0);
  int rc = 1;
  if (d->hScreen && UIDrawScreen(d->hScreen, d->nLastPercent, d->pszMOTitle) < 0) {
    DL_ErrTrace(kSource, __LINE__, "DLEventProc():UIDrawScreen() \n");
    rc = -1;
  }
  if (d->hCombo) {
    if (UIDrawCombo(d->hCombo) < 0 || UIRedrawComboList(d->hCombo) < 0) {
      DL_ErrTrace(kSource, __LINE__, "DLEventProc():UIDrawCombo() \n");
      rc = -1;
    }
  }
  if (d->hPopup && UIRedrawPopup(d->hPopup) < 0) {
    DL_ErrTrace(kSource, __LINE__, "DLEventProc():UIRedrawPopup() \n");
    rc = -1;
  }
  return rc;
}

int onPenDown(DLInstance* d, intptr_t point) {
  // The point packs x in the low 16 bits and y in the next 16, so 0x00960064 gives x 100 and y
  // 150.
  int x = static_cast<int>(point & 0xFFFF), y = static_cast<int>((point >> 16) & 0xFFFF);
  int rc;
  // Touch goes only to the topmost layer: the popup, else the selector, else the screen.
  if (d->hPopup)
    rc = UISendEventPopup(d->hPopup, DLUI_EVENT_TOUCH, x, y);
  else if (d->hCombo)
    rc = UISendEventCombo(d->hCombo, x, y);
  else
    rc = UISendEventScreen(d->hScreen, x, y);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "DLEventProc():pen down [%d] \n", rc);
  return rc;
}

bool isSS11() { return Util_IsModel("SS11") == 1; }

}  // namespace

extern "C" {

// Copies text into a TMEM_Calloc block of strlen+1 bytes; the zeroed last byte ends the copy. Null
// text or a failed allocation gives null, and the caller frees the copy with TMEM_Free.
char* DL_CopyText(const char* text) {
  if (!text) return nullptr;
  size_t n = std::strlen(text);
  char* copy = static_cast<char*>(TMEM_Calloc(n + 1, 1));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

int TMain(int argc, char** argv) {
  DL_TraceInit();
  DL_Trace("TMain()argc=%d\n", argc);
  // The application manager starts the downloader for a notification with
  // two words; the address comes with the notification.
  if (argc <= 3 && !(argc == 2 && isNotificationStart(argc, argv))) {
    DL_ErrTrace(kSource, __LINE__, "Error!!! Insufficient Argument(%d)...!\n", argc);
    TKNL_Exit();
    return 0;
  }
  // Only non-null words are copied, so g_ppszArgv is compacted: a null argv[1] moves argv[2] into
  // slot 1.
  int present = 0;
  for (int i = 0; i < argc; ++i) {
    DL_Trace("argv[%d]=%s\n", i, argv[i] ? argv[i] : "(null)");
    if (argv[i]) ++present;
  }
  TGRP_DisplayInfo display{};
  if (TGRP_GetDisplayInfo(0, &display) != 1) {
    DL_ErrTrace(kSource, __LINE__, "TMain():TGRP_GetDisplayInfo() \n");
    return 0;
  }
  g_ppszArgv = static_cast<char**>(TMEM_Calloc(static_cast<size_t>(present), sizeof(char*)));
  if (!g_ppszArgv) return 0;
  for (int i = 0; i < argc; ++i)
    if (argv[i]) g_ppszArgv[g_nArgc++] = DL_CopyText(argv[i]);
  TWIN_Desc desc{};
  desc.width = display.width;
  desc.height = display.height;
  desc.flags = 5;
  desc.callback = DLStart;
  // strncpy never writes the last byte of the zero-initialised title, so the title stays
  // terminated.
  std::strncpy(desc.title, kTitle, sizeof desc.title - 1);
  g_hWin = TWIN_Create(&desc);
  if (!g_hWin) {
    DL_ErrTrace(kSource, __LINE__, "TMain():TWIN_Create()_[hWin == NULL] \n");
    freeWords(g_ppszArgv, g_nArgc);
    g_ppszArgv = nullptr;
    g_nArgc = 0;
    return 0;
  }
  // Pumps messages until TKNL_GetMessage returns false. A message the window does not take,
  // meaning DispatchMessage does not return 1, gets the kernel's default handling.
  TKNL_Msg event;
  while (TKNL_GetMessage(&event))
    if (TWIN_DispatchMessage(&event) != 1) TKNL_ProcessDefaultMessage(&event);
  // Words left by a start whose window never got its create event.
  freeWords(g_ppszArgv, g_nArgc);
  g_ppszArgv = nullptr;
  g_nArgc = 0;
  return 0;
}

int DLStart(TWIN_Handle window, uint32_t code, intptr_t param1, intptr_t param2) {
  // Only these codes reach the handlers; any other code returns 1 at once, so code 300, which lies
  // between the first two ranges, is dropped. Every code from 0x60000 upward passes, as do the
  // uncover and close messages.
  bool taken = (code >= 257 && code <= 265) || (code >= 512 && code <= 521) || (code >= 1024 && code <= 1031) ||
               code == 2048 || code == 4097 || code == 4098 || code == 8193 || code == 8194 ||
               (code >= 32769 && code <= 32776) || (code >= 0x10000 && code <= 0x1000E) || code == TM_WM_UNCOVER ||
               code == TM_WM_CLOSE || code >= 0x60000;
  if (!taken) return 1;
  switch (code) {
    case TM_WM_CLOSE:
      // Closing the window does not end the downloader: no branch takes key 0.
      DL_Trace("DLStart() close\n");
      DLEventProc(TM_KEY_RELEASE, 0, 0);
      return 1;
    case TM_WM_CREATE:
      return onCreate(window);
    // Flushes the whole display area to the window. If the display size cannot be read, it returns
    // 0 and nothing is flushed.
    case TM_WM_SHOW: {
      TGRP_DisplayInfo display{};
      if (TGRP_GetDisplayInfo(0, &display) != 1) {
        DL_ErrTrace(kSource, __LINE__, "DLStart():TGRP_GetDisplayInfo() \n");
        return 0;
      }
      TWIN_Flush(window, 0, 0, display.width, display.height);
      return 1;
    }
    default:
      // Every other taken code goes to DLEventProc, and the window is told it was handled whatever
      // DLEventProc returns.
      DLEventProc(code, param1, param2);
      return 1;
  }
}

void DLMain(TWIN_Handle window, int argc, char** argv) {
  // A second start while a record exists is ignored, and the running download goes on as it was.
  if (g_ptInstance) {
    DL_ErrTrace(kSource, __LINE__, "DLMain()_[Already ZEL DL is running~~] \n");
    return;
  }
  DL_Trace("DLMain() version %s\n", kVersion);
  for (int i = 0; i < argc; ++i) DL_Trace("DLMain() argv[%d]=%s\n", i, argv[i] ? argv[i] : "(null)");
  DLInstance* d = static_cast<DLInstance*>(TMEM_Calloc(1, sizeof(DLInstance)));
  if (!d) return;
  // At least one slot is allocated, so a count of zero still gets a block. Null words stay as null
  // slots, which later code tests before use.
  d->ppszParam = static_cast<char**>(TMEM_Calloc(argc > 0 ? static_cast<size_t>(argc) : 1, sizeof(char*)));
  if (!d->ppszParam) {
    TMEM_Free(d);
    return;
  }
  d->nParamCnt = argc;
  for (int i = 0; i < argc; ++i) {
    if (argv[i] && !(d->ppszParam[i] = DL_CopyText(argv[i]))) {
      // A failed copy undoes the whole record, and g_ptInstance stays null.
      freeWords(d->ppszParam, argc);
      TMEM_Free(d);
      return;
    }
  }
  d->hWin = window;
  d->EState = STATE_INIT;
  g_ptInstance = d;
  // The first step is posted rather than called, so StartZEL runs from the message loop after the
  // create handler has returned.
  if (TWIN_PostMessage(window, DL_EVENT_START_ZEL, 0, 0) < 0)
    DL_ErrTrace(kSource, __LINE__, "DLMain():TWIN_PostMessage(DL_EVENT_START_ZEL) \n");
}

// Ends the downloader once the exit delay has run out. DLEventProc also calls it directly, with a
// zero timer, for an exit at once.
void ExitTimerCB(THandle timer, intptr_t instance) {
  DLInstance* d = reinterpret_cast<DLInstance*>(instance);
  if (!d) {
    DL_ErrTrace(kSource, __LINE__, "ExitTimerCB()_[pInstance == NULL] \n");
    return;
  }
  // A spent one-shot timer stays with the platform until cancelled.
  if (timer) TTM_CancelTimer(timer);
  // Cleared before DestroyDownloader runs, so that function does not cancel the same timer a
  // second time.
  d->hExitTimer = 0;
  DestroyDownloader();
}

// Tears the record down in a fixed order: the end result is reported, the session closed and the
// exit timer cancelled. Then the popup, its resources, the selector and the screen are destroyed,
// and finally the words and texts are freed.
void DestroyDownloader(void) {
  DLInstance* d = g_ptInstance;
  if (!d) return;
  porting_SetEndInfo(d->eLastResult);
  // Read before the words are freed below, because the return-session test needs the third word.
  bool isReturn = d->nParamCnt > 2 && d->ppszParam[2] && std::strcmp(d->ppszParam[2], "DL_RETURN") == 0;
  if (d->nSesId != 0) {
    int rc = OMAdl_Close(d->hOMADL, d->nSesId);
    if (rc < 0) DL_ErrTrace(kSource, __LINE__, "DestroyDownloader():OMAdl_Close()_[nRet:%d] \n", rc);
    d->nSesId = 0;
  }
  if (d->hExitTimer) {
    TTM_CancelTimer(d->hExitTimer);
    d->hExitTimer = 0;
  }
  if (d->hPopup) UIDestroyPopup(d->hPopup, 1);
  d->hPopup = 0;
  // The UI helpers' shared copy is cleared along with the record's, so neither refers to a
  // destroyed popup.
  g_dlui.hPopup = 0;
  if (d->pPopupRes) UIDestroyResPopup(d->pPopupRes);
  d->pPopupRes = nullptr;
  g_dlui.pPopupRes = nullptr;
  if (d->hCombo) UIDestroyCombo(d->hCombo, 0);
  d->hCombo = 0;
  if (d->hScreen) UIDestroyScreen(d->hScreen);
  d->hScreen = 0;
  freeWords(d->ppszParam, d->nParamCnt);
  d->ppszParam = nullptr;
  d->nParamCnt = 0;
  // Every owned text of the record; each is freed and set to null.
  char** texts[] = {&d->pszMOTitle,  &d->pszMOVersion,  &d->pszSaveMoLocation, &d->pszInstallMoLocation,
                    &d->pszDDAddress, &d->pszDDData,     &d->pszInstDDData,     &d->pszGotoURL,
                    &d->pszReturnURL, &d->pszMineType,   &d->pszPlayerVersion};
  for (char** text : texts) {
    TMEM_Free(*text);
    *text = nullptr;
  }
  DL_FreeProductList(d->ptProductList);
  d->ptProductList = nullptr;
  if (d->bDownloaded) {
    // The installation (or its end) destroys the window and the record.
    porting_EndAfterDownload();
    return;
  }
  porting_DropUnfinishedPackage();
  // Only a return session in which nothing was installed launches the installed content.
  if (d->nInstallCount == 0 && isReturn) porting_LaunchInstalled();
  // Ends the program: the window is destroyed, the record freed, the shared pointers cleared, and
  // the kernel exits.
  if (d->hWin) TWIN_Destroy(d->hWin);
  TMEM_Free(d);
  g_ptInstance = nullptr;
  g_dlui.hWin = 0;
  TKNL_Exit();
}

// Runs one step or platform event for the current record; with no record, every code returns 0.
// Downloader steps arrive here as posted window messages routed by DLStart.
int DLEventProc(uint32_t code, intptr_t param1, intptr_t param2) {
  DLInstance* d = g_ptInstance;
  if (!d) return 0;
  switch (code) {
    case DL_EVENT_START_ZEL:
      return StartZEL(d);
    case DL_EVENT_START_UI:
      return StartUI(d, static_cast<int>(param1), static_cast<int>(param2));
    case DL_EVENT_START_DL:
      return StartDL(d, static_cast<int>(param1));
    case DL_EVENT_RESTART_DL:
      return RestartDL(d, static_cast<int>(param1));
    case DL_EVENT_OMADL: {
      int rc = OMAdl_EventHandler(d->hOMADL, code, param1);
      if (rc < 0) DL_ErrTrace(kSource, __LINE__, "DLEventProc():OMAdl_EventHandler()_[nRet:%d] \n", rc);
      return rc;
    }
    case DL_EVENT_EXIT:
      // A positive param1 asks for an exit after that timer delay, such as 3000 from
      // porting_AfterDD; zero or less ends at once.
      if (param1 > 0) {
        // A later delayed exit leaves the pending one: the end comes when first set.
        if (d->hExitTimer) {
          DL_Trace("DLEventProc()_[DL_EVENT_EXIT %d, one pending] \n", static_cast<int>(param1));
          return 1;
        }
        d->hExitTimer = TTM_SetTimer(static_cast<uint64_t>(param1), 1, ExitTimerCB, reinterpret_cast<intptr_t>(d));
        if (!d->hExitTimer) {
          DL_ErrTrace(kSource, __LINE__, "DLEventProc():TTM_SetTimer()_[hExitTimer == NULL] \n");
          return -1;
        }
        return 1;
      }
      // An exit at once replaces a pending one, whose timer must not fire on a freed instance.
      if (d->hExitTimer) TTM_CancelTimer(d->hExitTimer);
      d->hExitTimer = 0;
      ExitTimerCB(0, reinterpret_cast<intptr_t>(d));
      return 1;
    case DL_EVENT_POPUP_DESTROY:
      DL_ClosePopup(d, 1);
      // The install-location step the cancel question interrupted comes back.
      if (g_bReopenCombo) {
        g_bReopenCombo = 0;
        return porting_AfterDD(nullptr, d->hOMADL, d->nSesId, d->hWin);
      }
      return 1;
    case DL_EVENT_COMBO_DESTROY:
      // The session goes on as soon as the choice is made, so a notice may be
      // up by now: the picture under the selector must not hide it.
      if (d->hCombo) UIDestroyCombo(d->hCombo, d->hPopup ? 1 : 0);
      d->hCombo = 0;
      if (d->hPopup && UIRedrawPopup(d->hPopup) < 0)
        DL_ErrTrace(kSource, __LINE__, "DLEventProc():UIRedrawPopup() \n");
      return 1;
    case DL_EVENT_ERR_POPUP_OPEN:
      return DL_OnErrPopupOpen(d, static_cast<int>(param1));
    case DL_EVENT_NET_RETRY:
      return DL_OnNetRetry(d, static_cast<int>(param1));
    case DL_EVENT_NET_RECONNECT:
      return DL_OnNetReconnect(d, static_cast<int>(param1));
    case DL_EVENT_INSTALL_DONE:
      return porting_OnInstallDone(param1, param2);
    case TM_PEN_DOWN:
      return onPenDown(d, param1);
    case TM_KEY_RELEASE:
      return onKeyRelease(d, param1, param2);
    case TM_INCOMMING_CALL:
    case TM_SMS_RECEIVE:
      DL_Trace("DLEventProc() call or SMS [type:0x%x]\n", code);
      // A call or message only marks the window covered; the redraw comes with the uncover event.
      d->bCovered = 1;
      return 1;
    case TM_WM_COVERED:
      d->bCovered = 1;
      TWIN_ShowIndicator(d->hWin, 1);
      return 1;
    case TM_WM_UNCOVER:
      return onUncover(d);
    case TM_WM_DESTROY:
      return 1;
    default:
      DL_Trace("DLEventProc() case default!! [type:0x%x, param1:0x%x, param2:0x%x]\n", code,
               static_cast<unsigned>(param1), static_cast<unsigned>(param2));
      // On the model reported as SS11, any unhandled code above 0x6BBD4 is handled as the END key;
      // on other models it returns 0.
      if (code > 0x6BBD4 && isSS11()) return porting_ProcEndKey();
      return 0;
  }
}

}  // extern "C"
