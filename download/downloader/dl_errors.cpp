// What a failed download turns into: a question whether to try again (at
// most three accepted answers without progress in between), or an error
// notice and the end of the program three seconds later; and the cancel
// question, which holds the session while it is open (at once while a media
// object's bytes arrive, else at the next progress report) and which no error
// replaces: an error that comes meanwhile waits for its answer. All of it
// runs from the downloader's events on the main thread.
#include <cstdio>

#include "dl_binding.h"
#include "dl_instance.h"
#include "dl_screen.h"
#include "dl_trace.h"
#include "dlui_notice.h"

int g_nNetTryCnt = 0;
int g_bCancelQuestion = 0;
int g_bPausedForCancel = 0;
int g_bReopenCombo = 0;
int g_nHeldErrCode = 0;
int g_bFetchingMO = 0;

namespace {

constexpr const char* kSource = "..\\..\\source\\DLError";
constexpr int kRow = 150;
constexpr int kMaxTries = 3;
constexpr int kErrExitMs = 3000;

// "예", "아니오", "확인"
constexpr const char* kYes = "\xBF\xB9";
constexpr const char* kNo = "\xBE\xC6\xB4\xCF\xBF\xC0";
constexpr const char* kOk = "\xC8\xAE\xC0\xCE";

// The lines of the texts used in several notices.
constexpr const char* kRetryLater =  // 잠시 후 다시 시도하세요.
    "\xC0\xE1\xBD\xC3 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4.";
constexpr const char* kErrorCode = "\xBF\xA1\xB7\xAF\xC4\xDA\xB5\xE5";  // 에러코드
constexpr const char* kNetworkError =  // 네트워크 통신 에러
    "\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC5\xEB\xBD\xC5 \xBF\xA1\xB7\xAF";
constexpr const char* kQuitting =  // 다운로더를 종료합니다.
    "\xB4\xD9\xBF\xEE\xB7\xCE\xB4\xF5\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xD5\xB4\xCF\xB4\xD9.";
// A line that stands for the code, "(%d)".
constexpr const char* kCode = nullptr;

// An error code range and its notice; no lines: no notice.
struct ErrNotice {
  int first, last;
  int count;
  const char* lines[4];
};

const ErrNotice kErrNotices[] = {
    {100, 101, 0, {}},
    {201, 205, 0, {}},
    {300, 305, 0, {}},
    {307, 307, 0, {}},
    {400, 417, 4, {"HTTP \xC0\xC0\xB4\xE4 \xBF\xC0\xB7\xF9", kErrorCode, kCode, kRetryLater}},  // HTTP 응답 오류
    {500, 505, 4, {"HTTP \xC0\xC0\xB4\xE4 \xBF\xC0\xB7\xF9", kErrorCode, kCode, kRetryLater}},
    {1001, 1010, 4, {kNetworkError, kErrorCode, kCode, kRetryLater}},
    {1013, 1013, 4, {kNetworkError, kErrorCode, kCode, kRetryLater}},
    // 데이터 송신 에러
    {1011, 1011, 2, {"\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xDB\xBD\xC5 \xBF\xA1\xB7\xAF", kRetryLater}},
    // 데이터 수신 에러
    {1012, 1012, 2, {"\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xF6\xBD\xC5 \xBF\xA1\xB7\xAF", kRetryLater}},
    {1014, 1014, 2, {"DD \xBA\xD0\xBC\xAE \xBF\xC0\xB7\xF9", kRetryLater}},  // DD 분석 오류
    // 메모리가 부족합니다. / 실행중인 프로그램을 / 종료하신후 다시 시도하세요.
    {1015, 1015, 3,
     {"\xB8\xDE\xB8\xF0\xB8\xAE\xB0\xA1 \xBA\xCE\xC1\xB7\xC7\xD5\xB4\xCF\xB4\xD9.",
      "\xBD\xC7\xC7\xE0\xC1\xDF\xC0\xCE \xC7\xC1\xB7\xCE\xB1\xD7\xB7\xA5\xC0\xBB",
      "\xC1\xBE\xB7\xE1\xC7\xCF\xBD\xC5\xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4."}},
    {1017, 1017, 2, {"\xB0\xFA\xB1\xDD\xC3\xB3\xB8\xAE \xBD\xC7\xC6\xD0", kRetryLater}},  // 과금처리 실패
    // 저장 공간이 부족합니다. / 삭제 후 다시 시도하세요.
    {1018, 1018, 2,
     {"\xC0\xFA\xC0\xE5 \xB0\xF8\xB0\xA3\xC0\xCC \xBA\xCE\xC1\xB7\xC7\xD5\xB4\xCF\xB4\xD9.",
      "\xBB\xE8\xC1\xA6 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4."}},
    // 1019 of the normal scenario: 서버로부터 응답이 없습니다. / 다운로더를 종료합니다.
    {1019, 1019, 2,
     {"\xBC\xAD\xB9\xF6\xB7\xCE\xBA\xCE\xC5\xCD \xC0\xC0\xB4\xE4\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.", kQuitting}},
    // 지원하지 않는 Media type 입니다. / 다운로더를 종료합니다.
    {1020, 1020, 2, {"\xC1\xF6\xBF\xF8\xC7\xCF\xC1\xF6 \xBE\xCA\xB4\xC2 Media type \xC0\xD4\xB4\xCF\xB4\xD9.", kQuitting}},
    // 데이터 수신 초과 에러
    {1021, 1021, 2, {"\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xF6\xBD\xC5 \xC3\xCA\xB0\xFA \xBF\xA1\xB7\xAF", kRetryLater}},
    // 네트워크 연결이 끊어졌습니다.
    {1022, 1022, 2,
     {"\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xBF\xAC\xB0\xE1\xC0\xCC \xB2\xF7\xBE\xEE\xC1\xB3\xBD\xC0\xB4\xCF\xB4\xD9.",
      kRetryLater}},
    // 무선랜 연결이 불안정합니다.
    {1023, 1023, 2,
     {"\xB9\xAB\xBC\xB1\xB7\xA3 \xBF\xAC\xB0\xE1\xC0\xCC \xBA\xD2\xBE\xC8\xC1\xA4\xC7\xD5\xB4\xCF\xB4\xD9.",
      kRetryLater}},
    // 서버와 다운로드 컨텐츠 / 용량이 일치하지 않습니다.
    {1025, 1025, 2,
     {"\xBC\xAD\xB9\xF6\xBF\xCD \xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC4\xC1\xC5\xD9\xC3\xF7",
      "\xBF\xEB\xB7\xAE\xC0\xCC \xC0\xCF\xC4\xA1\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9."}},
    // 다운로드 컨텐츠 / 저장이 실패 되었습니다.
    {1026, 1026, 2,
     {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC4\xC1\xC5\xD9\xC3\xF7",
      "\xC0\xFA\xC0\xE5\xC0\xCC \xBD\xC7\xC6\xD0 \xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9."}},
    // 서버와 접속이 / 원활하지 않습니다. / 잠시 후 다시 시도하세요.
    {2000, 2000, 3,
     {"\xBC\xAD\xB9\xF6\xBF\xCD \xC1\xA2\xBC\xD3\xC0\xCC",
      "\xBF\xF8\xC8\xB0\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.", kRetryLater}},
    // 다운로드 받을 경로가 / 존재하지 않습니다.
    {2001, 2001, 2,
     {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xB9\xDE\xC0\xBB \xB0\xE6\xB7\xCE\xB0\xA1",
      "\xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9."}},
};
// 1019 of the notification scenario: 서비스 초기화에 실패하였습니다. / 다음 이용 시에 / 초기화를 시도합니다.
const ErrNotice kNotiTimeout = {
    1019, 1019, 3,
    {"\xBC\xAD\xBA\xF1\xBD\xBA \xC3\xCA\xB1\xE2\xC8\xAD\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.",
     "\xB4\xD9\xC0\xBD \xC0\xCC\xBF\xEB \xBD\xC3\xBF\xA1",
     "\xC3\xCA\xB1\xE2\xC8\xAD\xB8\xA6 \xBD\xC3\xB5\xB5\xC7\xD5\xB4\xCF\xB4\xD9."}};
// Any other code: 다운로드를 실패하였습니다. / 에러코드 / (code) / 잠시 후 다시 시도하세요.
const ErrNotice kOtherError = {
    0, 0, 4,
    {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5\xB8\xA6 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.", kErrorCode,
     kCode, kRetryLater}};

// 다운로드 중입니다. / 취소하시겠습니까?
const char* const kCancelLines[] = {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xC1\xDF\xC0\xD4\xB4\xCF\xB4\xD9.",
                                    "\xC3\xEB\xBC\xD2\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?"};

const ErrNotice& noticeOf(int code) {
  if (code == 1019 && g_ptInstance && g_ptInstance->EScenType == SCEN_TYPE_NOTI) return kNotiTimeout;
  for (const ErrNotice& n : kErrNotices)
    if (code >= n.first && code <= n.last) return n;
  return kOtherError;
}

// The question of a code: 10 retry, 11 reconnect, 0 none. "Yes" resumes the
// session, so only failures the library keeps resumable are asked about: an
// address it cannot use (1003) or a missing request (1004) would leave the
// progress screen waiting for good, and ends with its notice instead.
int questionOf(int code) {
  if (code == 1012 || code == 1019) return 10;
  if ((code >= 1005 && code <= 1011) || code == 1013 || code == 1022 || code == 1023 || code == 2000) return 11;
  return 0;
}

int showQuestion(DLInstance* d, int number, PopupResultCB answer) {
  if (!d) return -1;
  DL_Trace("ProcessRetryPopUp()_[nErrCode:%d, popup:%d, nNetTryCnt:%d] \n", d->nErrCode, number, g_nNetTryCnt);
  DL_ClosePopup(d, 1);
  int rc = DLUI_PopupTwoBtn(number, kYes, kNo, answer, d->nErrCode);
  d->hPopup = g_dlui.hPopup;
  d->nErrCode = 0;
  return rc;
}

// Both questions: the popup goes, then the answer (0 "yes", 1 "no") comes as
// the retry event, so "yes" resumes the session the library kept.
void answerQuestion(int answer, const char* what) {
  DLInstance* d = g_ptInstance;
  if (!d) {
    DL_ErrTrace(kSource, __LINE__, "%s_[pInstance == NULL] \n", what);
    return;
  }
  DL_PostEvent(d, DL_EVENT_POPUP_DESTROY, 0, what);
  DL_PostEvent(d, DL_EVENT_NET_RETRY, answer == 0 ? 0 : 1, what);
}

void redrawScreen(DLInstance* d, const char* what) {
  int rc = UIDrawScreen(d->hScreen, d->nLastPercent, d->pszMOTitle);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "%s:UIDrawScreen()_[nRet:%d] \n", what, rc);
}

}  // namespace

extern "C" {

void DL_ClosePopup(DLInstance* d, int noFlush) {
  if (d && d->hPopup) UIDestroyPopup(d->hPopup, noFlush);
  // A cancel question closed by something else is no longer waiting: the
  // next progress must not hold the session for it.
  if (d && d->bCancelPopup) {
    d->bCancelPopup = 0;
    g_bCancelQuestion = 0;
    g_bPausedForCancel = 0;
    g_nHeldErrCode = 0;
  }
  if (d) d->hPopup = 0;
  g_dlui.hPopup = 0;
}

int DL_PostEvent(DLInstance* d, uint32_t event, intptr_t param, const char* what) {
  int rc = TWIN_PostMessage(d->hWin, event, static_cast<int32_t>(param), 0);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "%s:TWIN_PostMessage(0x%x)_[nRet:%d] \n", what, event, rc);
  return rc;
}

int DL_OnErrPopupOpen(DLInstance* d, int code) {
  // The user is being asked whether to cancel: the error waits for the
  // answer ("yes" ends the program, "no" shows it then), so a retry question
  // never takes the place of the cancel question and its "yes".
  if (g_bCancelQuestion) {
    DL_Trace("DLEventProc()_[DL_EVENT_ERR_POPUP_OPEN %d held for the cancel question] \n", code);
    if (g_nHeldErrCode == 0) g_nHeldErrCode = code;
    return 1;
  }
  if (d->nErrCode != 0) {
    DL_ErrTrace(kSource, __LINE__, "DLEventProc()_[DL_EVENT_ERR_POPUP_OPEN, processing error] \n");
    return 1;
  }
  d->nErrCode = code;
  int handled = 0;
  int rc = ProcessRetryPopUp(d, &handled);
  if (!handled) rc = ProcessErrPopup(d);
  return rc;
}

int ProcessRetryPopUp(DLInstance* d, int* handled) {
  *handled = 0;
  if (!d || g_nNetTryCnt >= kMaxTries) return 1;
  switch (questionOf(d->nErrCode)) {
    case 10:
      *handled = 1;
      return ProcessNetRetryErrPopup(d);
    case 11:
      *handled = 1;
      return ProcessNetReconnectPopup(d);
    default:
      return 1;
  }
}

int ProcessNetRetryErrPopup(DLInstance* d) { return showQuestion(d, 10, ProcessNetRetryErrPopupCB); }
int ProcessNetReconnectPopup(DLInstance* d) { return showQuestion(d, 11, ProcessNetReconnectPopupCB); }

void ProcessNetRetryErrPopupCB(HPOPUP, int answer) { answerQuestion(answer, "ProcessNetRetryErrPopupCB()"); }
void ProcessNetReconnectPopupCB(HPOPUP, int answer) { answerQuestion(answer, "ProcessNetReconnectPopupCB()"); }

int DL_OnNetRetry(DLInstance* d, int answer) {
  if (answer != 0) return DL_PostEvent(d, DL_EVENT_EXIT, 0, "DLEventProc(DL_EVENT_NET_RETRY)");
  redrawScreen(d, "DLEventProc(DL_EVENT_NET_RETRY)");
  int rc = OMAdl_Resume(d->hOMADL, d->nSesId);
  if (rc < 0) DL_ErrTrace(kSource, __LINE__, "DLEventProc():OMAdl_Resume()_[nRet:%d] \n", rc);
  ++g_nNetTryCnt;
  return rc;
}

int DL_OnNetReconnect(DLInstance* d, int answer) {
  if (answer != 0) return DL_PostEvent(d, DL_EVENT_EXIT, 0, "DLEventProc(DL_EVENT_NET_RECONNECT)");
  redrawScreen(d, "DLEventProc(DL_EVENT_NET_RECONNECT)");
  int rc = RestartDL(d, g_nLastRequestKind);
  ++g_nNetTryCnt;
  return rc;
}

int ProcessErrPopup(DLInstance* d) {
  DL_ClosePopup(d, 1);
  HPOPUP popup = OpenErrPopup(d->hWin, d->szFontName, d->nErrCode);
  if (popup == 0 || popup == -1) DL_ErrTrace(kSource, __LINE__, "ProcessErrPopup():OpenErrPopup()_[nErrCode:%d] \n",
                                             d->nErrCode);
  d->hPopup = popup > 1 ? popup : 0;
  g_dlui.hPopup = d->hPopup;
  int rc = DL_PostEvent(d, DL_EVENT_EXIT, kErrExitMs, "ProcessErrPopup()");
  d->nErrCode = 0;
  return rc;
}

HPOPUP OpenErrPopup(TWIN_Handle window, const char* faceName, int code) {
  const ErrNotice& notice = noticeOf(code);
  DL_Trace("OpenErrPopup()_[nErrCode:%d, lines:%d] \n", code, notice.count);
  if (notice.count == 0) return 1;
  const char* buttons[] = {kOk};
  HPOPUP popup = UICreatePopup(g_dlui.pPopupRes, window, faceName, 1, buttons, ResultPopupGoExitCB);
  if (popup <= 0) {
    DL_ErrTrace(kSource, __LINE__, "OpenErrPopup():UICreatePopup()_[hPopup == NULL] \n");
    return -1;
  }
  char codeText[16];
  std::snprintf(codeText, sizeof codeText, "(%d)", code);
  const char* lines[4];
  for (int i = 0; i < notice.count; ++i) lines[i] = notice.lines[i] ? notice.lines[i] : codeText;
  int focus = porting_IsTouchScreen() == 1 ? 0 : 1;
  int rc = UIDrawPopup(popup, 0, kRow, DLUI_BTN_ONE, focus, notice.count, lines);
  if (rc < 0) {
    DL_ErrTrace(kSource, __LINE__, "OpenErrPopup():UIDrawPopup()_[nRet:%d] \n", rc);
    UIDestroyPopup(popup, 1);
    return rc;
  }
  return popup;
}

void ResultPopupGoExitCB(HPOPUP, int) {
  DLInstance* d = g_ptInstance;
  if (!d) {
    DL_ErrTrace(kSource, __LINE__, "ResultPopupGoExitCB()_[pInstance == NULL] \n");
    return;
  }
  if (d->hExitTimer) TTM_CancelTimer(d->hExitTimer);
  d->hExitTimer = 0;
  DL_PostEvent(d, DL_EVENT_EXIT, 0, "ResultPopupGoExitCB()");
}

int OpenCancelPopup(HSCREEN) {
  DLInstance* d = g_ptInstance;
  if (!d) {
    DL_ErrTrace(kSource, __LINE__, "OpenCancelPopup()_[pInstance == NULL] \n");
    return -1;
  }
  // A question or notice waits for its own button; only a notice without
  // buttons gives way to the question.
  const auto* shown = reinterpret_cast<const PopupInfo*>(d->hPopup);
  if (shown && shown->nBtnCount > 0) {
    DL_Trace("OpenCancelPopup()_[a popup with buttons is up] \n");
    return 1;
  }
  if (d->hCombo) {
    UIDestroyCombo(d->hCombo, 1);
    d->hCombo = 0;
    g_bReopenCombo = 1;
    _refreshButton(d->hScreen, 0, 1);
  }
  DL_ClosePopup(d, 1);
  const char* buttons[] = {kYes, kNo};
  d->hPopup = UICreatePopup(d->pPopupRes, d->hWin, d->szFontName, 2, buttons, CancelQuestionCB);
  if (d->hPopup <= 0) {
    d->hPopup = 0;
    DL_ErrTrace(kSource, __LINE__, "OpenCancelPopup():UICreatePopup()_[hPopup == NULL] \n");
    return -1;
  }
  g_dlui.hPopup = d->hPopup;
  int focus = porting_IsTouchScreen() == 1 ? 0 : 1;
  int rc = UIDrawPopup(d->hPopup, 0, kRow, DLUI_BTN_TWO, focus, 2, kCancelLines);
  DL_Trace("OpenCancelPopup()_[nRet:%d] \n", rc);
  d->bCancelPopup = 1;
  g_bCancelQuestion = 1;
  g_nHeldErrCode = 0;
  // A media object whose bytes are arriving is held now: a server that has
  // stalled sends no progress report that would hold it, and its time limits
  // would end the transfer under the question.
  if (g_bFetchingMO && d->nSesId != 0) {
    int paused = OMAdl_Pause(d->hOMADL, d->nSesId);
    g_bPausedForCancel = 1;
    DL_Trace("OpenCancelPopup()_[paused for the cancel question: %d] \n", paused);
  }
  return rc;
}

void OnScreenResult(HSCREEN screen) { OpenCancelPopup(screen); }

void DL_CloseCancelQuestion(DLInstance* d) {
  int held = g_bCancelQuestion ? g_nHeldErrCode : 0;
  g_nHeldErrCode = 0;
  if (held != 0) {
    // The error that came meanwhile is handled now; the library paused the
    // session for it (a "yes" to its retry question resumes it).
    g_bCancelQuestion = 0;
    g_bPausedForCancel = 0;
    g_bReopenCombo = 0;
    d->bCancelPopup = 0;
    DL_PostEvent(d, DL_EVENT_POPUP_DESTROY, 0, "CancelQuestionCB()");
    DL_PostEvent(d, DL_EVENT_ERR_POPUP_OPEN, held, "CancelQuestionCB()");
    return;
  }
  if (g_bCancelQuestion) {
    if (g_bPausedForCancel) {
      int rc = OMAdl_Resume(d->hOMADL, d->nSesId);
      if (rc < 0) DL_ErrTrace(kSource, __LINE__, "CancelQuestionCB():OMAdl_Resume()_[nRet:%d] \n", rc);
    }
    g_bCancelQuestion = 0;
    g_bPausedForCancel = 0;
    redrawScreen(d, "CancelQuestionCB()");
  }
  d->bCancelPopup = 0;
  DL_PostEvent(d, DL_EVENT_POPUP_DESTROY, 0, "CancelQuestionCB()");
}

void CancelQuestionCB(HPOPUP, int answer) {
  DLInstance* d = g_ptInstance;
  if (!d) {
    DL_ErrTrace(kSource, __LINE__, "CancelQuestionCB()_[pInstance == NULL] \n");
    return;
  }
  if (answer == 0) {
    d->bCancelPopup = 0;
    DL_PostEvent(d, DL_EVENT_EXIT, 0, "CancelQuestionCB()");
    return;
  }
  DL_CloseCancelQuestion(d);
}

}  // extern "C"
