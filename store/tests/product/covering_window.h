// Another program's window over the store for the tests of the running store: a full-screen window of the test's
// own, pumped by a thread of its own, that the store sees as a full cover while it stands and as an uncover when it
// goes.
#pragma once
#include <atomic>
#include <functional>
#include <thread>

#include "handset_testkit.h"
#include "store_home_fixture.h"
#include "windows.h"

namespace store_product_test {

using store_home_test::kSlowMs;
// How long a store that took the news of a cover may take, once uncovered, to ask for its screen's product again.
constexpr int kReloadMs = 20000;

// While the object stands, its window covers the store; it goes when the object does.
class CoveringWindow {
 public:
  CoveringWindow() : thread_([this] { run(); }) {}
  ~CoveringWindow() {
    hs_test::waitFor([&] { return done_ || window_ != nullptr; }, kSlowMs);
    if (HWND w = window_) PostMessageW(w, WM_CLOSE, 0, 0);
    thread_.join();
  }
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;
  // Whether the window came up on top.
  bool shown() const {
    return hs_test::waitFor([&] { return window_ != nullptr && GetForegroundWindow() == window_; }, kSlowMs);
  }
  // Whether the covered program's window has taken the news (false when it does not answer): the handset posts the
  // change of the foreground to it and runs the messages sent to a window before each posted one it takes, so once
  // three sent messages came back the news has been handled. A program that takes it only after the cover went sees
  // no cover, as after a flicker.
  static bool seenBy(HWND covered) {
    for (int i = 0; i < 3; ++i) {
      uintptr_t answer = 0;
      if (!covered || !SendMessageTimeoutW(covered, WM_GETTEXTLENGTH, 0, 0, 0, kSlowMs, &answer))
        return false;
    }
    return true;
  }

 private:
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcW(w, m, wp, lp);
  }
  void run() {
    WNDCLASSW c{};
    c.lpfnWndProc = proc;
    c.lpszClassName = u"PurchaseCover";
    RegisterClassW(&c);
    HWND w = CreateWindowExW(0, u"PurchaseCover", u"Cover", WS_VISIBLE, 0, 0, store_home_test::kW, store_home_test::kH,
                             nullptr, nullptr, nullptr, nullptr);
    if (w) {
      SetForegroundWindow(w);
      window_ = w;
      MSG m;
      while (GetMessageW(&m, nullptr, 0, 0) > 0) {
        TranslateMessage(&m);
        DispatchMessageW(&m);
      }
    }
    done_ = true;
  }
  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// Covers the store with a window of the test's and takes it away until `reacted` (which waits for the store's answer
// itself) says the store answered. A store that takes the news of the cover only once the window went sees a flicker,
// not a cover, so the window comes again, at most three times; false when the store never answered.
inline bool coverUntil(HWND store, const std::function<bool()>& reacted) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    {
      CoveringWindow cover;
      if (!cover.shown() || !CoveringWindow::seenBy(store)) return false;
    }
    if (reacted()) return true;
  }
  return false;
}

}  // namespace store_product_test
