// The upgrader's popups: the error notice of each code, the upgrade question,
// the network notice and the busy notice, with their lines byte for byte in
// the handset's code page (CP949).
#include <cstdio>

#include "dl_trace.h"
#include "selfrenew.h"

namespace {

constexpr const char* kSource = "..\\..\\source\\AutoUI";

// "확인", "예", "아니오"
constexpr const char* kOk = "\xC8\xAE\xC0\xCE";
constexpr const char* kYes = "\xBF\xB9";
constexpr const char* kNo = "\xBE\xC6\xB4\xCF\xBF\xC0";

// 잠시 후 다시 시도하세요.
constexpr const char* kAgain = "\xC0\xE1\xBD\xC3 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4.";
// 에러코드
constexpr const char* kErrorCode = "\xBF\xA1\xB7\xAF\xC4\xDA\xB5\xE5";
// 데이터 수신 에러
constexpr const char* kReceiveError = "\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xF6\xBD\xC5 \xBF\xA1\xB7\xAF";
// 네트워크 연결이 끊어졌습니다.
constexpr const char* kConnectionLost =
    "\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xBF\xAC\xB0\xE1\xC0\xCC \xB2\xF7\xBE\xEE\xC1\xB3\xBD\xC0\xB4\xCF\xB4\xD9.";
// 자동 업그레이더를 종료합니다.
constexpr const char* kUpgraderEnds =
    "\xC0\xDA\xB5\xBF \xBE\xF7\xB1\xD7\xB7\xB9\xC0\xCC\xB4\xF5\xB8\xA6 \xC1\xBE\xB7\xE1\xC7\xD5\xB4\xCF\xB4\xD9.";
// 고객센터에 문의하세요.
constexpr const char* kCallCentre = "\xB0\xED\xB0\xB4\xBC\xBE\xC5\xCD\xBF\xA1 \xB9\xAE\xC0\xC7\xC7\xCF\xBC\xBC\xBF\xE4.";
// (데이터 통화료 무료/, 단, 해외 로밍중에는 과금)
constexpr const char* kFreeData = "(\xB5\xA5\xC0\xCC\xC5\xCD \xC5\xEB\xC8\xAD\xB7\xE1 \xB9\xAB\xB7\xE1/";
constexpr const char* kRoamingCharged = "\xB4\xDC, \xC7\xD8\xBF\xDC \xB7\xCE\xB9\xD6\xC1\xDF\xBF\xA1\xB4\xC2 \xB0\xFA\xB1\xDD)";

// A line that stands for the code printed as "(%d)".
const char* const kCode = "(%d)";

// The notice of a range of codes: up to four lines.
struct Notice {
  int first, last;
  const char* lines[4];
};

const Notice kNotices[] = {
    // HTTP 응답 오류
    {400, 417, {"HTTP \xC0\xC0\xB4\xE4 \xBF\xC0\xB7\xF9", kErrorCode, kCode, kAgain}},
    {500, 505, {"HTTP \xC0\xC0\xB4\xE4 \xBF\xC0\xB7\xF9", kErrorCode, kCode, kAgain}},
    // 네트워크 통신 에러
    {1001, 1010, {"\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC5\xEB\xBD\xC5 \xBF\xA1\xB7\xAF", kErrorCode, kCode, kAgain}},
    {1013, 1013, {"\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC5\xEB\xBD\xC5 \xBF\xA1\xB7\xAF", kErrorCode, kCode, kAgain}},
    // 데이터 송신 에러
    {1011, 1011, {"\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xDB\xBD\xC5 \xBF\xA1\xB7\xAF", kAgain}},
    {1012, 1012, {kReceiveError, kAgain}},
    // DD 분석 오류
    {1014, 1014, {"DD \xBA\xD0\xBC\xAE \xBF\xC0\xB7\xF9", kAgain}},
    // 메모리가 부족합니다. / 실행중인 프로그램을 / 종료하신후 다시 시도하세요.
    {1015, 1015, {"\xB8\xDE\xB8\xF0\xB8\xAE\xB0\xA1 \xBA\xCE\xC1\xB7\xC7\xD5\xB4\xCF\xB4\xD9.",
                  "\xBD\xC7\xC7\xE0\xC1\xDF\xC0\xCE \xC7\xC1\xB7\xCE\xB1\xD7\xB7\xA5\xC0\xBB",
                  "\xC1\xBE\xB7\xE1\xC7\xCF\xBD\xC5\xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4."}},
    // 설치 실패
    {1016, 1016, {"\xBC\xB3\xC4\xA1 \xBD\xC7\xC6\xD0", kAgain}},
    // 과금처리 실패
    {1017, 1017, {"\xB0\xFA\xB1\xDD\xC3\xB3\xB8\xAE \xBD\xC7\xC6\xD0", kAgain}},
    // 저장 공간이 부족합니다. / 삭제 후 다시 시도하세요.
    {1018, 1018, {"\xC0\xFA\xC0\xE5 \xB0\xF8\xB0\xA3\xC0\xCC \xBA\xCE\xC1\xB7\xC7\xD5\xB4\xCF\xB4\xD9.",
                  "\xBB\xE8\xC1\xA6 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4."}},
    // 1019 of a started check: 서비스 초기화에 실패하였습니다. / 다음 이용 시에 / 초기화를 시도합니다.
    {1019, 1019, {"\xBC\xAD\xBA\xF1\xBD\xBA \xC3\xCA\xB1\xE2\xC8\xAD\xBF\xA1 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.",
                  "\xB4\xD9\xC0\xBD \xC0\xCC\xBF\xEB \xBD\xC3\xBF\xA1", "\xC3\xCA\xB1\xE2\xC8\xAD\xB8\xA6 \xBD\xC3\xB5\xB5\xC7\xD5\xB4\xCF\xB4\xD9."}},
    // 지원하지 않는 프로토콜 입니다.
    {1020, 1020, {"\xC1\xF6\xBF\xF8\xC7\xCF\xC1\xF6 \xBE\xCA\xB4\xC2 \xC7\xC1\xB7\xCE\xC5\xE4\xC4\xDD \xC0\xD4\xB4\xCF\xB4\xD9.",
                  kUpgraderEnds, kCallCentre}},
    // 데이터 수신 초과 에러
    {1021, 1021, {"\xB5\xA5\xC0\xCC\xC5\xCD \xBC\xF6\xBD\xC5 \xC3\xCA\xB0\xFA \xBF\xA1\xB7\xAF", kAgain}},
    {1022, 1022, {kConnectionLost, kAgain}},
    // 무선랜 연결이 불안정합니다.
    {1023, 1023, {"\xB9\xAB\xBC\xB1\xB7\xA3 \xBF\xAC\xB0\xE1\xC0\xCC \xBA\xD2\xBE\xC8\xC1\xA4\xC7\xD5\xB4\xCF\xB4\xD9.", kAgain}},
    {1024, 1024, {kReceiveError, kAgain, kCode}},
    // 업데이트 정보가 / 존재하지 않습니다.
    {1025, 1025, {"\xBE\xF7\xB5\xA5\xC0\xCC\xC6\xAE \xC1\xA4\xBA\xB8\xB0\xA1", "\xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.",
                  kCallCentre}},
    // 서버와 접속이 / 원활하지 않습니다.
    {2000, 2000, {"\xBC\xAD\xB9\xF6\xBF\xCD \xC1\xA2\xBC\xD3\xC0\xCC", "\xBF\xF8\xC8\xB0\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.", kAgain}},
};
// 1019 before a check started: 서버로부터 응답이 없습니다. / 자동 업그레이더를 종료합니다.
const char* const kNoAnswer[] = {"\xBC\xAD\xB9\xF6\xB7\xCE\xBA\xCE\xC5\xCD \xC0\xC0\xB4\xE4\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.",
                                 kUpgraderEnds};
// 버전 체크를 실패하였습니다.
const char* const kOther[] = {"\xB9\xF6\xC0\xFC \xC3\xBC\xC5\xA9\xB8\xA6 \xBD\xC7\xC6\xD0\xC7\xCF\xBF\xB4\xBD\xC0\xB4\xCF\xB4\xD9.",
                              kErrorCode, kCode, kAgain};

bool silent(int code) {
  return code == 100 || code == 101 || (code >= 201 && code <= 205) || (code >= 300 && code <= 305) || code == 307;
}

template <size_t N>
int copyLines(const char* const (&from)[N], const char* lines[4], int code, char number[16]) {
  int count = 0;
  for (size_t i = 0; i < N && i < 4 && from[i]; ++i) {
    if (from[i] == kCode) {
      std::snprintf(number, 16, "(%d)", code);
      lines[count++] = number;
    } else {
      lines[count++] = from[i];
    }
  }
  return count;
}

// A popup over the window at the popup row, drawn; the open popup's handle or -1.
HPOPUP show(UpgradeInstance* d, int buttons, const char* const* labels, PopupResultCB callback, int type,
            int lineCount, const char* const* lines) {
  HPOPUP popup = UICreatePopup(d->pPopupRes, d->hWin, d->szFontName, buttons, labels, callback);
  if (popup <= 0) return -1;
  if (UIDrawPopup(popup, 0, UPG_POPUP_ROW, type, 1, lineCount, lines) < 0) {
    UIDestroyPopup(popup, 0);
    return -1;
  }
  return popup;
}

}  // namespace

extern "C" {

int UpgradeNoticeLines(int code, int startType, const char* lines[4], char number[16]) {
  if (silent(code)) return 0;
  if (code == 1019 && startType != 1) return copyLines(kNoAnswer, lines, code, number);
  for (const Notice& n : kNotices)
    if (code >= n.first && code <= n.last) return copyLines(n.lines, lines, code, number);
  return copyLines(kOther, lines, code, number);
}

HPOPUP OpenErrPopup(TWIN_Handle window, const char* fontName, int code) {
  UpgradeInstance* d = g_ptInstance;
  const char* lines[4] = {};
  char number[16] = {};
  int count = UpgradeNoticeLines(code, d ? d->nStartType : 0, lines, number);
  if (count == 0) return 1;
  HPOPUP popup = d ? UICreatePopup(d->pPopupRes, window, fontName, 1, &kOk, ErrorPopupExitCB) : -1;
  if (popup <= 0) {
    DL_ErrTrace(kSource, __LINE__, "OpenErrPopup():UICreatePopup()_[hPopup == NULL] \n");
    return -1;
  }
  if (UIDrawPopup(popup, 0, UPG_POPUP_ROW, DLUI_BTN_ONE, 1, count, lines) < 0) {
    DL_ErrTrace(kSource, __LINE__, "OpenErrPopup():UIDrawPopup() \n");
    UIDestroyPopup(popup, 0);
    return -1;
  }
  return popup;
}

HPOPUP OpenQuestionPopup(UpgradeInstance* d, int operatorNetwork) {
  const char* lines[4] = {
      // 새로운 버전의 Kivo store가 있습니다. / 지금 설치하세요.
      "\xBB\xF5\xB7\xCE\xBF\xEE \xB9\xF6\xC0\xFC\xC0\xC7 Kivo store\xB0\xA1 \xC0\xD6\xBD\xC0\xB4\xCF\xB4\xD9.",
      "\xC1\xF6\xB1\xDD \xBC\xB3\xC4\xA1\xC7\xCF\xBC\xBC\xBF\xE4.",
      // Wi-Fi접속이 아닌 경우 / 통화료가 발생합니다.
      operatorNetwork ? kFreeData : "Wi-Fi\xC1\xA2\xBC\xD3\xC0\xCC \xBE\xC6\xB4\xD1 \xB0\xE6\xBF\xEC",
      operatorNetwork ? kRoamingCharged : "\xC5\xEB\xC8\xAD\xB7\xE1\xB0\xA1 \xB9\xDF\xBB\xFD\xC7\xD5\xB4\xCF\xB4\xD9."};
  const char* labels[2] = {kYes, kNo};
  return show(d, 2, labels, ResultPopupGoExitCB, DLUI_BTN_TWO, 4, lines);
}

HPOPUP OpenNetworkPopup(UpgradeInstance* d) {
  // 자동 업그레이드 시도 중
  const char* lines[3] = {"\xC0\xDA\xB5\xBF \xBE\xF7\xB1\xD7\xB7\xB9\xC0\xCC\xB5\xE5 \xBD\xC3\xB5\xB5 \xC1\xDF",
                          kConnectionLost, kAgain};
  return show(d, 1, &kOk, ErrorPopupExitCB, DLUI_BTN_ONE, 3, lines);
}

HPOPUP OpenBusyPopup(UpgradeInstance* d) {
  // Kivo store 업그레이드 준비 중입니다. / 잠시만 기다려 주세요.
  const char* lines[4] = {"Kivo store \xBE\xF7\xB1\xD7\xB7\xB9\xC0\xCC\xB5\xE5 \xC1\xD8\xBA\xF1 \xC1\xDF\xC0\xD4\xB4\xCF\xB4\xD9.",
                          "\xC0\xE1\xBD\xC3\xB8\xB8 \xB1\xE2\xB4\xD9\xB7\xC1 \xC1\xD6\xBC\xBC\xBF\xE4.", kFreeData,
                          kRoamingCharged};
  return show(d, 0, nullptr, nullptr, DLUI_BTN_NONE, 4, lines);
}

}  // extern "C"
