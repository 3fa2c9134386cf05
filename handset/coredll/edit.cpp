// The "EDIT" class: text with a caret and a selection, a limit in characters, single-line or multi-line
// (wrapped at the control's width, scrolled by lines), password (drawn as '*') and number-only styles. Typed
// characters (WM_CHAR) and composition results (WM_IME_COMPOSITION) go in at the selection; the character
// being composed is drawn at the caret until its result comes. The parent chooses the background brush and
// text colour through WM_CTLCOLOREDIT.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "controls.h"
#include "internal.h"

namespace {

// Characters allowed until EM_LIMITTEXT sets another limit; replaceSelection cuts any inserted
// text down to the room this leaves.
constexpr size_t kDefaultLimit = 30000;
// Pixels between the client edge and the text: subtracted from both sides of the wrap width, and
// used as the left and top offset when painting.
constexpr int kMargin = 2;

// State of one control, one per window in the map below. Positions are UTF-16 code-unit indices
// into text; selEnd is the caret and selStart the other end, equal when nothing is selected.
// firstLine is the index of the topmost painted layout line, and composing is the unfinished
// input-method string, drawn but not part of text.
struct Edit {
  std::u16string text;
  size_t selStart = 0, selEnd = 0;
  size_t limit = kDefaultLimit;
  HFONT font = nullptr;
  int firstLine = 0;
  std::u16string composing;
};

// Guards the map's structure only; callers keep using the reference editOf returns after the lock
// is released.
std::mutex g_lock;
std::map<HWND, Edit>& edits() {
  // Allocated once and never deleted; entries leave only on WM_DESTROY.
  static auto* m = new std::map<HWND, Edit>;
  return *m;
}

// The procedure runs on the window's own thread; the lock only guards the map against other windows' threads.
Edit& editOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(g_lock);
  // operator[] makes a default Edit for a window not yet seen, so any message, even one arriving
  // before WM_CREATE, finds state.
  return edits()[hwnd];
}

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE)); }

void notifyChange(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (parent)
    PostMessageW(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(GetDlgCtrlID(hwnd)), EN_CHANGE),
                 reinterpret_cast<LPARAM>(hwnd));
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Puts `s` in place of the selection, as much of it as the limit leaves room for; the caret after it.
void replaceSelection(HWND hwnd, Edit& e, std::u16string s) {
  size_t a = std::min(e.selStart, e.selEnd), b = std::max(e.selStart, e.selEnd);
  // Example: limit 10, text of 8 units, selection of 2 gives kept 6 and room 4, so "abcdef" goes
  // in as "abcd". If kept already exceeds the limit, room is 0: the selection is still removed and
  // nothing is inserted.
  size_t kept = e.text.size() - (b - a);
  size_t room = e.limit > kept ? e.limit - kept : 0;
  if (s.size() > room) s.resize(room);
  if (!s.empty() && s.back() >= 0xD800 && s.back() <= 0xDBFF) s.pop_back();  // never half a pair
  e.text.replace(a, b - a, s);
  e.selStart = e.selEnd = a + s.size();
  notifyChange(hwnd);
}

std::u16string shown(HWND hwnd, const Edit& e) {
  std::u16string t = e.text;
  // The composing string sits at the caret, clamped to the text's end. Example: "abc", caret 1,
  // composing "x" gives "axbc", or "****" under ES_PASSWORD, where the composing part is masked
  // too.
  t.insert(std::min(e.selEnd, t.size()), e.composing);
  if (styleOf(hwnd) & ES_PASSWORD) t.assign(t.size(), u'*');
  return t;
}

// The lines of the text as shown: at line breaks and, in a multi-line control, where the width ends.
std::vector<std::u16string> layout(HWND hwnd, const Edit& e, int* lineHeight) {
  // Each paragraph yields at least one line, so empty text gives one empty line and the count is
  // never zero. A single-line control neither splits at '\n' nor measures, so all its text is one
  // line. Example, multi-line: "ab\r\ncd" gives paragraphs "ab" and "cd" (the '\r' dropped), two
  // lines when each fits.
  std::vector<std::u16string> lines;
  std::u16string t = shown(hwnd, e);
  RECT r;
  GetClientRect(hwnd, &r);
  int width = std::max(1, static_cast<int>(r.right - r.left) - 2 * kMargin);
  bool multi = (styleOf(hwnd) & ES_MULTILINE) != 0;
  HDC dc = GetDC(hwnd);
  // The control's font is selected while measuring so that widths and tmHeight match what paint
  // draws; with no DC the height falls back to 16 and nothing wraps.
  HGDIOBJ old = dc && e.font ? SelectObject(dc, e.font) : nullptr;
  TEXTMETRICW tm{};
  if (dc) GetTextMetricsW(dc, &tm);
  if (lineHeight) *lineHeight = tm.tmHeight > 0 ? tm.tmHeight : 16;
  size_t start = 0;
  while (true) {
    size_t nl = multi ? t.find(u'\n', start) : std::u16string::npos;
    std::u16string para = t.substr(start, nl == std::u16string::npos ? std::u16string::npos : nl - start);
    if (!para.empty() && para.back() == u'\r') para.pop_back();
    do {
      int fit = static_cast<int>(para.size());
      SIZE size;
      if (multi && dc && !para.empty())
        GetTextExtentExPointW(dc, para.c_str(), static_cast<int>(para.size()), width, &fit, nullptr, &size);
      // When not even one character fits, one is taken anyway, so the inner loop always shortens
      // para and ends.
      if (fit < 1) fit = para.empty() ? 0 : 1;
      lines.push_back(para.substr(0, static_cast<size_t>(fit)));
      para.erase(0, static_cast<size_t>(fit));
    } while (!para.empty());
    if (nl == std::u16string::npos) break;
    start = nl + 1;
  }
  if (old) SelectObject(dc, old);
  if (dc) ReleaseDC(hwnd, dc);
  return lines;
}

void paint(HWND hwnd, Edit& e) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT r;
  GetClientRect(hwnd, &r);
  SetTextColor(dc, RGB(0, 0, 0));
  SetBkMode(dc, TRANSPARENT);
  // The whole client area is filled here, which is why WM_ERASEBKGND can return 1 without erasing.
  FillRect(dc, &r, hs::controlBrush(hwnd, dc, WM_CTLCOLOREDIT));
  if (styleOf(hwnd) & WS_BORDER) {
    // A null brush makes Rectangle draw only the outline over the fill just made.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, oldBrush);
  }
  int lineHeight = 16;
  std::vector<std::u16string> lines = layout(hwnd, e, &lineHeight);
  HGDIOBJ oldFont = e.font ? SelectObject(dc, e.font) : nullptr;
  int y = kMargin;
  // Drawing starts at firstLine and stops once y passes the client bottom; a negative firstLine
  // counts as 0.
  for (size_t i = static_cast<size_t>(std::max(0, e.firstLine)); i < lines.size() && y < r.bottom; ++i) {
    ExtTextOutW(dc, kMargin, y, 0, nullptr, lines[i].c_str(), static_cast<UINT>(lines[i].size()), nullptr);
    y += lineHeight;
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

void typeChar(HWND hwnd, Edit& e, char16_t ch) {
  // Backspace: with no selection it first selects the unit before the caret, or both units of a
  // surrogate pair when that unit is a low surrogate; with a selection only the selection is
  // deleted. At position 0 nothing is removed, yet EN_CHANGE is still posted.
  if (ch == 8) {
    if (e.selStart == e.selEnd && e.selEnd > 0) {
      size_t back = e.selEnd >= 2 && e.text[e.selEnd - 1] >= 0xDC00 && e.text[e.selEnd - 1] <= 0xDFFF ? 2 : 1;
      e.selStart = e.selEnd - back;
    }
    replaceSelection(hwnd, e, u"");
    return;
  }
  if (ch < 0x20) return;  // a line break comes with the Enter key's press, not its character
  // Only ASCII digits pass ES_NUMBER; text given through EM_REPLACESEL or WM_SETTEXT is not
  // filtered.
  if ((styleOf(hwnd) & ES_NUMBER) && (ch < u'0' || ch > u'9')) return;
  replaceSelection(hwnd, e, std::u16string(1, ch));
}

void composition(HWND hwnd, Edit& e, LPARAM what) {
  HIMC context = ImmGetContext(hwnd);
  char16_t buffer[64];
  if (what & GCS_RESULTSTR) {
    // ImmGetCompositionStringW takes and returns sizes in bytes, so the 64-unit buffer is passed
    // as 128 bytes and the count halved into code units.
    LONG n = ImmGetCompositionStringW(context, GCS_RESULTSTR, buffer, sizeof buffer);
    // The preview is cleared before the result is inserted, so the finished text is not drawn
    // twice.
    e.composing.clear();
    if (n > 0) replaceSelection(hwnd, e, std::u16string(buffer, static_cast<size_t>(n) / 2));
  }
  if (what & GCS_COMPSTR) {
    LONG n = ImmGetCompositionStringW(context, GCS_COMPSTR, buffer, sizeof buffer);
    e.composing.assign(buffer, n > 0 ? static_cast<size_t>(n) / 2 : 0);
  }
  ImmReleaseContext(hwnd, context);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Example: (0, -1) selects all; (5, 2) becomes 2..5; (-1, any) collapses the selection at the
// caret; positions past the end are clamped to it.
void select(Edit& e, intptr_t start, intptr_t end) {
  size_t n = e.text.size();
  if (start < 0) {  // no selection: the caret stays at the selection's end
    e.selStart = e.selEnd;
    return;
  }
  size_t a = static_cast<size_t>(start), b = end < 0 ? n : static_cast<size_t>(end);
  e.selStart = std::min(a, n);
  e.selEnd = std::min(b, n);
  if (e.selStart > e.selEnd) std::swap(e.selStart, e.selEnd);
}

}  // namespace

namespace hs {

LRESULT editWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Handled before editOf, so no fresh entry is created for the closing window.
  if (msg == WM_DESTROY) {
    std::lock_guard<std::mutex> g(g_lock);
    edits().erase(hwnd);
    return 0;
  }
  Edit& e = editOf(hwnd);
  switch (msg) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      e.text = cs && cs->lpszName ? cs->lpszName : u"";
      return 0;
    }
    case WM_PAINT:
      paint(hwnd, e);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SETTEXT:
      e.text = lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"";
      // New text resets caret, composition and scroll.
      e.selStart = e.selEnd = 0;
      e.composing.clear();
      e.firstLine = 0;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case WM_GETTEXT: {
      auto* out = reinterpret_cast<LPWSTR>(lParam);
      if (!out || wParam == 0) return 0;
      // At most wParam-1 units plus a terminator: wParam 4 with "hello" writes "hel" and returns
      // 3.
      size_t n = std::min(e.text.size(), static_cast<size_t>(wParam) - 1);
      std::copy(e.text.begin(), e.text.begin() + static_cast<std::ptrdiff_t>(n), out);
      out[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(e.text.size());
    case WM_SETFONT:
      e.font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(e.font);
    case WM_CHAR:
      typeChar(hwnd, e, static_cast<char16_t>(wParam));
      return 0;
    case WM_KEYDOWN:
      // Enter inserts "\r\n" only in a multi-line control; the arrows move the caret one code unit
      // and collapse the selection.
      if (wParam == VK_RETURN && (styleOf(hwnd) & ES_MULTILINE)) replaceSelection(hwnd, e, u"\r\n");
      if (wParam == VK_LEFT && e.selEnd > 0) e.selStart = e.selEnd = e.selEnd - 1;
      if (wParam == VK_RIGHT && e.selEnd < e.text.size()) e.selStart = e.selEnd = e.selEnd + 1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      return 0;
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
      e.composing.clear();
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_IME_COMPOSITION:
      composition(hwnd, e, lParam);
      return 0;
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = static_cast<DWORD>(e.selStart);
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = static_cast<DWORD>(e.selEnd);
      // The packed result clamps each position to 0xFFFF; the two pointers receive full values.
      return MAKELONG(static_cast<WORD>(std::min<size_t>(e.selStart, 0xFFFF)),
                      static_cast<WORD>(std::min<size_t>(e.selEnd, 0xFFFF)));
    case EM_SETSEL:
      // Cast to int so that -1 arrives as a negative value and select treats it as "none" or "to
      // the end".
      select(e, static_cast<int>(wParam), static_cast<int>(lParam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case EM_REPLACESEL:
      replaceSelection(hwnd, e, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u"");
      return 0;
    case EM_LIMITTEXT:
      // A zero limit stands for 0x7FFFFFFE characters.
      e.limit = wParam ? static_cast<size_t>(wParam) : 0x7FFFFFFE;
      return 0;
    case EM_GETLIMITTEXT:
      return static_cast<LRESULT>(e.limit);
    case EM_GETLINECOUNT:
      return static_cast<LRESULT>(layout(hwnd, e, nullptr).size());
    case EM_GETFIRSTVISIBLELINE:
      return e.firstLine;
    case EM_LINESCROLL: {
      if (!(styleOf(hwnd) & ES_MULTILINE)) return FALSE;
      int count = static_cast<int>(layout(hwnd, e, nullptr).size());
      // Clamped to 0..count-1, and count is at least 1. Example: 3 lines, firstLine 1, lParam 5
      // gives 2; lParam -9 gives 0.
      e.firstLine = std::max(0, std::min(count - 1, e.firstLine + static_cast<int>(lParam)));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace hs
