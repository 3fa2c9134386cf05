// The "BUTTON" class: a push button that draws its text in a frame and tells its parent when it is clicked
// (WM_COMMAND with BN_CLICKED), by a tap released on it, BM_CLICK, or the select and enter keys.
#include <map>
#include <mutex>

#include "controls.h"
#include "internal.h"
#include "region.h"

namespace {

// Guards the font map, which WM_SETFONT and WM_DESTROY write and paint reads.
std::mutex g_lock;
std::map<HWND, HFONT>& fonts() {
  // Allocated and never deleted, so the map stays usable during static destruction.
  static auto* m = new std::map<HWND, HFONT>;
  return *m;
}

// Sends WM_COMMAND to the parent with the control id in the low word and BN_CLICKED in the high
// word; with no parent nothing is sent.
void click(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  int id = GetDlgCtrlID(hwnd);
  if (parent)
    SendMessageW(parent, WM_COMMAND, MAKELONG(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(hwnd));
}

// Fills the client area white, draws a frame with a null brush so Rectangle leaves the inside
// alone, then draws the text centred on one line in black with the font from the map.
void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  SelectObject(dc, oldBrush);
  HFONT font = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    auto it = fonts().find(hwnd);
    if (it != fonts().end()) font = it->second;
  }
  // The font is selected only after the lock is released; oldFont stays null when there is none,
  // so nothing is restored.
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  char16_t text[hs::kTitleChars];
  // The title is cut to kTitleChars units.
  int n = GetWindowTextW(hwnd, text, hs::kTitleChars);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  DrawTextW(dc, text, n, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(hwnd, &ps);
}

}  // namespace

namespace hs {

LRESULT buttonWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_LBUTTONUP:
    case BM_CLICK:
      click(hwnd);
      return 0;
    case WM_KEYDOWN:
      // Other keys are swallowed without a click.
      if (wParam == VK_RETURN || wParam == VK_SELECT) click(hwnd);
      return 0;
    case WM_SETFONT: {
      std::lock_guard<std::mutex> g(g_lock);
      // The handle is only recorded: the button does not delete the font.
      fonts()[hwnd] = reinterpret_cast<HFONT>(wParam);
      return 0;
    }
    case WM_GETFONT: {
      std::lock_guard<std::mutex> g(g_lock);
      auto it = fonts().find(hwnd);
      return it == fonts().end() ? 0 : reinterpret_cast<LRESULT>(it->second);
    }
    case WM_DESTROY: {
      std::lock_guard<std::mutex> g(g_lock);
      // Dropped so a later window with the same handle does not inherit this font.
      fonts().erase(hwnd);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace hs
