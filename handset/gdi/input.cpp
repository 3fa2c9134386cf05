// The handset's keys and pointer: the key state shared by every program,
// the capture, client coordinates, and keys and touches put in from outside.
#include "input.h"

#include <chrono>
#include <thread>
#include <vector>

#include "internal.h"
#include "region.h"
#include "windows.h"

namespace hs {
namespace {

HWND hwndOf(uint32_t h) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(h)); }

// A window's top-left corner on the screen, through its parents.
bool origin(HWND hwnd, int64_t& x, int64_t& y) {
  x = y = 0;
  for (int depth = 0; hwnd; ++depth) {
    WindowRec* w = windowOf(hwnd);
    if (!w || depth == 16) return false;
    x += w->x;
    y += w->y;
    hwnd = hwndOf(w->parent);
  }
  return true;
}

}  // namespace

HWND injectKey(unsigned vk, bool down, std::string* error) {
  RegionHeader* r = region();
  if (!r || vk == 0 || vk > 255) {
    if (error) *error = "no such key";
    return nullptr;
  }
  // The focus window can go between its look-up and the post (a dialog closing): it is looked up again. A full
  // queue drains as its program runs: the key waits for room a little while, as a key held down would.
  for (int attempt = 0;; ++attempt) {
    HWND to = nullptr;
    {
      RegionLock lock;
      // A press is also kept as "pressed since the last GetAsyncKeyState" until someone asks.
      r->keys[vk] = down ? 0x81 : (r->keys[vk] & 0x01);
      to = hwndOf(r->focus);
    }
    if (!windowOf(to)) to = GetForegroundWindow();
    if (!to) to = topWindow(nullptr);
    if (!to) {
      if (error) *error = "no window takes keys";
      return nullptr;
    }
    // lParam: repeat count 1; a release also has the previous-state and transition bits.
    LPARAM lp = down ? 1 : static_cast<LPARAM>(0xC0000001u);
    SetLastError(0);
    if (PostMessageW(to, down ? WM_KEYDOWN : WM_KEYUP, vk, lp)) return to;
    bool full = GetLastError() == ERROR_NOT_ENOUGH_QUOTA;
    if (attempt == 200) {
      if (error) *error = full ? "the window's queue is full" : "the window that takes keys went away";
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(full ? 10 : 1));
  }
}

HWND injectTouch(Touch kind, int x, int y, std::string* error) {
  RegionHeader* r = region();
  if (!r) return nullptr;
  HWND to = hwndOf(r->capture);
  if (!windowOf(to)) {
    to = nullptr;
    // The topmost shown top-level window under the point.
    uint32_t best = 0;
    std::vector<HWND> under;
    {
      RegionLock lock;
      for (auto& w : r->windows)
        if (w.used && w.visible && !w.parent && !(w.style & WS_CHILD) && w.activated >= best &&
            x >= w.x && y >= w.y && x < static_cast<int64_t>(w.x) + w.w && y < static_cast<int64_t>(w.y) + w.h) {
          if (w.activated > best) under.clear();
          best = w.activated;
          under.push_back(reinterpret_cast<HWND>(&w));
        }
    }
    for (HWND w : under)
      if (windowOf(w)) to = w;
  }
  {
    RegionLock lock;
    if (kind == Touch::Down) r->penDown = 1;
    if (kind == Touch::Up) r->penDown = 0;
  }
  if (!to) {
    if (error) *error = "no window under the point";
    return nullptr;
  }
  int64_t ox, oy;
  origin(to, ox, oy);
  LPARAM lp = MAKELPARAM(static_cast<int>(x - ox), static_cast<int>(y - oy));
  UINT msg = kind == Touch::Down ? WM_LBUTTONDOWN : kind == Touch::Move ? WM_MOUSEMOVE : WM_LBUTTONUP;
  WPARAM wp = kind == Touch::Up ? 0 : (kind == Touch::Down || r->penDown) ? MK_LBUTTON : 0;
  if (!PostMessageW(to, msg, wp, lp)) {
    if (error) *error = "the window's queue is full";
    return nullptr;
  }
  return to;
}

}  // namespace hs

extern "C" {

short GetKeyState(int vk) {
  hs::RegionHeader* r = hs::region();
  if (!r || vk < 0 || vk > 255) return 0;
  return static_cast<short>(r->keys[vk] & 0x80 ? 0x8000 : 0);
}

short GetAsyncKeyState(int vk) {
  hs::RegionHeader* r = hs::region();
  if (!r || vk < 0 || vk > 255) return 0;
  hs::RegionLock lock;
  uint8_t state = r->keys[vk];
  r->keys[vk] = state & 0x80;  // the press is told once
  return static_cast<short>((state & 0x80 ? 0x8000 : 0) | (state & 0x01));
}

BOOL AllKeys(BOOL all) {
  hs::RegionHeader* r = hs::region();
  if (!r) return FALSE;
  r->allKeys = all ? 1 : 0;
  return TRUE;
}

HWND SetCapture(HWND hwnd) {
  hs::RegionHeader* r = hs::region();
  if (!r || !hs::windowOf(hwnd)) return nullptr;
  hs::RegionLock lock;
  HWND old = hs::hwndOf(r->capture);
  r->capture = hs::addr32(hwnd);
  return hs::windowOf(old) ? old : nullptr;
}

BOOL ReleaseCapture(void) {
  hs::RegionHeader* r = hs::region();
  if (!r) return FALSE;
  r->capture = 0;
  return TRUE;
}

HWND GetCapture(void) {
  hs::RegionHeader* r = hs::region();
  if (!r) return nullptr;
  HWND h = hs::hwndOf(r->capture);
  return hs::windowOf(h) ? h : nullptr;
}

BOOL ScreenToClient(HWND hwnd, POINT* point) {
  int64_t x, y;
  if (!point || !hs::origin(hwnd, x, y)) return FALSE;
  point->x = static_cast<LONG>(point->x - x);
  point->y = static_cast<LONG>(point->y - y);
  return TRUE;
}

}  // extern "C"
