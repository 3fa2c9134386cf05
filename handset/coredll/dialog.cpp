// Dialogs from templates: the dialog window of class "Dialog", sized in dialog units of its font, the controls
// its items name, WM_INITDIALOG, and the dialog procedure called for every message with the default handling
// for what it leaves. The process's control classes are registered here on first need.
#include <map>
#include <mutex>

#include "controls.h"
#include "dialog_template.h"
#include "internal.h"
#include "region.h"
#include "resources.h"

namespace {

// proc is the dialog procedure; font is the font made from the template, owned by the dialog and
// deleted on its WM_DESTROY.
struct Dialog {
  DLGPROC proc = nullptr;
  HFONT font = nullptr;
};

std::mutex g_lock;
std::map<HWND, Dialog>& dialogs() {
  static auto* m = new std::map<HWND, Dialog>;
  return *m;
}

// Null for a window not yet recorded, as during its own CreateWindowExW.
DLGPROC procOf(HWND hwnd) {
  std::lock_guard<std::mutex> g(g_lock);
  auto it = dialogs().find(hwnd);
  return it == dialogs().end() ? nullptr : it->second.proc;
}

// The dialog being made: its procedure must see the messages of its own creation.
thread_local DLGPROC t_creating = nullptr;

// Dialog units of a font: a quarter of its average character width across, an eighth of its height down.
struct Units {
  int x = 8, y = 16;  // pixels per 4 and per 8 units
  // With x = 8, 10 units across become 10 * 8 / 4 = 20 pixels.
  int px(int u) const { return u * x / 4; }
  int py(int u) const { return u * y / 8; }
};

// Width comes from 52 letters: (cx / 26 + 1) / 2 is cx / 52 rounded, e.g. cx = 364 gives (14 + 1)
// / 2 = 7. Height is tmHeight. Without a screen DC or a measurement, the defaults of 8 and 16
// stay.
Units unitsOf(HFONT font) {
  Units u;
  HDC dc = GetDC(nullptr);
  if (!dc) return u;
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  TEXTMETRICW tm{};
  SIZE size{};
  static const char16_t kSample[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  if (GetTextMetricsW(dc, &tm) && GetTextExtentPoint32W(dc, kSample, 52, &size) && size.cx > 0) {
    u.x = (size.cx / 26 + 1) / 2;
    u.y = tm.tmHeight > 0 ? tm.tmHeight : u.y;
  }
  if (old) SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return u;
}

// Only a template with DS_SETFONT and a nonzero size gets a font; a negative height asks for that
// character height, e.g. 9 points gives -1728 / 72 = -24.
HFONT fontOf(const hs::DialogTemplate& t) {
  if (!(t.style & DS_SETFONT) || t.pointSize == 0) return nullptr;
  LOGFONTW lf{};
  lf.lfHeight = -static_cast<LONG>(t.pointSize) * 192 / 72;
  lf.lfWeight = FW_NORMAL;
  hs::u16copy(lf.lfFaceName, LF_FACESIZE, t.face.c_str());
  return CreateFontIndirectW(&lf);
}

}  // namespace

namespace hs {

// call_once makes concurrent first callers register the classes exactly once.
void registerControlClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct {
      const char16_t* name;
      WNDPROC proc;
    } classes[] = {{u"Dialog", dialogWindowProc}, {u"BUTTON", buttonWindowProc}, {u"EDIT", editWindowProc}};
    for (const auto& c : classes) {
      WNDCLASSW wc{};
      wc.lpfnWndProc = c.proc;
      wc.lpszClassName = c.name;
      RegisterClassW(&wc);
    }
  });
}

// Asks the parent with the DC in wParam and the control in lParam; no parent or a zero answer
// gives the white stock brush.
HBRUSH controlBrush(HWND control, HDC dc, UINT colorMessage) {
  HWND parent = GetParent(control);
  LRESULT brush = parent ? SendMessageW(parent, colorMessage, reinterpret_cast<WPARAM>(dc),
                                        reinterpret_cast<LPARAM>(control))
                         : 0;
  return brush ? reinterpret_cast<HBRUSH>(brush) : static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
}

// The recorded procedure is used, or while the dialog is being created the thread's t_creating. A
// nonzero answer counts as handled and returns TRUE, except for WM_CTLCOLOREDIT, where the answer
// is the brush and is passed on; a zero answer falls to the handling below.
LRESULT dialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  DLGPROC proc = procOf(hwnd);
  if (!proc) proc = t_creating;
  if (proc) {
    intptr_t r = proc(hwnd, msg, wParam, lParam);
    if (r) return msg == WM_CTLCOLOREDIT ? r : TRUE;
  }
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) {
        RECT r;
        GetClientRect(hwnd, &r);
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
      }
      // EndPaint is paired with BeginPaint even when no DC was given.
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_DESTROY: {
      // The font is taken out and the entry erased under the lock; the font is deleted after the
      // lock is released.
      HFONT font = nullptr;
      {
        std::lock_guard<std::mutex> g(g_lock);
        auto it = dialogs().find(hwnd);
        if (it != dialogs().end()) font = it->second.font;
        dialogs().erase(hwnd);
      }
      if (font) DeleteObject(font);
      return 0;
    }
    // A zero answer makes controlBrush fall back to white.
    case WM_CTLCOLOREDIT:
      return 0;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace hs

extern "C" {

// Reads the template, creates the hidden dialog with its procedure seeing its own creation
// messages, records it, creates each item as a child with the dialog's font, sends WM_INITDIALOG,
// and shows the dialog only if the template asked for WS_VISIBLE.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATE dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM init) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(dialogTemplate);
  // A loaded resource bounds the reading; a template the program built itself is read as far as it says.
  const HsResource* res = hs::resourceHolding(bytes);
  size_t size = res ? res->size : SIZE_MAX / 2;
  hs::DialogTemplate t;
  if (!hs::readDialogTemplate(bytes, size, t)) {
    hs::setError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  hs::registerControlClasses();
  HFONT font = fontOf(t);
  Units u = unitsOf(font);
  // WS_VISIBLE is held back so the dialog is not shown before its items and WM_INITDIALOG.
  DWORD style = t.style & ~static_cast<DWORD>(WS_VISIBLE);
  // Set before CreateWindowExW so messages sent during creation reach the procedure.
  t_creating = proc;
  HWND dialog = CreateWindowExW(t.exStyle, u"Dialog", t.caption.c_str(), style, u.px(t.x), u.py(t.y), u.px(t.cx),
                                u.py(t.cy), owner && (style & WS_CHILD) ? owner : nullptr, nullptr, instance, nullptr);
  // The font was not yet recorded, so it is deleted here.
  if (!dialog) {
    t_creating = nullptr;
    if (font) DeleteObject(font);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> g(g_lock);
    dialogs()[dialog] = Dialog{proc, font};
  }
  // From here procOf finds the procedure in the map.
  t_creating = nullptr;
  HWND firstTab = nullptr;
  for (const hs::DialogItem& item : t.items) {
    // WS_CHILD is always added; the item id travels as the menu argument.
    HWND c = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                             u.px(item.x), u.py(item.y), u.px(item.cx), u.py(item.cy), dialog,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
    if (!c) {
      // Destroying the dialog sends its WM_DESTROY, which erases its entry and deletes its font.
      DestroyWindow(dialog);
      return nullptr;
    }
    if (font) SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    if (!firstTab && (item.style & WS_TABSTOP)) firstTab = c;
  }
  // The first tab-stop control goes with WM_INITDIALOG; focus is set to it only when the procedure
  // answers nonzero and such a control exists.
  if (proc && proc(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTab), init) && firstTab) SetFocus(firstTab);
  // The procedure may have destroyed the dialog during WM_INITDIALOG.
  if (!IsWindow(dialog)) return nullptr;
  if (t.style & WS_VISIBLE) ShowWindow(dialog, SW_SHOW);
  return dialog;
}

// Collects, under the region lock, every used entry of the shared window table whose parent and id
// match, then answers the first that IsWindow still accepts after the lock is released.
HWND GetDlgItem(HWND dialog, int id) {
  hs::RegionHeader* r = hs::region();
  if (!r || !IsWindow(dialog)) return nullptr;
  std::vector<HWND> children;
  {
    hs::RegionLock lock;
    for (auto& w : r->windows)
      if (w.used && w.parent == hs::addr32(dialog) && w.id == id) children.push_back(reinterpret_cast<HWND>(&w));
  }
  for (HWND c : children)
    if (IsWindow(c)) return c;
  return nullptr;
}

// Reads the GWL_ID value of the window.
int GetDlgCtrlID(HWND control) { return static_cast<int>(GetWindowLongPtrW(control, GWL_ID)); }

}  // extern "C"
