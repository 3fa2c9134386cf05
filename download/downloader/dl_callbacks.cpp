// The download library's callbacks of a session, all on the main thread: the
// media object about to be fetched, its progress on the screen, its
// installation, and the end of every phase. The normal scenario hands the
// descriptor to the port hooks and ends with a completion notice; the
// notification scenario first walks the store's answers (the pending
// products, then the first product's descriptor address) to the download.
#include <cstring>

#include "dl_binding.h"
#include "dl_install.h"
#include "dl_instance.h"
#include "dl_records.h"
#include "dl_screen.h"
#include "dl_trace.h"
#include "dlui_notice.h"
#include "varn_memory.h"
#include "windows.h"

namespace {

// The source tag passed with __LINE__ to every error trace here.
constexpr const char* kSource = "..\\..\\source\\DLCallback";
// The capacity of the instance's szAppId array. DLBeginCB refuses an object id that would not fit
// in it together with its terminator.
constexpr size_t kAppIdSize = sizeof(DLInstance{}.szAppId);
// The delays posted with DL_EVENT_EXIT: one after a normal end, the other after the notification
// scenario ends in _procEndNoti.
constexpr int kEndExitMs = 3000;
constexpr int kNotiEndExitMs = 8000;
// Failures handled apart from the rest. 1022 in DLEndNormalCB and 1023 in DLEndNotiCB each show
// notice 4. kNoDDAddress is posted when no descriptor address comes out of the store's answer.
constexpr int kCellDropped = 1022;
constexpr int kWifiDropped = 1023;
constexpr int kNoDDAddress = 2001;

// Only 200 and 206 count as success; any other result goes down the error path of both end
// callbacks.
bool succeeded(int result) { return result == 200 || result == 206; }

bool isReturnSession(const DLInstance* d) {
  // The nParamCnt > 2 test guards the index. Only an exact "DL_RETURN" as the third parameter
  // makes a return session.
  return d->nParamCnt > 2 && d->ppszParam[2] && std::strcmp(d->ppszParam[2], "DL_RETURN") == 0;
}

// Replaces *field with a NUL-terminated copy of length bytes; false without memory.
bool replaceBytes(char** field, const char* bytes, int length) {
  // length + 1 zeroed bytes leave the last one as the terminator. The old text is freed only after
  // the copy exists, so a failure leaves *field unchanged.
  char* copy = static_cast<char*>(TMEM_Calloc(static_cast<size_t>(length) + 1, 1));
  if (!copy) return false;
  std::memcpy(copy, bytes, static_cast<size_t>(length));
  TMEM_Free(*field);
  *field = copy;
  return true;
}

bool replaceText(char** field, const char* text) {
  // A null text is stored as an empty copy, so after a success the field is never null.
  char* copy = DL_CopyText(text ? text : "");
  if (!copy) return false;
  TMEM_Free(*field);
  *field = copy;
  return true;
}

// A one-button notice whose button ends the program; kept as the popup on screen.
int showNotice(DLInstance* d, int number) {
  // The global popup state is loaded from the instance before the call and copied back after it.
  // This keeps d->hPopup tracking whatever popup the notice replaced or created.
  g_dlui.onOneButton = ResultPopupGoExitCB;
  g_dlui.hPopup = d->hPopup;
  int rc = DLUI_PopupOneBtn(number, nullptr);
  d->hPopup = g_dlui.hPopup;
  return rc;
}

// The completion notice: which objects were announced and accepted, and the service.
int completionNotice(const DLInstance* d) {
  // Worked cases: no object begun gives 0. Two begun and one installed outside a return session
  // gives 7. One begun, none installed, in a return session gives -1, and DLEndNormalCB shows no
  // notice for -1.
  if (d->nBeginCount == 0) return 0;
  if (d->nInstallCount > 0) return isReturnSession(d) ? 8 : 7;
  return isReturnSession(d) ? -1 : 5;
}

const OMAdl_Descriptor* descriptorWithData(const void* record) {
  const auto* descriptor = static_cast<const OMAdl_Descriptor*>(record);
  // A null record, a null body or a length of zero or less all count as no descriptor data.
  if (!descriptor || !descriptor->ddBody || descriptor->ddLength <= 0) return nullptr;
  return descriptor;
}

void bringToFront(DLInstance* d) {
  HWND native = reinterpret_cast<HWND>(static_cast<uintptr_t>(TWIN_GetHWnd(d->hWin)));
  if (native) SetForegroundWindow(native);
  // Cleared even when no native window was found, so the progress screen is drawn again.
  d->bCovered = 0;
}

}  // namespace

extern "C" {

int DLBeginCB(int session, int state, void* mediaObject, const char* objectId, const char* objectVersion,
              int declaredSize) {
  DLInstance* d = g_ptInstance;
  if (!d) return -9;
  // Reset before any check, so a refused object is never left marked as downloaded.
  d->bDownloaded = 0;
  g_bFetchingMO = 0;
  // The record's first field is the object's name.
  const char* name = mediaObject ? static_cast<const OMAdl_MediaObject*>(mediaObject)->info.name : nullptr;
  DL_Trace("DLBeginCB()_[nSesId:%d, eState:%d, size:%d] \n", session, state, declaredSize);
  if (!name || !objectId || !objectVersion) {
    DL_ErrTrace(kSource, __LINE__, "DLBeginCB()_[pszName, pszObjectID or pszObjectVersion == NULL] \n");
    return -1;
  }
  // Counted before the drawing and id checks. An object refused below still counts as begun when
  // completionNotice picks the notice.
  ++d->nBeginCount;
  // An open popup covers the screen, so the object's name is drawn only when none is open.
  if (!d->hPopup) {
    int rc = UIDrawScreen(d->hScreen, 0, name);
    if (rc < 0) {
      DL_ErrTrace(kSource, __LINE__, "DLBeginCB():UIDrawScreen()_[nRet:%d] \n", rc);
      return rc;
    }
  }
  if (!replaceText(&d->pszMOTitle, name)) return -17;
  size_t idLength = std::strlen(objectId);
  // The id needs idLength + 1 bytes with its terminator, so an id as long as the array is refused.
  if (idLength >= kAppIdSize) {
    DL_ErrTrace(kSource, __LINE__, "DLBeginCB()_[AppId Len:%d] \n", static_cast<int>(idLength));
    return -1;
  }
  std::memcpy(d->szAppId, objectId, idLength + 1);
  if (!replaceText(&d->pszMOVersion, objectVersion)) return -17;
  int installed = 0;
  int rc = porting_IsInstalledWithVersion(nullptr, d->hOMADL, session, objectId, objectVersion, &installed,
                                          declaredSize);
  // Refused with -1 both when the hook fails and when the object is already installed; otherwise
  // the hook's own answer goes back.
  if (rc < 0 || installed) {
    DL_Trace("DLBeginCB()_[not fetched: nRet:%d, installed:%d] \n", rc, installed);
    return -1;
  }
  return rc;
}

int DLProgressCB(int session, int state, int received, int total) {
  DLInstance* d = g_ptInstance;
  // While the cancel question is open, each progress call pauses the session and sets
  // g_bPausedForCancel. The pause's result is returned instead of any drawing.
  if (g_bCancelQuestion && d) {
    // The question waits for its answer with the session held.
    int rc = OMAdl_Pause(d->hOMADL, session);
    g_bPausedForCancel = 1;
    DL_Trace("DLProgressCB()_[paused for the cancel question: %d] \n", rc);
    return rc;
  }
  if (!d) return 1;
  g_bFetchingMO = 1;
  // Nothing announced: no percentage to show.
  if (total <= 0) {
    DL_Trace("DLProgressCB()_[nSesId:%d, eState:%d, total:%d] \n", session, state, total);
    return 1;
  }
  // Done in 64 bits so received * 100 cannot overflow. For example, 30000000 of 60000000 gives
  // 3000000000 / 60000000 = 50.
  int64_t percent = static_cast<int64_t>(received) * 100 / total;
  // A percentage below the last one shown is an error. DLInstallCB resets nLastPercent so that the
  // next object may start again from 0.
  if (percent < 0 || percent < d->nLastPercent) {
    DL_ErrTrace(kSource, __LINE__, "DLProgressCB()_[nPercent:%d, old-new:%d] \n", static_cast<int>(percent),
                static_cast<int>(d->nLastPercent - percent));
    return -1;
  }
  // More bytes than announced, or a percentage above 100, answers -32.
  if (received > total || percent > 100) return -32;
  int p = static_cast<int>(percent);
  // While a popup is open, only 100 percent matters: it closes the popup, in the instance and in
  // g_dlui, and then goes on to draw.
  if (d->hPopup) {
    if (p != 100) return 1;
    UIDestroyPopup(d->hPopup, 0);
    d->hPopup = 0;
    g_dlui.hPopup = 0;
  }
  // An unchanged percentage is not drawn again. A 0 reaches here only while nLastPercent is still
  // 0, because the check above refuses any drop.
  if (p > 0 && p <= d->nLastPercent) return 1;
  d->nLastPercent = p;
  // Progress resets the network retry count.
  g_nNetTryCnt = 0;
  // Nothing is drawn while the window is covered; the percentage is still recorded.
  if (p > 0 && !d->bCovered) {
    DL_Trace("DLProgressCB()_[nSesId:%d, nPercent:%d] \n", session, p);
    int rc = _IDrawProgressScreen(d->hScreen, p, d->pszMOTitle);
    if (rc < 0) {
      DL_ErrTrace(kSource, __LINE__, "DLProgressCB():_IDrawProgressScreen()_[nRet:%d] \n", rc);
      return rc;
    }
  }
  return 1;
}

int DLQuestionCB(void) {
  DL_Trace("DLQuestionCB() \n");
  return 1;
}

int DLInstallCB(int session, void* install, const char*, int, const char*, int) {
  const auto* record = static_cast<const GContentInstall*>(install);
  if (record)
    DL_Trace("DLInstallCB()_[nSesId:%d, size:%d, count:%d] \n", session, static_cast<int>(record->contentSize),
             static_cast<int>(record->mediaObjectCount));
  DLInstance* d = g_ptInstance;
  if (!d) return -9;
  // Starts the next object's progress from 0, so the backward check in DLProgressCB does not
  // reject it.
  d->nLastPercent = 0;
  // Without a record, the type and player version kept from before stay as they are.
  if (record && (!replaceText(&d->pszMineType, record->type) ||
                 !replaceText(&d->pszPlayerVersion, record->playerVersion)))
    return -17;
  int rc = porting_AfterMO(nullptr, d->hOMADL, session, d->hWin, d->hScreen, d->hPopup, install);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "DLInstallCB():porting_AfterMO()_[nRet:%d] \n", rc);
    return rc;
  }
  // Counted only after porting_AfterMO succeeds, so completionNotice sees only objects handed on
  // for installation.
  ++d->nInstallCount;
  d->bDownloaded = 1;
  d->EState = STATE_INSTALLED;
  // The package is installed now, on its own thread, and the server hears the
  // result only once the installation has ended: "not yet" for the library.
  return porting_InstallNow(session);
}

int DLEndNormalCB(int session, int state, int result, void* descriptor, int, int, const char*) {
  DLInstance* d = g_ptInstance;
  if (!d) {
    DL_ErrTrace(kSource, __LINE__, "DLEndNormalCB()_[pInstance == NULL] \n");
    return -9;
  }
  DL_Trace("DLEndNormalCB()_[nSesId:%d, eState:%d, eResult:%d] \n", session, state, result);
  // The window comes to the front before any notice or popup is shown.
  if (d->bCovered) bringToFront(d);
  d->eLastResult = result;
  if (!succeeded(result)) {
    DL_ErrTrace(kSource, __LINE__, "DLEndNormalCB()_[eResult:%d] \n", result);
    g_bFetchingMO = 0;
    // An open cancel question stays: the error waits for its answer.
    if (!g_bCancelQuestion || result == kCellDropped) DL_ClosePopup(d, 1);
    // This failure closes the popup even while the cancel question is open, then shows notice 4.
    // Any other failure is posted as an error popup event. Either way the library gets 1.
    if (result == kCellDropped) {
      if (showNotice(d, 4) < 0) DL_ErrTrace(kSource, __LINE__, "DLEndNormalCB():DLUI_PopupOneBtn(4) \n");
    } else {
      DL_PostEvent(d, DL_EVENT_ERR_POPUP_OPEN, result, "DLEndNormalCB()");
    }
    return 1;
  }
  // State 3 keeps its popup open; the other states close it unless the cancel question is showing.
  if (state != 3 && d->hPopup && !g_bCancelQuestion) DL_ClosePopup(d, 1);
  g_nNetTryCnt = 0;
  // State 3 stores the descriptor and hands it to porting_AfterDD. 5 stores the install
  // descriptor. 9 marks the object done. 12 goes to porting_AfterSR. 15 shows the completion
  // notice and posts the exit. Any other state is accepted with 1.
  switch (state) {
    case 3: {
      const OMAdl_Descriptor* dd = descriptorWithData(descriptor);
      if (!dd) {
        DL_ErrTrace(kSource, __LINE__, "DLEndNormalCB()_[no descriptor data] \n");
        return -1;
      }
      if (!replaceBytes(&d->pszDDData, dd->ddBody, dd->ddLength)) return -17;
      // The length is kept beside the copy, because the copy is that many bytes plus a terminator.
      d->nDDDataLen = dd->ddLength;
      return porting_AfterDD(nullptr, d->hOMADL, session, d->hWin);
    }
    case 5: {
      const OMAdl_Descriptor* dd = descriptorWithData(descriptor);
      if (!dd) {
        DL_ErrTrace(kSource, __LINE__, "DLEndNormalCB()_[no descriptor data] \n");
        return -1;
      }
      // A missing install descriptor is stored as an empty text with length 0.
      int length = dd->insddBody && dd->insddLength > 0 ? dd->insddLength : 0;
      if (!replaceBytes(&d->pszInstDDData, length ? dd->insddBody : "", length)) return -17;
      d->nInstDDDataLen = length;
      return 1;
    }
    case 9:
      g_bFetchingMO = 0;
      d->EState = STATE_MO_DONE;
      return 1;
    case 12:
      return porting_AfterSR(nullptr, d->hOMADL, session, d->hWin);
    case 15: {
      int number = completionNotice(d);
      DL_Trace("DLEndNormalCB()_[begin:%d, install:%d, notice:%d] \n", d->nBeginCount, d->nInstallCount, number);
      // A notice number of -1 shows nothing, but the exit event is posted all the same.
      if (number >= 0 && showNotice(d, number) < 0)
        DL_ErrTrace(kSource, __LINE__, "DLEndNormalCB():DLUI_PopupOneBtn(%d) \n", number);
      DL_PostEvent(d, DL_EVENT_EXIT, kEndExitMs, "DLEndNormalCB()");
      return 1;
    }
    default:
      return 1;
  }
}

int DLEndNotiCB(int session, int state, int result, void* descriptor, int zero, int bodyLength, const char* body) {
  DLInstance* d = g_ptInstance;
  if (!d) {
    DL_ErrTrace(kSource, __LINE__, "DLEndNotiCB()_[pInstance == NULL] \n");
    return -9;
  }
  DL_Trace("DLEndNotiCB()_[nSesId:%d, eState:%d, eResult:%d, EState:%d] \n", session, state, result, d->EState);
  d->eLastResult = result;
  if (!succeeded(result)) {
    // The notice is shown, then the main thread sleeps for a second and calls ExitTimerCB directly
    // instead of posting an exit event.
    if (result == kWifiDropped) {
      if (showNotice(d, 4) < 0) DL_ErrTrace(kSource, __LINE__, "DLEndNotiCB():DLUI_PopupOneBtn(4) \n");
      Sleep(1000);
      ExitTimerCB(0, reinterpret_cast<intptr_t>(d));
    } else {
      DL_PostEvent(d, DL_EVENT_ERR_POPUP_OPEN, result, "DLEndNotiCB()");
    }
    return 1;
  }
  g_nNetTryCnt = 0;
  // The final state clears the pending address, then ends the same way as the normal scenario.
  if (state == 15) {
    TMEM_Free(d->pszGotoURL);
    d->pszGotoURL = nullptr;
    return DLEndNormalCB(session, state, result, descriptor, zero, bodyLength, body);
  }
  // A negative length, or a positive length with no body, becomes 0, so the parsers below never
  // read past the body.
  if (bodyLength < 0 || (bodyLength > 0 && !body)) bodyLength = 0;
  switch (d->EState) {
    case STATE_GET_PRODUCT: {
      DL_HexDump("Noti data", body, bodyLength);
      if (!d->ptProductList) {
        DL_ErrTrace(kSource, __LINE__, "DLEndNotiCB()_[ptProductList == NULL] \n");
        return -1;
      }
      int rc = ParseProductList(body ? body : "", bodyLength, d->ptProductList);
      if (rc != 0) {
        DL_ErrTrace(kSource, __LINE__, "DLEndNotiCB():ParseProductList()_[nRet:%d] \n", rc);
        // Positive parser codes are answered as -1; negative ones pass through unchanged.
        return rc < 0 ? rc : -1;
      }
      // An empty product list ends the scenario with notice 3.
      if (d->ptProductList->count == 0) return _procEndNoti();
      TMEM_Free(d->pszGotoURL);
      d->pszGotoURL = nullptr;
      // The descriptor address is built from the product at iCurrProduct. The next request is not
      // sent here: the posted restart event sends it, and its answer comes back as STATE_GET_DD.
      if (_makeURL(d->ptProductList, d->iCurrProduct, &d->pszGotoURL) < 0 || !d->pszGotoURL) {
        DL_ErrTrace(kSource, __LINE__, "DLEndNotiCB():_makeURL() \n");
        return -1;
      }
      d->EState = STATE_GET_DD;
      g_nLastRequestKind = DL_REQUEST_PLAIN;
      DL_PostEvent(d, DL_EVENT_RESTART_DL, DL_REQUEST_PLAIN, "DLEndNotiCB()");
      return 1;
    }
    case STATE_GET_DD: {
      DL_ClosePopup(d, 1);
      TMEM_Free(d->pszGotoURL);
      d->pszGotoURL = nullptr;
      DL_HexDump("DDURL", body, bodyLength);
      // A missing address posts kNoDDAddress as an error popup and answers -1.
      int rc = ParseDDUrl(body ? body : "", bodyLength, &d->pszGotoURL);
      if (rc != 0 || !d->pszGotoURL) {
        DL_ErrTrace(kSource, __LINE__, "DLEndNotiCB():ParseDDUrl()_[nRet:%d] \n", rc);
        DL_PostEvent(d, DL_EVENT_ERR_POPUP_OPEN, kNoDDAddress, "DLEndNotiCB()");
        return -1;
      }
      d->EState = STATE_DOWNLOAD;
      g_nLastRequestKind = DL_REQUEST_DD;
      DL_PostEvent(d, DL_EVENT_RESTART_DL, DL_REQUEST_DD, "DLEndNotiCB()");
      return 1;
    }
    case STATE_DOWNLOAD:
    // A raw 5 stands among the named states, and every one of them ends the same way as the normal
    // scenario.
    case 5:
    case STATE_MO_DONE:
    case STATE_INSTALLED:
      return DLEndNormalCB(session, state, result, descriptor, zero, bodyLength, body);
    default:
      return _procEndNoti();
  }
}

int _procEndNoti(void) {
  DLInstance* d = g_ptInstance;
  if (!d) return -1;
  // Shows notice 3, whose button ends the program, then posts the exit event with the longer
  // delay. The post's result is returned.
  if (showNotice(d, 3) < 0) {
    DL_ErrTrace(kSource, __LINE__, "_procEndNoti():DLUI_PopupOneBtn(3) \n");
    return -1;
  }
  return DL_PostEvent(d, DL_EVENT_EXIT, kNotiEndExitMs, "_procEndNoti()");
}

}  // extern "C"
