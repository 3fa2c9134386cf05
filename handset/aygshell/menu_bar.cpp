// The menu bar (class "menu_worker"): a strip along the bottom of its window made from a menu resource, whose
// first two items are the soft keys. The soft-key presses are taken before the focused window sees them and
// come to the menu bar's window as WM_COMMAND with the item's command. The soft input panel's button
// ("MS_SIPBUTTON") sits in the strip's middle.
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "aygshell.h"
#include "internal.h"
#include "panels.h"
#include "resources.h"
#include "screen.h"

namespace {

// The command stays 0 for popup items, which carry no id.
struct Item {
  std::u16string text;
  WORD command = 0;
};

// keys holds at most two items.
struct MenuBar {
  HWND parent = nullptr;
  std::vector<Item> keys;  // left, right
};

const COLORREF kBarColour = RGB(0x1E, 0x2A, 0x3A);

// Guards the bars map. Callers copy what they need and release the lock before sending messages or
// drawing.
std::mutex g_lock;
// Allocated once and never freed, keyed by the bar's own window.
std::map<HWND, MenuBar>& bars() {
  static auto* m = new std::map<HWND, MenuBar>;
  return *m;
}

// Reads a menu resource's items, nested popups skipped; false when it does not fit its bytes.
class MenuReader {
 public:
  MenuReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The resource starts with a version word and a header-size word, then that many header bytes,
  // then the items.
  bool read(std::vector<Item>& top) {
    WORD version, header;
    if (!word(version) || !word(header) || !skip(header)) return false;
    return level(0, &top);
  }

 private:
  bool word(WORD& w) {
    // pos_ never passes size_, so this subtraction cannot wrap.
    if (size_ - pos_ < 2) return false;
    // Little-endian: the bytes 0x34 0x12 give 0x1234.
    w = static_cast<WORD>(data_[pos_] | data_[pos_ + 1] << 8);
    pos_ += 2;
    return true;
  }
  bool skip(size_t n) {
    if (size_ - pos_ < n) return false;
    pos_ += n;
    return true;
  }
  // Nested popups are read so the position stays right, but their items are not stored. Depth
  // above 8 fails, and a level ends at an item flagged MF_END.
  bool level(int depth, std::vector<Item>* out) {
    if (depth > 8) return false;
    for (;;) {
      WORD flags, id = 0;
      // Only non-popup items carry a command id word.
      if (!word(flags) || (!(flags & MF_POPUP) && !word(id))) return false;
      Item item;
      item.command = id;
      for (WORD c;;) {
        if (!word(c)) return false;
        if (!c) break;
        // Text past 64 characters is still read but dropped.
        if (item.text.size() < 64) item.text += static_cast<char16_t>(c);
      }
      if ((flags & MF_POPUP) && !level(depth + 1, nullptr)) return false;
      // The popup item itself is still stored, with command 0.
      if (out) out->push_back(item);
      if (flags & MF_END) return true;
    }
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Climbs at most 16 parents; past that, the window reached so far is used.
HWND topLevelOf(HWND hwnd) {
  for (int depth = 0; depth < 16; ++depth) {
    HWND parent = GetParent(hwnd);
    if (!parent) return hwnd;
    hwnd = parent;
  }
  return hwnd;
}

// Soft keys to the menu bar of the window they were pressed in.
bool softKey(const MSG* m) {
  // Returning true means the key is taken. Other keys and messages return false and are handled
  // normally.
  if ((m->message != WM_KEYDOWN && m->message != WM_KEYUP) || (m->wParam != VK_TSOFT1 && m->wParam != VK_TSOFT2))
    return false;
  HWND bar = SHFindMenuBar(topLevelOf(m->hwnd));
  if (!bar || !IsWindowVisible(bar)) return false;
  Item key;
  HWND parent = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    const MenuBar& b = bars()[bar];
    size_t i = m->wParam == VK_TSOFT1 ? 0 : 1;
    // A soft key with no item behind it is still swallowed.
    if (i >= b.keys.size()) return true;
    key = b.keys[i];
    parent = b.parent;
  }
  // Sent, not posted: a program's loop may pass on only the messages it knows.
  if (m->message == WM_KEYDOWN) SendMessageW(parent, WM_COMMAND, key.command, 0);
  return true;
}

void paint(HWND hwnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (!dc) return;
  RECT r;
  GetClientRect(hwnd, &r);
  hs::fillColour(dc, r, kBarColour);
  std::vector<Item> keys;
  {
    std::lock_guard<std::mutex> g(g_lock);
    keys = bars()[hwnd].keys;
  }
  LOGFONTW lf{};
  // A negative height asks for character height, here half the bar's height.
  lf.lfHeight = -(r.bottom - r.top) / 2;
  lf.lfWeight = FW_BOLD;
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0xFF, 0xFF, 0xFF));
  int w = r.right - r.left;
  // Each key gets two fifths of the width, leaving the middle fifth for the input panel's button:
  // at w = 240 the left key spans 0–96 and the right 144–240.
  RECT halves[2] = {{0, 0, w * 2 / 5, r.bottom}, {w - w * 2 / 5, 0, w, r.bottom}};
  for (size_t i = 0; i < keys.size() && i < 2; ++i)
    DrawTextW(dc, keys[i].text.c_str(), static_cast<int>(keys[i].text.size()), &halves[i],
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The old font goes back into the DC before the new one is deleted.
  SelectObject(dc, old);
  DeleteObject(font);
  EndPaint(hwnd, &ps);
}

LRESULT barProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT:
      paint(hwnd);
      return 0;
    case WM_DESTROY: {
      std::lock_guard<std::mutex> g(g_lock);
      // Dropping the entry keeps SHFindMenuBar and softKey from reaching a destroyed bar.
      bars().erase(hwnd);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

LRESULT sipButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_LBUTTONUP) {
    // Each button release toggles the input panel.
    SipShowIM(hs::sipShown() ? SIPF_OFF : SIPF_ON);
    return 0;
  }
  if (msg != WM_PAINT) return DefWindowProcW(hwnd, msg, wParam, lParam);
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (dc) {
    RECT r;
    GetClientRect(hwnd, &r);
    hs::fillColour(dc, r, kBarColour);
    // A small keyboard.
    hs::fillColour(dc, RECT{r.right / 4, r.bottom / 3, r.right * 3 / 4, r.bottom * 2 / 3}, RGB(0xD0, 0xD4, 0xDC));
  }
  EndPaint(hwnd, &ps);
  return 0;
}

}  // namespace

extern "C" {

// When several bars share a parent, the last one in map order wins. A handle that is no longer a
// window gives null.
HWND SHFindMenuBar(HWND hwnd) {
  if (!hwnd) return nullptr;
  HWND found = nullptr;
  {
    std::lock_guard<std::mutex> g(g_lock);
    for (auto& [bar, info] : bars())
      if (info.parent == hwnd) found = bar;
  }
  return found && IsWindow(found) ? found : nullptr;
}

BOOL SHCreateMenuBar(SHMENUBARINFO* info) {
  // cbSize must match exactly, and the parent must be a live window.
  if (!info || info->cbSize != sizeof(SHMENUBARINFO) || !IsWindow(info->hwndParent)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<Item> items;
  if (!(info->dwFlags & SHCMBF_EMPTYBAR)) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Resource type 4 is RT_MENU. Without SHCMBF_HMENU, or with a menu that does not read, the
    // call fails with ERROR_RESOURCE_DATA_NOT_FOUND.
    if (!(info->dwFlags & SHCMBF_HMENU) || !hs::resourceBytes(info->hInstRes, 4, static_cast<WORD>(info->nToolBarId),
                                                              data, size) ||
        !MenuReader(data, size).read(items)) {
      hs::setError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return FALSE;
    }
    // Only the first two items are kept, because they are the soft keys.
    if (items.size() > 2) items.resize(2);
  }
  static std::once_flag once;
  // The window class and the soft-key filter are set up once per process, on the first bar.
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = barProc;
    wc.lpszClassName = u"menu_worker";
    RegisterClassW(&wc);
    hs::setKeyFilter(softKey);
  });
  RECT parent;
  GetWindowRect(info->hwndParent, &parent);
  RECT panel = hs::sipRect();
  int height = hs::menuBarHeight();
  // panel.bottom - parent.top turns the screen row under the input panel into a row relative to
  // the parent's top. The bar therefore sits right below the panel, reaching to the panel's right
  // edge.
  HWND bar = CreateWindowExW(0, u"menu_worker", u"", WS_CHILD | WS_VISIBLE, 0, panel.bottom - parent.top,
                             panel.right, height, info->hwndParent, nullptr, info->hInstRes, nullptr);
  // Fails without setting an error of its own.
  if (!bar) return FALSE;
  {
    std::lock_guard<std::mutex> g(g_lock);
    bars()[bar] = MenuBar{info->hwndParent, items};
  }
  // The button is one and a half bar heights wide and centred. For example, height 32 gives a
  // 48-pixel button, the middle fifth of a 240-pixel bar.
  int button = height * 3 / 2;
  // Spans the same rows as the bar, given in screen coordinates.
  RECT place{(panel.right - button) / 2, panel.bottom, (panel.right + button) / 2, panel.bottom + height};
  if (HWND sip = hs::shellWindow(u"MS_SIPBUTTON", sipButtonProc, place)) ShowWindow(sip, SW_SHOWNA);
  info->hwndMB = bar;
  return TRUE;
}

}  // extern "C"
