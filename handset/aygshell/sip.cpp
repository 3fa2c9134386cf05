// The soft input panel: its window ("SipWndClass", a plain panel above the menu bar) shown and hidden with
// SipShowIM, the installed input methods and the current one, and SHSipInfo's place and input-method data.
// Windows that follow the panel hear WM_SETTINGCHANGE (SPI_SETSIPINFO) when it comes or goes.
#include <cstring>
#include <mutex>
#include <vector>

#include "aygshell.h"
#include "internal.h"
#include "panels.h"
#include "region.h"
#include "screen.h"

namespace {

struct InputMethod {
  const char16_t* name;
  GUID clsid;
};

const InputMethod kKeyboard = {u"키보드", {0x42429667, 0xAE04, 0x11D0, {0xA4, 0xF8, 0x00, 0xAA, 0x00, 0xA7, 0x49, 0xB9}}};
const InputMethod kMoakey = {u"모아키", {0x4DDFD05A, 0xAE44, 0x41AA, {0x95, 0xE9, 0x78, 0xB9, 0x84, 0x7B, 0x60, 0x37}}};

bool haveMoakey() { return hs::profile("sip.moakey") == "1"; }

// The current input method's data: its mode.
std::mutex g_lock;
DWORD g_imMode = 0;

LRESULT sipProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    hs::fillColour(dc, r, RGB(0x30, 0x34, 0x3C));
    // A keypad of 3 x 4 keys.
    int kw = (r.right - r.left) / 3, kh = (r.bottom - r.top) / 4;
    for (int row = 0; row < 4; ++row)
      for (int col = 0; col < 3; ++col)
        hs::fillColour(dc, RECT{col * kw + 2, row * kh + 2, (col + 1) * kw - 2, (row + 1) * kh - 2},
                       RGB(0x58, 0x5E, 0x6A));
  }
  EndPaint(hwnd, &ps);
  return 0;
}

// The top-level windows hear that the panel came or went: this process's own are sent the news (a program's loop
// may pass on only the messages it knows, and a hidden dialog being made must hear it too); the foreground window
// of another program has it posted.
void tellWindows() {
  std::vector<HWND> own;
  if (hs::RegionHeader* r = hs::region()) {
    hs::RegionLock lock;
    hs::ProcIdentity me = hs::self();
    for (auto& w : r->windows)
      if (w.used && !w.parent && w.owner.pid == me.pid && w.owner.start == me.start)
        own.push_back(reinterpret_cast<HWND>(&w));
  }
  for (HWND w : own)
    if (IsWindow(w)) SendMessageW(w, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
  HWND foreground = GetForegroundWindow();
  DWORD pid = 0;
  if (foreground && GetWindowThreadProcessId(foreground, &pid) && pid != GetCurrentProcessId())
    PostMessageW(foreground, WM_SETTINGCHANGE, SPI_SETSIPINFO, 0);
}

}  // namespace

namespace hs {

int menuBarHeight() {
  Screen* s = screen();
  int width = s ? s->header->width : 480;
  return width <= 240 ? 26 : 52;
}

RECT sipRect() {
  Screen* s = screen();
  int width = s ? s->header->width : 480, height = s ? s->header->height : 800;
  int panel = width <= 240 ? 80 : 160;
  int bottom = height - menuBarHeight();
  return RECT{0, bottom - panel, width, bottom};
}

void fillColour(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  FillRect(dc, &r, brush);
  DeleteObject(brush);
}

HWND shellWindow(const char16_t* className, WNDPROC proc, const RECT& place) {
  static std::mutex lock;
  std::lock_guard<std::mutex> g(lock);
  HWND found = FindWindowW(className, nullptr);
  DWORD pid = 0;
  if (found && GetWindowThreadProcessId(found, &pid) && pid == GetCurrentProcessId()) return found;
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  // The shell's windows stay above the programs' windows.
  return CreateWindowExW(WS_EX_TOPMOST, className, u"", WS_POPUP, place.left, place.top, place.right - place.left,
                         place.bottom - place.top, nullptr, nullptr, nullptr, nullptr);
}

}  // namespace hs

extern "C" {

BOOL SipShowIM(DWORD flags) {
  bool on = (flags & SIPF_ON) != 0;
  bool was = hs::sipShown();
  hs::setSip(on);
  HWND panel = on ? hs::shellWindow(u"SipWndClass", sipProc, hs::sipRect()) : FindWindowW(u"SipWndClass", nullptr);
  if (panel) ShowWindow(panel, on ? SW_SHOWNA : SW_HIDE);
  if (was != on) tellWindows();
  return TRUE;
}

int SipEnumIM(IMENUMPROC proc) {
  if (!proc) return 0;
  int answer = 0;
  for (const InputMethod* im : {&kKeyboard, &kMoakey}) {
    if (im == &kMoakey && !haveMoakey()) continue;
    IMENUMINFO info{};
    hs::u16copy(info.szName, MAX_PATH, im->name);
    info.clsid = im->clsid;
    answer = proc(&info);
    if (!answer) break;
  }
  return answer;
}

BOOL SipGetCurrentIM(GUID* clsid) {
  if (!clsid) return FALSE;
  *clsid = haveMoakey() ? kMoakey.clsid : kKeyboard.clsid;
  return TRUE;
}

BOOL SHSipInfo(UINT action, UINT, void* info, UINT) {
  auto* sip = static_cast<SIPINFO*>(info);
  if (!sip || sip->cbSize != sizeof(SIPINFO) || (action != SPI_GETSIPINFO && action != SPI_SETSIPINFO)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> g(g_lock);
  if (action == SPI_SETSIPINFO) {
    if (sip->pvImData && sip->dwImDataSize >= sizeof(DWORD)) std::memcpy(&g_imMode, sip->pvImData, sizeof(DWORD));
    return TRUE;
  }
  RECT panel = hs::sipRect();
  sip->fdwFlags = (hs::sipShown() ? SIPF_ON : 0) | SIPF_DOCKED;
  sip->rcSipRect = panel;
  sip->rcVisibleDesktop = RECT{0, hs::workArea().top, panel.right, hs::sipShown() ? panel.top : panel.bottom};
  if (sip->pvImData && sip->dwImDataSize >= sizeof(DWORD)) std::memcpy(sip->pvImData, &g_imMode, sizeof(DWORD));
  return TRUE;
}

}  // extern "C"
