// Composition in the input method manager. The input method (handsetctl type, or the soft input panel) sends a
// window its composition as messages: WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION with the character in wParam
// and GCS_COMPSTR or GCS_RESULTSTR in lParam, WM_IME_ENDCOMPOSITION. As each is dispatched the window's input
// context takes it, so that ImmGetCompositionStringW answers what the message announces. A cancelled
// composition stays cancelled until its end: the rest of it, already queued, carries nothing.
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "internal.h"
#include "windows.h"

namespace {

struct Composition {
  std::u16string composing, result;
  bool cancelled = false;
};

std::mutex g_lock;
std::map<HIMC, Composition>& contexts() {
  static auto* m = new std::map<HIMC, Composition>;
  return *m;
}

}  // namespace

namespace hs {

void takeCompositionMessage(const MSG* m) {
  if (m->message != WM_IME_STARTCOMPOSITION && m->message != WM_IME_COMPOSITION &&
      m->message != WM_IME_ENDCOMPOSITION)
    return;
  std::lock_guard<std::mutex> g(g_lock);
  Composition& c = contexts()[m->hwnd];
  switch (m->message) {
    case WM_IME_STARTCOMPOSITION:
      c = Composition{};
      break;
    case WM_IME_COMPOSITION: {
      if (c.cancelled) break;
      std::u16string ch(m->wParam ? 1 : 0, static_cast<char16_t>(m->wParam));
      if (m->lParam & GCS_RESULTSTR) {
        c.result = ch;
        c.composing.clear();
      } else if (m->lParam & GCS_COMPSTR) {
        c.composing = ch;
        c.result.clear();
      }
      break;
    }
    default:
      c.composing.clear();
      c.cancelled = false;
      break;
  }
}

void forgetComposition(HWND hwnd) {
  std::lock_guard<std::mutex> g(g_lock);
  contexts().erase(hwnd);
}

}  // namespace hs

extern "C" {

LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD size) {
  if (!context || (index != GCS_COMPSTR && index != GCS_RESULTSTR)) return -1;
  std::lock_guard<std::mutex> g(g_lock);
  auto it = contexts().find(context);
  if (it == contexts().end()) return 0;
  const std::u16string& s = index == GCS_COMPSTR ? it->second.composing : it->second.result;
  DWORD bytes = static_cast<DWORD>(s.size() * sizeof(char16_t));
  if (size == 0 || !buffer) return static_cast<LONG>(bytes);
  DWORD n = (size < bytes ? size : bytes) & ~1u;
  std::memcpy(buffer, s.data(), n);
  return static_cast<LONG>(n);
}

BOOL ImmNotifyIME(HIMC context, DWORD action, DWORD index, DWORD) {
  if (!context) return FALSE;
  if (action == NI_CLOSECANDIDATE) return TRUE;
  if (action != NI_COMPOSITIONSTR) return FALSE;
  std::lock_guard<std::mutex> g(g_lock);
  Composition& c = contexts()[context];
  if (index == CPS_CANCEL) {
    c.composing.clear();
    c.result.clear();
    c.cancelled = true;
    return TRUE;
  }
  if (index == CPS_COMPLETE) {
    c.result = c.composing;
    c.composing.clear();
    return TRUE;
  }
  return FALSE;
}

}  // extern "C"
