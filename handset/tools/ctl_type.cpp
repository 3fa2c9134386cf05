// handsetctl type: text typed into the focused window as the handset's input method would put it there: ASCII
// and other characters as WM_CHAR, each Korean syllable as a composition (start, the syllable composed, the
// syllable as the result, end).
#include <cstdio>
#include <string>

#include "ctl_commands.h"
#include "internal.h"
#include "region.h"
#include "windows.h"

namespace {

bool syllable(char16_t c) { return c >= 0xAC00 && c <= 0xD7A3; }

// The window keys go to: the focus window, else the foreground window, else the topmost shown window.
HWND typingWindow() {
  hs::RegionHeader* r = hs::region();
  if (!r) return nullptr;
  HWND to = reinterpret_cast<HWND>(static_cast<uintptr_t>(r->focus));
  if (!hs::windowOf(to)) to = GetForegroundWindow();
  return to ? to : hs::topWindow(nullptr);
}

int type(const ctl::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: handsetctl type TEXT\n");
    return 2;
  }
  std::u16string text = hs::utf8ToUtf16(a[0]);
  HWND to = typingWindow();
  if (!to) {
    std::fprintf(stderr, "handsetctl: no window takes keys\n");
    return 1;
  }
  for (char16_t c : text) {
    bool posted = syllable(c) ? PostMessageW(to, WM_IME_STARTCOMPOSITION, 0, 0) &&
                                    PostMessageW(to, WM_IME_COMPOSITION, c, GCS_COMPSTR) &&
                                    PostMessageW(to, WM_IME_COMPOSITION, c, GCS_RESULTSTR) &&
                                    PostMessageW(to, WM_IME_ENDCOMPOSITION, 0, 0)
                              : PostMessageW(to, WM_CHAR, c, 1);
    if (!posted) {
      std::fprintf(stderr, "handsetctl: the window's queue is full\n");
      return 1;
    }
  }
  return 0;
}

ctl::Registration r({"type", "TEXT  types the text into the focus window (Korean syllables composed)", type});

}  // namespace
