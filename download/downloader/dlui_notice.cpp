// The stock notices: the lines of each number, byte for byte in CP949.
#include "dlui_notice.h"

#include <cstdio>

#include "dl_trace.h"

// As a global, this starts zeroed, so hPopup is 0 until a notice is shown.
DLUIContext g_dlui;

namespace {

constexpr const char* kSource = "..\\..\\source\\DLUI";
constexpr int kRow = 150;

// A notice's lines; a null line is the error code, "(%d)".
struct Notice {
  // A notice is found by this number within its own table; the same number can mean different
  // lines in different tables, as 0 does in kNoBtn and kOneBtn.
  int number;
  int count;
  const char* lines[3];
};

const Notice kNoBtn[] = {
    // 다운로드 받을 컨텐츠가 / 존재하지 않습니다. / 잠시 후 다시 시도하세요.
    {0, 3, {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xB9\xDE\xC0\xBB \xC4\xC1\xC5\xD9\xC3\xF7\xB0\xA1", "\xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9.", "\xC0\xE1\xBD\xC3 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4."}},
    // 잘못된 요청입니다. / 잠시 후 다시 시도하세요.
    {1, 2, {"\xC0\xDF\xB8\xF8\xB5\xC8 \xBF\xE4\xC3\xBB\xC0\xD4\xB4\xCF\xB4\xD9.", "\xC0\xE1\xBD\xC3 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4."}},
    // 서비스 초기화 중입니다. / 잠시만 기다려 주세요. / (통화료 무료)
    {2, 3, {"\xBC\xAD\xBA\xF1\xBD\xBA \xC3\xCA\xB1\xE2\xC8\xAD \xC1\xDF\xC0\xD4\xB4\xCF\xB4\xD9.", "\xC0\xE1\xBD\xC3\xB8\xB8 \xB1\xE2\xB4\xD9\xB7\xC1 \xC1\xD6\xBC\xBC\xBF\xE4.", "(\xC5\xEB\xC8\xAD\xB7\xE1 \xB9\xAB\xB7\xE1)"}},
};
const Notice kOneBtn[] = {
    // 다운로드 받을 컨텐츠가 / 존재하지 않습니다.
    {0, 2, {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5 \xB9\xDE\xC0\xBB \xC4\xC1\xC5\xD9\xC3\xF7\xB0\xA1", "\xC1\xB8\xC0\xE7\xC7\xCF\xC1\xF6 \xBE\xCA\xBD\xC0\xB4\xCF\xB4\xD9."}},
    // Kivo store 설치 인증이 완료되었습니다.
    {3, 1, {"Kivo store \xBC\xB3\xC4\xA1 \xC0\xCE\xC1\xF5\xC0\xCC \xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9."}},
    // 네트워크 연결이 끊어졌습니다. / 잠시 후 다시 시도하세요.
    {4, 2, {"\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xBF\xAC\xB0\xE1\xC0\xCC \xB2\xF7\xBE\xEE\xC1\xB3\xBD\xC0\xB4\xCF\xB4\xD9.", "\xC0\xE1\xBD\xC3 \xC8\xC4 \xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBC\xBC\xBF\xE4."}},
    // 이미 설치되어 있는 / 컨텐츠 입니다.
    {5, 2, {"\xC0\xCC\xB9\xCC \xBC\xB3\xC4\xA1\xB5\xC7\xBE\xEE \xC0\xD6\xB4\xC2", "\xC4\xC1\xC5\xD9\xC3\xF7 \xC0\xD4\xB4\xCF\xB4\xD9."}},
    // 다운로드가 / 완료되었습니다.
    {7, 2, {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5\xB0\xA1", "\xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9."}},
    // 다운로드가 / 완료되었습니다. / 잠시 후 실행됩니다.
    {8, 3, {"\xB4\xD9\xBF\xEE\xB7\xCE\xB5\xE5\xB0\xA1", "\xBF\xCF\xB7\xE1\xB5\xC7\xBE\xFA\xBD\xC0\xB4\xCF\xB4\xD9.", "\xC0\xE1\xBD\xC3 \xC8\xC4 \xBD\xC7\xC7\xE0\xB5\xCB\xB4\xCF\xB4\xD9."}},
};
const Notice kTwoBtn[] = {
    // 서버로부터 응답이 없습니다. / (code) / 다시 시도하시겠습니까?
    {10, 3, {"\xBC\xAD\xB9\xF6\xB7\xCE\xBA\xCE\xC5\xCD \xC0\xC0\xB4\xE4\xC0\xCC \xBE\xF8\xBD\xC0\xB4\xCF\xB4\xD9.", nullptr, "\xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?"}},
    // 네트워크 통신 에러 / (code) / 다시 시도하시겠습니까?
    {11, 3, {"\xB3\xD7\xC6\xAE\xBF\xF6\xC5\xA9 \xC5\xEB\xBD\xC5 \xBF\xA1\xB7\xAF", nullptr, "\xB4\xD9\xBD\xC3 \xBD\xC3\xB5\xB5\xC7\xCF\xBD\xC3\xB0\xDA\xBD\xC0\xB4\xCF\xB1\xEE?"}},
};
// "확인", "취소"
constexpr const char* kOk = "\xC8\xAE\xC0\xCE";
constexpr const char* kCancel = "\xC3\xEB\xBC\xD2";

// A linear search that returns the first entry with the number, or null when no entry has it.
template <size_t N>
const Notice* find(const Notice (&table)[N], int number) {
  for (const Notice& n : table)
    if (n.number == number) return &n;
  return nullptr;
}

// The focus argument for UIDrawPopup is 0 on a touch screen and 1 otherwise.
int focusOfOne() { return porting_IsTouchScreen() == 1 ? 0 : 1; }

}  // namespace

extern "C" {

int DLUI_PopupNoBtn(int number) {
  const Notice* notice = find(kNoBtn, number);
  if (!notice) {
    DL_ErrTrace(kSource, __LINE__, "DLUI_PopupNoBtn()_[nNum:%d] \n", number);
    return -1;
  }
  // This popup has no labels and no callback. A handle below 1 counts as failure and is reset to
  // 0; when drawing fails, the handle is kept.
  g_dlui.hPopup = UICreatePopup(g_dlui.pPopupRes, g_dlui.hWin, g_dlui.szFontName, 0, nullptr, nullptr);
  if (g_dlui.hPopup < 1) {
    DL_ErrTrace(kSource, __LINE__, "DLUI_PopupNoBtn():UICreatePopup()_[hPopup == NULL] \n");
    g_dlui.hPopup = 0;
    // Passed as the timer delay in UISendEventCombo, so the result callback runs from NotiComboCB
    // on a later tick and not from inside the touch handler.
    return -1;
  }
  if (UIDrawPopup(g_dlui.hPopup, 0, kRow, DLUI_BTN_NONE, 0, notice->count, notice->lines) < 0) {
    DL_ErrTrace(kSource, __LINE__, "DLUI_PopupNoBtn():UIDrawPopup() \n");
    return -1;
  }
  return 1;
}

int DLUI_PopupOneBtn(int number, const char* label) {
  const Notice* notice = find(kOneBtn, number);
  if (!notice) {
    DL_ErrTrace(kSource, __LINE__, "DLUI_PopupOneBtn()_[nNum:%d] \n", number);
    return -1;
  }
  // The popup on screen is destroyed with flag 1 before the new one replaces it in g_dlui.
  UIDestroyPopup(g_dlui.hPopup, 1);
  // A missing label falls back to kOk, and the button answers through onOneButton.
  const char* labels[] = {label ? label : kOk};
  g_dlui.hPopup = UICreatePopup(g_dlui.pPopupRes, g_dlui.hWin, g_dlui.szFontName, 1, labels, g_dlui.onOneButton);
  if (g_dlui.hPopup < 1) {
    DL_ErrTrace(kSource, __LINE__, "DLUI_PopupOneBtn():UICreatePopup()_[hPopup == NULL] \n");
    g_dlui.hPopup = 0;
    return -1;
  }
  return UIDrawPopup(g_dlui.hPopup, 0, kRow, DLUI_BTN_ONE, focusOfOne(), notice->count, notice->lines);
}

int DLUI_PopupTwoBtn(int number, const char* first, const char* second, PopupResultCB answer, int code) {
  const Notice* notice = find(kTwoBtn, number);
  if (!notice) {
    DL_ErrTrace(kSource, __LINE__, "DLUI_PopupTwoBtn()_[nNum:%d] \n", number);
    return -1;
  }
  // Missing labels fall back to kOk and kCancel. answer is called with the user's choice.
  const char* labels[] = {first ? first : kOk, second ? second : kCancel};
  g_dlui.hPopup = UICreatePopup(g_dlui.pPopupRes, g_dlui.hWin, g_dlui.szFontName, 2, labels, answer);
  if (g_dlui.hPopup < 1) {
    DL_ErrTrace(kSource, __LINE__, "DLUI_PopupTwoBtn():UICreatePopup()_[hPopup == NULL] \n");
    g_dlui.hPopup = 0;
    return -1;
  }
  // Sixteen bytes hold "(%d)" for any int; "(-2147483648)" takes 13 characters and the terminator.
  char codeText[16];
  std::snprintf(codeText, sizeof codeText, "(%d)", code);
  const char* lines[3];
  // Null lines become the code text: notice 10 with code 404 shows "(404)" as its second line.
  // Only count entries of lines are filled and passed.
  for (int i = 0; i < notice->count; ++i) lines[i] = notice->lines[i] ? notice->lines[i] : codeText;
  return UIDrawPopup(g_dlui.hPopup, 0, kRow, DLUI_BTN_TWO, focusOfOne(), notice->count, lines);
}

}  // extern "C"
