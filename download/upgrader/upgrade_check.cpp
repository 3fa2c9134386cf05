// The upgrade check: one plain POST through the download library, the answer
// read at its fixed offsets, and the decision: the question, an error notice
// or the end. The store client is told to close only once the user has agreed
// to the upgrade (ResultPopupGoExitCB), so that declining leaves it running.
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "dl_binding.h"
#include "dl_trace.h"
#include "dlui_util.h"
#include "selfrenew.h"
#include "upgrade_record.h"
#include "varn_font.h"
#include "varn_memory.h"
#include "varn_process.h"
#include "varn_status.h"

namespace {

constexpr const char* kSource = "..\\..\\source\\AutoMain";
// Length of the URL buffer that runCheck allocates and passes as UpgradeTarget's bound, so a URL
// of 512 characters or more makes the check fail with -1.
constexpr int kUrlSize = 512;
constexpr const char* kGothic = "\xB0\xED\xB5\xF1";  // "고딕"

// The library's begin, progress and install callbacks ignore their arguments and return 1 through
// collaboration_func.
int collaboration_func() { return 1; }
int beginCB(int, int, void*, const char*, const char*, int) { return collaboration_func(); }
int progressCB(int, int, int, int) { return collaboration_func(); }
int installCB(int, void*, const char*, int, const char*, int) { return collaboration_func(); }
// The library's question is only traced and answered with 1; the user sees no prompt from it.
int AUTOQuestionCB() {
  DL_Trace("AUTOQuestionCB()\n");
  return 1;
}

bool onOperatorNetwork() {
  // One byte beyond the 32 the status call may write, so the zeroed buffer always ends in NUL for
  // strstr; a failed read is only traced and the test runs on whatever the buffer holds.
  char provider[33] = {};
  int rc = TSS_GetSystemStatus("DEV_SYSTEM", "PROVIDER", provider, 32);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "TSS_GetSystemStatus():DL_GetPROVIDER()_[nRtn:%d] \n", rc);
  return std::strstr(provider, "MRX") != nullptr;
}

// Posts to the upgrader's own window; a failure is only traced, so callers go on as if it were
// queued.
void post(UpgradeInstance* d, uint32_t event, int param1) {
  if (TWIN_PostMessage(d->hWin, event, param1, 0) < 0)
    DL_ErrTrace(kSource, __LINE__, "TWIN_PostMessage(0x%x)_[failed] \n", event);
}

// Keeps the name from Util_GetAvailFont when it succeeds; otherwise the first of two faces that
// loads at size 28 is taken, after releasing the probe font, and if neither loads the name is left
// empty.
void chooseFont(UpgradeInstance* d) {
  int rc = Util_GetAvailFont(d->szFontName);
  if (rc >= 0) return;
  DL_ErrTrace(kSource, __LINE__, "StartUI()_[None_Font] nRtn : %d\n", rc);
  for (const char* face : {kGothic, "gothic"}) {
    if (TFONT* font = TFONT_GetFont(face, 28, 0, 0)) {
      TFONT_ReleaseFont(font);
      std::snprintf(d->szFontName, sizeof d->szFontName, "%s", face);
      return;
    }
  }
  DL_ErrTrace(kSource, __LINE__, "TFONT_GetFont() \"\xB0\xED\xB5\xF1\" or \"gothic\" failed \n");
  d->szFontName[0] = '\0';
}

// The request record: command, subscriber number, handset code and edition, CR LF.
char* requestRecord(const char* min) {
  // Calloc leaves every unfilled byte NUL, and runCheck has already capped the number at
  // UPG_REQ_MIN_SIZE, so copying it without its NUL stays inside its field.
  char* request = static_cast<char*>(TMEM_Calloc(UPG_REQ_BLOCK, 1));
  if (!request) return nullptr;
  // Swapped before copying; number() in the answer reader applies the same swap to read values
  // back.
  uint16_t command = Util_Swap16(UPG_CMD_CHECK);
  std::memcpy(request + UPG_REQ_COMMAND, &command, sizeof command);
  std::memcpy(request + UPG_REQ_MIN, min, std::strlen(min));
  porting_SetRequestData(request);
  // CR and LF are written after porting_SetRequestData, so those two bytes hold them whatever the
  // earlier steps wrote.
  request[UPG_REQ_CR] = '\r';
  request[UPG_REQ_LF] = '\n';
  return request;
}

// Everything of the request after the session exists.
int sendRequest(UpgradeInstance* d, int kind, const char* profile, const char* min) {
  int s = d->nSesId;
  OMAdl_SetMethod(d->hOMADL, s, "POST");
  OMAdl_SetURL(d->hOMADL, s, d->pszGotoURL, kind);
  char cookie[160] = "ZELSESSIONID=";
  size_t used = std::strlen(cookie);
  // The session value is written after the 13-character prefix, bounded by the 147 bytes left.
  UpgradeSessionValue(cookie + used, static_cast<int>(sizeof cookie - used));
  const char* const headers[][2] = {{"Accept-Language", "euc-kr"},
                                    {"User-Agent", profile},
                                    {"Content-Type", "application/octet-stream"},
                                    {"Cookie", cookie},
                                    {"Connection", "Keep-Alive"}};
  for (const auto& h : headers) OMAdl_AddHeader(d->hOMADL, s, h[0], h[1]);
  char* request = requestRecord(min);
  if (!request) return -17;
  DL_HexDump("Request Data", request, UPG_REQ_SIZE);
  // The library owns the record once it took it.
  if (OMAdl_SetContent(d->hOMADL, s, request, UPG_REQ_SIZE, 1) < 0) TMEM_Free(request);
  // On failure the library's code is returned and nSesId stays set.
  int rc = OMAdl_Start(d->hOMADL, s);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():OMAdlEx_Start()_[nRtn:%d] \n", rc);
    return rc;
  }
  // Asks the window to arm the response wait; AUTOEndNormalCB cancels d->hExitTimer if an answer
  // comes first.
  post(d, AUTO_EVENT_TIMER_EXIT, UPG_RESPONSE_WAIT_MS);
  return 1;
}

// Returns a negative code on any failed read, init or target, 0 when no session could be created,
// and 1 once the request is under way.
int runCheck(UpgradeInstance* d, int kind, int cellularOnly) {
  if (!d || !d->hOMADL) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload()_[ptInstance or hOMADL == NULL] \n");
    return -1;
  }
  // Read only as a gate: its value is unused here, and UpgradeTarget reads the provider again.
  char provider[33] = {};
  int rc = TSS_GetSystemStatus("DEV_SYSTEM", "PROVIDER", provider, 32);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "TSS_GetSystemStatus():DL_GetPROVIDER()_[nRtn:%d] \n", rc);
    return rc;
  }
  char profile[1025] = {};
  rc = TSS_GetSystemStatus("DEV_SYSTEM", "PROFILEURI", profile, 1024);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():DL_GetUAProfile()_[nRtn:%d] \n", rc);
    return rc;
  }
  char min[130] = {};
  rc = TSS_GetSystemStatus("DEV_SYSTEM", "MIN", min, 129);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():DL_GetMDN()_[nRtn:%d] \n", rc);
    return rc;
  }
  // The record holds 12 characters: a longer number is not sent at all.
  if (std::strlen(min) > UPG_REQ_MIN_SIZE) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():DL_GetMDN()_[length:%d] \n", static_cast<int>(std::strlen(min)));
    return -1;
  }
  rc = OMAdl_Init(d->hOMADL);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "RunDownload():OMAdlEx_Init()_[nRtn:%d] \n", rc);
    return rc;
  }
  // The previous URL is freed first, so a rerun through ReStartAUTODL replaces it rather than
  // adding a buffer.
  TMEM_Free(d->pszGotoURL);
  d->pszGotoURL = static_cast<char*>(TMEM_Calloc(kUrlSize, 1));
  if (!d->pszGotoURL) return -17;
  int connectType = 0;
  if (UpgradeTarget(d, cellularOnly, d->pszGotoURL, kUrlSize, &connectType) < 0) return -1;
  OMAdl_Callbacks callbacks{beginCB, AUTOEndNormalCB, AUTOQuestionCB, progressCB, installCB};
  DL_Trace("OMAdlEx_Create pszUrl = %s, ConnectType = %d\n", d->pszGotoURL, connectType);
  d->nSesId = OMAdl_Create(d->hOMADL, &callbacks, d->hWin, connectType);
  if (d->nSesId < 0) {
    // Nothing is sent; the program waits for the END key.
    DL_ErrTrace(kSource, __LINE__, "RunDownload():OMAdlEx_Create()_[nSesId:%d] \n", d->nSesId);
    d->nSesId = 0;
    return 0;
  }
  return sendRequest(d, kind, profile, min);
}

// The end of a check whose answer came: what the answer decides.
int decide(UpgradeInstance* d, const char* body, int length) {
  // Checks run in order: command, result, completeness, offer. A body shorter than UPG_ANS_HEADER
  // skips the first two, since command and result were only zeroed, and ends at notice 1025.
  DL_HexDump("Response Data", body, length);
  int offer = porting_ResponseData(&g_tUpgradeAnswer, body, length);
  const UpgradeAnswer& a = g_tUpgradeAnswer;
  if (length >= UPG_ANS_HEADER && a.command != UPG_CMD_ANSWER && a.command != UPG_CMD_ANSWER_2) {
    DL_Trace("AUTOEndNormalCB_ Invalid Command:0x%x\n", a.command);
    post(d, AUTO_EVENT_ERR_POPUP_OPEN, 1020);
    return -1;
  }
  if (length >= UPG_ANS_HEADER && a.result != 0) {
    DL_Trace("AUTOEndNormalCB_ErrorCode:0x%x\n", a.result);
    post(d, AUTO_EVENT_ERR_POPUP_OPEN, 1025);
    return -1;
  }
  // An answer too short for its first item carries no update information.
  if (!a.complete) {
    DL_Trace("AUTOEndNormalCB_ short answer:%d\n", length);
    post(d, AUTO_EVENT_ERR_POPUP_OPEN, 1025);
    return -1;
  }
  // porting_ResponseData gives 1 only for a non-empty offered version that is newer; 0 (empty
  // version) and -1 (not newer) both end without asking.
  if (offer == 1) {
    AUTOQestionPopup();
    return 0;
  }
  DL_Trace("AUTOEndNormalCB: Don't need upgrade, bCheckUpDatePopup != T_E_SUCCESS\n");
  if (!d->bOATCheck) ContinueParentProcess(nullptr);
  DestroyAutoUpgrade(0);
  return 0;
}

}  // namespace

extern "C" {

// Wi-Fi is used only when not restricted to cellular and it reports connected; the connection is
// secure unless it is cellular on the MRX network. Example: cellularOnly 1 on MRX gives
// OMADL_CONNECT_3G and an http URL; Wi-Fi elsewhere gives WIFI plus SSL and https.
int UpgradeTarget(UpgradeInstance* d, int cellularOnly, char* url, int size, int* connectType) {
  int staging = porting_CheckStagingServer();
  bool mrx = onOperatorNetwork();
  bool wifi = !cellularOnly && porting_IsWiFiConnected() == 1;
  bool secure = wifi || !mrx;
  if (wifi)
    *connectType = OMADL_CONNECT_WIFI + (mrx ? 0 : OMADL_CONNECT_SSL);
  else
    *connectType = mrx ? OMADL_CONNECT_3G : OMADL_CONNECT_3G + OMADL_CONNECT_SSL;
  if (d) d->bWiFi = wifi ? 1 : 0;
  char server[300] = {};
  if (UpgradeServer(secure, staging, server, sizeof server) < 0) return -1;
  int n = std::snprintf(url, static_cast<size_t>(size), "%s%s/shop_client/scproxy.zel", secure ? "https://" : "http://",
                        server);
  // snprintf returns the length it needed, so n equal to or above size means the URL was cut and
  // -1 is returned.
  return n > 0 && n < size ? 1 : -1;
}

int StartAUTO(UpgradeInstance* d) {
  if (!d) {
    DL_ErrTrace(kSource, __LINE__, "StartAUTO()_[ptInstance == NULL] \n");
    return -1;
  }
  // nStartType becomes 1 below, before any check runs; with it set, OpenErrPopup picks the
  // started-check text for code 1019 instead of the no-answer text.
  d->nScenType = 0;
  d->hOMADL = TKNL_LoadLibrary("l0000dlagt");
  if (!d->hOMADL) {
    DL_ErrTrace(kSource, __LINE__, "StartAUTO()_[hOMADL == NULL] \n");
    return -1;
  }
  d->pPopupRes = UICreateResPopup();
  if (!d->pPopupRes) {
    DL_ErrTrace(kSource, __LINE__, "StartAUTO()_[pPopupRes == NULL] \n");
    return -1;
  }
  chooseFont(d);
  d->nStartType = 1;
  // The check itself does not run here: it is posted as DL_EVENT_START_DL, and this returns the
  // post's result.
  return TWIN_PostMessage(d->hWin, DL_EVENT_START_DL, UPG_REQUEST_PLAIN, 0);
}

// RunDownload lets Wi-Fi be chosen; ReStartAUTODL forces the cellular route.
int RunDownload(UpgradeInstance* d, int kind) { return runCheck(d, kind, 0); }
int ReStartAUTODL(UpgradeInstance* d, int kind) { return runCheck(d, kind, 1); }

// Reads the global instance. 200 and 206 with a body go to decide, 1022 opens the network notice,
// and every other code is posted as an error notice.
int AUTOEndNormalCB(int, int state, int code, void*, int, int bodyLength, const char* body) {
  UpgradeInstance* d = g_ptInstance;
  if (!d) return -1;
  DL_Trace("AUTOEndNormalCB()_[state:%d, code:%d, length:%d] \n", state, code, bodyLength);
  // A notice already shown (the response timer's) is ending the program; a
  // late answer must not cancel that end.
  if (d->nErrCode != 0) {
    DL_Trace("AUTOEndNormalCB()_[nErrCode:%d, ignored] \n", d->nErrCode);
    return -1;
  }
  // The response timer and any open popup are cleared before the answer is acted on.
  if (d->hExitTimer) TTM_CancelTimer(d->hExitTimer);
  d->hExitTimer = 0;
  if (d->hPopup) UIDestroyPopup(d->hPopup, 0);
  d->hPopup = 0;
  if (code == 200 || code == 206) {
    if (!body || bodyLength <= 0) return -1;
    return decide(d, body, bodyLength);
  }
  if (code == 1022) {
    d->hPopup = OpenNetworkPopup(d);
    if (d->hPopup < 0) {
      d->hPopup = 0;
      DL_ErrTrace(kSource, __LINE__, "porting_AfterDL()_[hPopup == 0] \n");
      return -1;
    }
    return 0;
  }
  post(d, AUTO_EVENT_ERR_POPUP_OPEN, code);
  return 0;
}

int AUTOQestionPopup(void) {
  UpgradeInstance* d = g_ptInstance;
  if (!d) return -1;
  // The store client is asked to close only once the user agreed
  // (ResultPopupGoExitCB); here it is only looked for, so that without a
  // running store client no question is shown.
  if (!d->bOATCheck) {
    // Any result other than 1 is handed back unchanged after the parent is continued and the
    // upgrader torn down.
    int found = StoreWindowPresent();
    if (found != 1) {
      DL_Trace("AUTOQestionPopup() ContinueParentProcess\n");
      ContinueParentProcess(nullptr);
      DestroyAutoUpgrade(0);
      return found;
    }
  }
  // Chooses which pair of lines about call charges the question shows.
  bool mrx = onOperatorNetwork();
  if (d->hScreen) UIDestroyScreen(d->hScreen);
  d->hScreen = UICreateScreen(d->hWin, d->szFontName, nullptr);
  if (d->hScreen <= 0) {
    d->hScreen = 0;
    DL_ErrTrace(kSource, __LINE__, "AUTOQestionPopup():UICreateScreen()_[ptInstance->hScreen == NULL] \n");
    return -1;
  }
  if (d->hPopup) UIDestroyPopup(d->hPopup, 1);
  d->hPopup = 0;
  UIDrawScreen(d->hScreen, 0, nullptr);
  d->hPopup = OpenQuestionPopup(d, mrx ? 1 : 0);
  if (d->hPopup < 0) {
    d->hPopup = 0;
    return -1;
  }
  return 1;
}

int ProcessErrPopup(UpgradeInstance* d) {
  if (!d) return -1;
  if (d->hPopup) UIDestroyPopup(d->hPopup, 0);
  d->hPopup = 0;
  // OpenErrPopup returns 1 for codes without a notice and -1 on failure, so only a value above 1
  // is kept as a popup handle.
  HPOPUP popup = OpenErrPopup(d->hWin, d->szFontName, d->nErrCode);
  if (popup > 1) d->hPopup = popup;
  DL_Trace("ProcessErrPopup()_[nErrCode:%d] \n", d->nErrCode);
  DL_Trace("ProcessErrPopup ContinueParentProcess\n");
  if (!d->bOATCheck) ContinueParentProcess(nullptr);
  // The delayed exit is posted whether or not a notice opened.
  return TWIN_PostMessage(d->hWin, AUTO_EVENT_EXIT, UPG_EXIT_DELAY_MS, 0);
}

}  // extern "C"
