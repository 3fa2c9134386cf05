// Platform timers: one system timer of the hidden timer window per platform
// timer; each expiry is posted to the event window as event 0x5FFFF and the
// callback runs when the loop reaches it. The list is used by the main thread only.
#include "timer_bind.h"

#include <new>

#include "kernel_state.h"
#include "kernel_windows.h"
#include "named_object.h"
#include "varn_window.h"

namespace varn {

namespace {

const char kTimerName[] = "tmhandler";
const WCHAR kTimerClass[] = u"VARNTimerWnd";

struct Timer : NamedObject {
  Timer() : NamedObject(kTimerName) {}
  uint32_t id = 0;
  uint32_t period = 0;
  int32_t count = 0;  // expiries to come; negative: endless; 0: finished
  intptr_t user = 0;
  TTM_Callback callback = nullptr;
};

NamedObject* g_head = nullptr;
uint32_t g_nextId = 1;
HWND g_timerWindow = nullptr;

void append(NamedObject* object) {
  NamedObject** link = &g_head;
  while (*link) link = &(*link)->next;
  *link = object;
}

bool unlink(NamedObject* object) {
  for (NamedObject** link = &g_head; *link; link = &(*link)->next) {
    if (*link != object) continue;
    *link = object->next;
    object->next = nullptr;
    return true;
  }
  return false;
}

Timer* findById(uint32_t id) {
  for (NamedObject* o = g_head; o; o = o->next)
    if (o->isNamed(kTimerName) && static_cast<Timer*>(o)->id == id) return static_cast<Timer*>(o);
  return nullptr;
}

Timer* findByHandle(THandle handle) {
  for (NamedObject* o = g_head; o; o = o->next)
    if (reinterpret_cast<THandle>(o) == handle && o->isNamed(kTimerName)) return static_cast<Timer*>(o);
  return nullptr;
}

void expire(uint32_t id) {
  Timer* t = findById(id);
  if (!t) return;
  if (t->count == 0) {
    KillTimer(g_timerWindow, t->id);
    return;
  }
  TWIN_PostMessage(static_cast<TWIN_Handle>(reinterpret_cast<uintptr_t>(eventWindow())), TKNL_EV_TIMER_EXPIRY,
                   static_cast<int32_t>(t->id), 0);
  if (t->count > 0 && --t->count == 0) KillTimer(g_timerWindow, t->id);
}

LRESULT timerWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
    case WM_DESTROY:
      return 1;
    case WM_TIMER:
      expire(static_cast<uint32_t>(wParam));
      return 1;
    default:
      return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace

bool createTimerWindow() {
  g_timerWindow = createHiddenWindow(kTimerClass, timerWindowProc, nullptr,
                                     static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return g_timerWindow != nullptr;
}

HWND timerWindow() { return g_timerWindow; }

THandle setTimer(uint32_t period, int count, TTM_Callback callback, intptr_t user) {
  // Without the timer window the system would start a thread timer whose
  // expiries no platform timer ever sees.
  if (count == 0 || !g_timerWindow) return 0;
  auto* t = new (std::nothrow) Timer();
  if (!t) return 0;
  append(t);
  t->id = g_nextId++;
  t->period = period;
  t->count = count;
  t->callback = callback;
  t->user = user;
  if (SetTimer(g_timerWindow, t->id, t->period, nullptr) != t->id) {
    unlink(t);
    delete t;
    return 0;
  }
  return reinterpret_cast<THandle>(static_cast<NamedObject*>(t));
}

int cancelTimer(THandle handle) {
  Timer* t = findByHandle(handle);
  if (!t) return -1;
  KillTimer(g_timerWindow, t->id);
  unlink(t);
  delete t;
  return 1;
}

void runTimer(uint32_t id) {
  Timer* t = findById(id);
  if (t && t->callback) t->callback(reinterpret_cast<THandle>(static_cast<NamedObject*>(t)), t->user);
}

void stopAllTimers() {
  NamedObject** link = &g_head;
  while (*link) {
    NamedObject* o = *link;
    if (!o->isNamed(kTimerName)) {
      link = &o->next;
      continue;
    }
    KillTimer(g_timerWindow, static_cast<Timer*>(o)->id);
    *link = o->next;
    delete o;
  }
  if (g_timerWindow) DestroyWindow(g_timerWindow);
  g_timerWindow = nullptr;
}

}  // namespace varn
