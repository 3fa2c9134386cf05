// Windows, window classes, per-thread message queues, sent messages across
// processes and window timers. Window and queue records live in the shared
// region, so a window of one program is found, posted to and sent to from
// another; window procedures and timers stay in the owning process.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "windows.h"
#include "controls.h"
#include "gdi.h"
#include "handset.h"
#include "internal.h"
#include "region.h"

namespace {

using hs::Queue;
using hs::RegionHeader;
using hs::WindowRec;

struct ClassInfo {
  WNDCLASSW wc;
  std::u16string name;
};

std::mutex g_classLock;
// Never freed, like the rest of a process's window state at exit.
std::map<std::u16string, ClassInfo>& g_classes = *new std::map<std::u16string, ClassInfo>();  // key: lower-case name

struct Timer {
  uint32_t hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  uint32_t due;
  int queue;
};
std::mutex g_timerLock;
std::vector<Timer>& g_timers = *new std::vector<Timer>();
UINT_PTR g_nextThreadTimer = 0x7000;

// A shell component that takes keys before the window they are for (the menu bar's soft keys).
bool (*g_keyFilter)(const MSG*) = nullptr;

thread_local DWORD t_msgPos = 0;
thread_local LONG t_msgTime = 0;

std::u16string lowerName(const char16_t* s) {
  std::u16string r;
  for (; s && *s; ++s) r += (*s >= u'A' && *s <= u'Z') ? static_cast<char16_t>(*s + 32) : *s;
  return r;
}

WindowRec* windowAt(uint32_t h) {
  RegionHeader* r = hs::region();
  if (!r || !h) return nullptr;
  auto base = hs::addr32(&r->windows[0]);
  if (h < base || (h - base) % sizeof(WindowRec) != 0) return nullptr;
  size_t i = (h - base) / sizeof(WindowRec);
  if (i >= static_cast<size_t>(hs::kMaxWindows)) return nullptr;
  WindowRec* w = &r->windows[i];
  return w->used ? w : nullptr;
}

bool mine(const WindowRec* w) { return w->owner.pid == hs::self().pid && w->owner.start == hs::self().start; }

// A window whose process ended is gone. Its record is freed under the lock,
// and only when it still is that window: another process may have reused
// the record for a new window meanwhile. Never called with the lock held.
WindowRec* liveWindow(HWND hwnd) {
  WindowRec* w = windowAt(hs::addr32(hwnd));
  if (!w) return nullptr;
  hs::ProcIdentity owner = w->owner;
  if (!mine(w) && !hs::alive(owner)) {
    hs::RegionLock lock;
    if (w->used && w->owner.pid == owner.pid && w->owner.start == owner.start) w->used = 0, ++w->gen, hs::layoutChanged();
    return nullptr;
  }
  return w;
}

HWND handleOf(const WindowRec* w) { return reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(w)); }

void releaseQueueOf(int tid);
void dropSentMessages(Queue& q);

// The calling thread's queue, made on first need.
struct QueueSlot {
  int index = -1;
  ~QueueSlot() {
    if (index >= 0) releaseQueueOf(hs::gettid());
  }
};
thread_local QueueSlot t_queue;

Queue* queueAt(int i) {
  RegionHeader* r = hs::region();
  return r && i >= 0 && i < hs::kMaxQueues ? &r->queues[i] : nullptr;
}

void leaveProcess();

int myQueue() {
  if (t_queue.index >= 0) return t_queue.index;
  RegionHeader* r = hs::region();
  if (!r) return -1;
  static std::once_flag once;
  std::call_once(once, [] { std::atexit(leaveProcess); });
  hs::RegionLock lock;
  // Queues of ended processes are looked at only when no slot is free.
  auto findFree = [&] {
    for (int i = 0; i < hs::kMaxQueues; ++i)
      if (!r->queues[i].used) return i;
    return -1;
  };
  int freeSlot = findFree();
  if (freeSlot < 0) {
    hs::Liveness live;
    hs::reclaimQueuesLocked(r, live);
    freeSlot = findFree();
  }
  if (freeSlot < 0) return -1;
  Queue& q = r->queues[freeSlot];
  uint32_t seq = q.seq;
  std::memset(&q, 0, sizeof q);
  q.seq = seq + 1;
  q.used = 1;
  q.owner = hs::self();
  q.tid = hs::gettid();
  t_queue.index = freeSlot;
  return freeSlot;
}

// A thread that ends takes its windows and its queue with it.
void releaseQueueOf(int tid) {
  RegionHeader* r = hs::region();
  if (!r) return;
  hs::ProcIdentity me = hs::self();
  hs::RegionLock lock;
  for (auto& w : r->windows)
    if (w.used && w.tid == tid && w.owner.pid == me.pid) w.used = 0, ++w.gen, hs::layoutChanged();
  for (auto& q : r->queues)
    if (q.used && q.tid == tid && q.owner.pid == me.pid) dropSentMessages(q), q.used = 0, hs::bump(&q.seq);
}

void leaveProcess() {
  RegionHeader* r = hs::region();
  if (!r) return;
  hs::ProcIdentity me = hs::self();
  hs::RegionLock lock;
  for (auto& w : r->windows)
    if (w.used && w.owner.pid == me.pid && w.owner.start == me.start) w.used = 0, ++w.gen, hs::layoutChanged();
  for (auto& q : r->queues)
    if (q.used && q.owner.pid == me.pid && q.owner.start == me.start) dropSentMessages(q), q.used = 0, hs::bump(&q.seq);
  t_queue.index = -1;
}

bool postTo(Queue* q, const hs::QueuedMsg& m) {
  if (!q || !q->used) return false;
  if (q->count >= static_cast<uint32_t>(hs::kQueueCapacity)) {
    hs::setError(ERROR_NOT_ENOUGH_QUOTA);
    return false;
  }
  q->ring[(q->head + q->count) % hs::kQueueCapacity] = m;
  ++q->count;
  hs::bump(&q->seq);
  return true;
}

bool matches(const hs::QueuedMsg& m, HWND hwnd, UINT first, UINT last) {
  if (hwnd && m.hwnd != hs::addr32(hwnd)) return false;
  if (first == 0 && last == 0) return true;
  return m.message >= first && m.message <= last;
}

// Removes message i of the ring, keeping the order of the rest.
void removeAt(Queue* q, uint32_t i) {
  for (uint32_t k = i; k + 1 < q->count; ++k)
    q->ring[(q->head + k) % hs::kQueueCapacity] = q->ring[(q->head + k + 1) % hs::kQueueCapacity];
  --q->count;
}

LRESULT callProc(WindowRec* w, UINT msg, WPARAM wp, LPARAM lp) {
  auto proc = reinterpret_cast<WNDPROC>(static_cast<uintptr_t>(w->wndproc));
  HWND h = handleOf(w);
  if (!proc) return DefWindowProcW(h, msg, wp, lp);
  return proc(h, msg, wp, lp);
}

// Runs the messages other threads sent to this thread's queue. Returns true
// when at least one ran.
bool runSentMessages(int qi) {
  Queue* q = queueAt(qi);
  bool ran = false;
  for (;;) {
    hs::SentMsg* s = nullptr;
    {
      hs::RegionLock lock;
      if (!q->used || !q->sentHead) break;
      s = static_cast<hs::SentMsg*>(hs::at(q->sentHead));
      q->sentHead = s->next;
      if (!q->sentHead) q->sentTail = 0;
      s->state = hs::kSentTaken;
      hs::sharedShare(s, hs::self());  // the block stays while this thread runs it, whatever befalls the sender
    }
    ran = true;
    WindowRec* w = windowAt(s->hwnd);
    LRESULT result = 0;
    if (w && mine(w)) result = callProc(w, s->message, static_cast<WPARAM>(s->wParam), static_cast<LPARAM>(s->lParam));
    // The answer and the block's fate are settled under the lock: a sender
    // that gave up or ended no longer frees the block, so it is freed here;
    // a sender that waits frees it once it reads `done`.
    hs::RegionLock lock;
    if (s->state == hs::kSentAbandoned || !hs::alive(s->sender)) {
      hs::sharedFree(s);
      continue;
    }
    s->result = result;
    __atomic_store_n(&s->done, 1u, __ATOMIC_SEQ_CST);
    hs::futexWakeAll(&s->done);
  }
  return ran;
}

// Messages still queued for a queue that goes away: their senders are told
// the receiving thread ended; those of ended senders are freed. Holds the region lock.
void dropSentMessages(Queue& q) {
  for (uint32_t cur = q.sentHead; cur;) {
    auto* s = static_cast<hs::SentMsg*>(hs::at(cur));
    cur = s->next;
    if (!hs::alive(s->sender)) {
      hs::sharedFree(s);
      continue;
    }
    s->state = hs::kSentTaken;
    __atomic_store_n(&s->done, 2u, __ATOMIC_SEQ_CST);
    hs::futexWakeAll(&s->done);
  }
  q.sentHead = q.sentTail = 0;
}

}  // namespace

namespace hs {

// Queues of ended threads go with what was sent to them; messages that ended
// senders left queued for live threads are unlinked and freed.
void reclaimQueuesLocked(RegionHeader* r, Liveness& live) {
  for (auto& q : r->queues) {
    if (!q.used) continue;
    if (!live(q.owner)) {
      dropSentMessages(q);
      q.used = 0;
      bump(&q.seq);
      continue;
    }
    uint32_t prev = 0;
    for (uint32_t cur = q.sentHead; cur;) {
      auto* s = static_cast<SentMsg*>(at(cur));
      uint32_t next = s->next;
      if (live(s->sender)) {
        prev = cur;
      } else {
        if (prev)
          static_cast<SentMsg*>(at(prev))->next = next;
        else
          q.sentHead = next;
        if (q.sentTail == cur) q.sentTail = prev;
        sharedFree(s);
      }
      cur = next;
    }
  }
  for (auto& w : r->windows)
    if (w.used && !live(w.owner)) w.used = 0, ++w.gen, layoutChanged();
}

}  // namespace hs

namespace {

int nextTimerWait(int qi, uint32_t now) {
  std::lock_guard<std::mutex> g(g_timerLock);
  int wait = -1;
  for (const auto& t : g_timers) {
    if (t.queue != qi) continue;
    int d = static_cast<int>(t.due - now);
    if (d < 0) d = 0;
    if (wait < 0 || d < wait) wait = d;
  }
  return wait;
}

bool takeTimer(int qi, HWND hwnd, MSG* out, bool remove) {
  uint32_t now = hs::ticks();
  std::lock_guard<std::mutex> g(g_timerLock);
  for (auto& t : g_timers) {
    if (t.queue != qi || static_cast<int>(now - t.due) < 0) continue;
    if (hwnd && t.hwnd != hs::addr32(hwnd)) continue;
    out->hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(t.hwnd));
    out->message = WM_TIMER;
    out->wParam = t.id;
    out->lParam = reinterpret_cast<LPARAM>(t.proc);
    out->time = now;
    out->pt = POINT{0, 0};
    if (remove) t.due = now + t.elapse;
    return true;
  }
  return false;
}

bool takePaint(int qi, HWND hwnd, MSG* out) {
  RegionHeader* r = hs::region();
  hs::RegionLock lock;
  for (auto& w : r->windows) {
    if (!w.used || w.queue != qi || !w.dirty || !mine(&w)) continue;
    if (hwnd && handleOf(&w) != hwnd) continue;
    *out = MSG{handleOf(&w), WM_PAINT, 0, 0, hs::ticks(), POINT{0, 0}};
    return true;
  }
  return false;
}

// One look at the queue: sent messages run, then a posted message, the quit
// message, a timer, a paint. Returns 1 with a message, 0 with none.
int lookOnce(int qi, MSG* msg, HWND hwnd, UINT first, UINT last, bool remove, uint32_t* seqOut) {
  runSentMessages(qi);
  Queue* q = queueAt(qi);
  {
    hs::RegionLock lock;
    *seqOut = q->seq;
    for (uint32_t i = 0; i < q->count; ++i) {
      const hs::QueuedMsg& m = q->ring[(q->head + i) % hs::kQueueCapacity];
      if (!matches(m, hwnd, first, last)) continue;
      msg->hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(m.hwnd));
      msg->message = m.message;
      msg->wParam = static_cast<WPARAM>(m.wParam);
      msg->lParam = static_cast<LPARAM>(m.lParam);
      msg->time = m.time;
      msg->pt = POINT{m.x, m.y};
      if (remove) removeAt(q, i);
      return 1;
    }
    if (q->quit && !hwnd) {
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q->quitCode), 0, hs::ticks(), POINT{0, 0}};
      if (remove) q->quit = 0;
      return 1;
    }
  }
  bool wantTimer = (first == 0 && last == 0) || (WM_TIMER >= first && WM_TIMER <= last);
  if (wantTimer && takeTimer(qi, hwnd, msg, remove)) return 1;
  bool wantPaint = (first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last);
  if (wantPaint && takePaint(qi, hwnd, msg)) return 1;
  return 0;
}

void noteRetrieved(const MSG* m) {
  t_msgPos = static_cast<DWORD>(MAKELONG(m->pt.x, m->pt.y));
  t_msgTime = static_cast<LONG>(m->time);
}

// The procedure of this process's timer (window, id) when it is `proc`; null otherwise.
TIMERPROC timerProcOf(HWND hwnd, UINT_PTR id, LPARAM proc) {
  std::lock_guard<std::mutex> g(g_timerLock);
  for (const auto& t : g_timers)
    if (t.hwnd == hs::addr32(hwnd) && t.id == id && t.proc && reinterpret_cast<LPARAM>(t.proc) == proc) return t.proc;
  return nullptr;
}

void killTimersOf(uint32_t hwnd) {
  std::lock_guard<std::mutex> g(g_timerLock);
  g_timers.erase(std::remove_if(g_timers.begin(), g_timers.end(), [&](const Timer& t) { return t.hwnd == hwnd; }),
                 g_timers.end());
}

// The platform's messages whose parameters point at the sender's memory:
// they are sent (and their data carried across), never posted.
bool carriesPointer(UINT msg) {
  return msg == WM_CREATE || msg == WM_SETTEXT || msg == WM_GETTEXT || msg == WM_COPYDATA;
}

// An edit control of this process holds its text itself, longer than a title: its text goes through its
// messages, which a subclass sees too.
bool keepsOwnText(const WindowRec* w) { return mine(w) && hs::u16equalNoCase(w->cls, u"EDIT"); }

bool topLevel(const WindowRec* w) { return !w->parent && !(w->style & WS_CHILD); }

// A message about activation or focus: called at once on the window's own
// thread, posted to any other, so one program never waits for another here.
void tell(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) return;
  if (mine(w) && w->tid == hs::gettid())
    callProc(w, msg, wp, lp);
  else
    PostMessageW(hwnd, msg, wp, lp);
}

// Activation names the other window only within one process: a window of another program is told with a
// null handle, as the system does, and looks at the foreground window itself to learn what covers it.
bool sameProcess(HWND a, HWND b) {
  const WindowRec* x = windowAt(hs::addr32(a));
  const WindowRec* y = windowAt(hs::addr32(b));
  return x && y && x->owner.pid == y->owner.pid && x->owner.start == y->owner.start;
}

// Whether a shown top-level window has parts under windows it comes above when it is activated.
bool coveredNow(HWND hwnd) {
  WindowRec* w = liveWindow(hwnd);
  RegionHeader* r = hs::region();
  if (!w || !r || !w->visible || !topLevel(w)) return false;
  uint64_t key = hs::stackKey(*w);
  auto box = [](const WindowRec& c) {
    return hs::gdi::Box{c.x, c.y, int64_t{c.x} + std::max(c.w, 0), int64_t{c.y} + std::max(c.h, 0)};
  };
  hs::RegionLock lock;
  for (auto& c : r->windows)
    if (c.used && c.visible && &c != w && topLevel(&c) && hs::stackKey(c) > key &&
        hs::stackKey(c) >> 32 == key >> 32 && !box(c).intersect(box(*w)).empty())
      return true;
  return false;
}

// A shown window's part of the screen and the windows below it there, taken before it hides, goes or moves: they
// are told afterwards to paint what it covered. Below a top-level window lie the windows of the top-level windows
// under it; below a child, its parent and the parent's other children.
struct Cover {
  bool shown = false;
  hs::gdi::Box area;
  std::vector<HWND> below;
};

// The window's top-level window, when `inside` (the window itself or one of its parents) is not met first.
const WindowRec* topOf(const WindowRec* w, uint32_t inside) {
  for (int depth = 0; w && depth < 16; ++depth) {
    if (hs::addr32(w) == inside) return nullptr;
    if (!w->parent) return w;
    w = windowAt(w->parent);
  }
  return nullptr;
}

Cover coverOf(HWND hwnd) {
  Cover c;
  WindowRec* w = liveWindow(hwnd);
  RegionHeader* r = hs::region();
  int64_t ox, oy;
  if (!w || !r || !hs::gdi::windowArea(hwnd, ox, oy, c.area)) return c;
  c.shown = true;
  uint32_t self = hs::addr32(hwnd), parent = w->parent;
  uint64_t key = hs::stackKey(*w);
  hs::RegionLock lock;
  for (auto& o : r->windows) {
    if (!o.used || !o.visible) continue;
    const WindowRec* top = topOf(&o, self);
    if (!top || (parent ? topOf(&o, parent) != nullptr : hs::stackKey(*top) >= key)) continue;
    c.below.push_back(handleOf(&o));
  }
  return c;
}

// The windows below a window that hid, went or moved away paint again where it covered them.
void uncover(const Cover& c) {
  for (HWND h : c.below) {
    int64_t ox, oy;
    hs::gdi::Box area;
    if (hs::gdi::windowArea(h, ox, oy, area) && !area.intersect(c.area).empty()) InvalidateRect(h, nullptr, FALSE);
  }
}

// Makes the window the foreground window with the focus: the one before it
// is told it lost both, the new one that it has them. Null: no foreground.
void activate(HWND hwnd) {
  RegionHeader* r = hs::region();
  if (!r) return;
  HWND old;
  bool keepFocus = false;  // a control of the window has the focus already (a dialog set it while hidden)
  bool covered = hwnd && coveredNow(hwnd);
  {
    hs::RegionLock lock;
    old = reinterpret_cast<HWND>(static_cast<uintptr_t>(r->foreground));
    WindowRec* w = windowAt(hs::addr32(hwnd));
    r->foreground = hs::addr32(hwnd);
    WindowRec* f = windowAt(r->focus);
    for (int depth = 0; f && hwnd && !keepFocus && depth < 16; f = windowAt(f->parent), ++depth)
      keepFocus = f->parent == hs::addr32(hwnd);
    if (!keepFocus) r->focus = hs::addr32(hwnd);
    if (w && (!w->activated || w->activated != r->activations)) {  // not already the last one activated
      w->activated = ++r->activations;
      hs::layoutChanged();
    }
  }
  // What covered the window before it came up is painted now.
  if (covered) InvalidateRect(hwnd, nullptr, FALSE);
  if (old == hwnd) return;
  if (old) {
    tell(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(sameProcess(old, hwnd) ? hwnd : nullptr));
    tell(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  }
  if (hwnd) {
    tell(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(sameProcess(hwnd, old) ? old : nullptr));
    if (!keepFocus) tell(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  }
}

// When the foreground window goes away or hides, the window that was
// foreground most recently before it takes its place.
void passActivation(HWND from) {
  RegionHeader* r = hs::region();
  if (r && r->foreground == hs::addr32(from)) activate(hs::topWindow(from));
}

}  // namespace

extern "C" {

ATOM RegisterClassW(const WNDCLASSW* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || hs::u16len(wc->lpszClassName) >= hs::kClassChars) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::mutex> g(g_classLock);
  std::u16string key = lowerName(wc->lpszClassName);
  if (g_classes.count(key)) {
    hs::setError(ERROR_CLASS_ALREADY_EXISTS);
    return 0;
  }
  ClassInfo& c = g_classes[key];
  c.wc = *wc;
  c.name = wc->lpszClassName;
  c.wc.lpszClassName = c.name.c_str();
  c.wc.lpszMenuName = nullptr;
  return static_cast<ATOM>(0xC000 + (g_classes.size() & 0x3fff));
}

BOOL UnregisterClassW(LPCWSTR className, HINSTANCE) {
  if (!className) return FALSE;
  std::lock_guard<std::mutex> g(g_classLock);
  if (!g_classes.erase(lowerName(className))) {
    hs::setError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  return TRUE;
}

BOOL GetClassInfoW(HINSTANCE, LPCWSTR className, WNDCLASSW* out) {
  if (!className || !out) return FALSE;
  hs::registerControlClasses();
  std::lock_guard<std::mutex> g(g_classLock);
  auto it = g_classes.find(lowerName(className));
  if (it == g_classes.end()) {
    hs::setError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  *out = it->second.wc;
  return TRUE;
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
  hs::registerControlClasses();
  WNDCLASSW wc;
  {
    std::lock_guard<std::mutex> g(g_classLock);
    auto it = className ? g_classes.find(lowerName(className)) : g_classes.end();
    if (it == g_classes.end()) {
      hs::setError(ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    wc = it->second.wc;
  }
  if (parent && !liveWindow(parent)) {
    hs::setError(ERROR_INVALID_WINDOW_HANDLE);
    return nullptr;
  }
  int qi = myQueue();
  RegionHeader* r = hs::region();
  if (qi < 0 || !r) {
    hs::setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  WindowRec* w = nullptr;
  {
    hs::RegionLock lock;
    for (int pass = 0; pass < 2 && !w; ++pass) {
      for (int k = 0; k < hs::kMaxWindows; ++k) {
        WindowRec& c = r->windows[(r->nextWindow + k) % hs::kMaxWindows];
        if (c.used && pass == 1 && !mine(&c) && !hs::alive(c.owner)) c.used = 0, hs::layoutChanged();
        if (!c.used) {
          w = &c;
          r->nextWindow = (r->nextWindow + k + 1) % hs::kMaxWindows;
          break;
        }
      }
    }
    if (!w) {
      hs::setError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    uint32_t gen = w->gen + 1;
    std::memset(w, 0, sizeof *w);
    w->gen = gen;
    w->used = 1;
    w->owner = hs::self();
    w->tid = hs::gettid();
    w->queue = qi;
    hs::u16copy(w->cls, hs::kClassChars, wc.lpszClassName);
    hs::u16copy(w->title, hs::kTitleChars, title ? title : u"");
    w->style = style;
    w->exStyle = exStyle;
    int sw = hs::profileInt("screen.width", 480), sh = hs::profileInt("screen.height", 800);
    w->x = x == CW_USEDEFAULT ? 0 : x;
    w->y = y == CW_USEDEFAULT ? 0 : y;
    w->w = width == CW_USEDEFAULT ? sw : width;
    w->h = height == CW_USEDEFAULT ? sh : height;
    w->parent = hs::addr32(parent);
    if (parent) w->activated = ++r->activations;  // a new child lies above its older siblings
    w->visible = (style & WS_VISIBLE) ? 1 : 0;
    w->enabled = (style & WS_DISABLED) ? 0 : 1;
    w->wndproc = reinterpret_cast<uintptr_t>(wc.lpfnWndProc);
    w->instance = reinterpret_cast<uintptr_t>(instance ? instance : wc.hInstance);
    w->id = reinterpret_cast<intptr_t>(menu);
    hs::layoutChanged();
  }
  HWND h = handleOf(w);
  CREATESTRUCTW cs{param, instance, menu, parent, w->h, w->w, w->y, w->x, static_cast<LONG>(style), title, className,
                   exStyle};
  if (callProc(w, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(h);
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (w->visible) {
    InvalidateRect(h, nullptr, TRUE);
    if (topLevel(w)) activate(h);
  }
  return h;
}

BOOL DestroyWindow(HWND hwnd) {
  WindowRec* w = liveWindow(hwnd);
  if (!w || !mine(w)) {
    hs::setError(w ? ERROR_ACCESS_DENIED : ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Children go first, then the window itself; what it covered is painted again once all have gone.
  static thread_local int t_destroying = 0;
  Cover cover = t_destroying ? Cover{} : coverOf(hwnd);
  RegionHeader* r = hs::region();
  std::vector<HWND> children;
  {
    hs::RegionLock lock;
    for (auto& c : r->windows)
      if (c.used && c.parent == hs::addr32(hwnd)) children.push_back(handleOf(&c));
  }
  ++t_destroying;
  for (HWND c : children) DestroyWindow(c);
  --t_destroying;
  callProc(w, WM_DESTROY, 0, 0);
  killTimersOf(hs::addr32(hwnd));
  hs::forgetComposition(hwnd);
  {
    hs::RegionLock lock;
    if (w->used) {
      w->used = 0;
      ++w->gen;
      hs::layoutChanged();
    }
    if (r->focus == hs::addr32(hwnd)) r->focus = 0;
    if (r->capture == hs::addr32(hwnd)) r->capture = 0;
  }
  // The window below becomes the foreground one before it hears to paint what was covered.
  passActivation(hwnd);
  uncover(cover);
  return TRUE;
}

BOOL IsWindow(HWND hwnd) { return liveWindow(hwnd) ? TRUE : FALSE; }

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CLOSE:
      DestroyWindow(hwnd);
      return 0;
    case WM_PAINT:
      ValidateRect(hwnd, nullptr);
      return 0;
    case WM_SETTEXT:
      return SetWindowTextW(hwnd, reinterpret_cast<LPCWSTR>(lParam));
    case WM_GETTEXT:
      return GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
    case WM_ERASEBKGND:
      return 1;
    default:
      return 0;
  }
}

LRESULT CallWindowProcW(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}

HWND FindWindowW(LPCWSTR className, LPCWSTR title) {
  RegionHeader* r = hs::region();
  if (!r) return nullptr;
  if (className && hs::u16len(className) >= hs::kClassChars) return nullptr;
  if (title && hs::u16len(title) >= hs::kTitleChars) return nullptr;
  std::vector<WindowRec*> candidates;
  {
    hs::RegionLock lock;
    for (auto& w : r->windows) {
      if (!w.used || w.parent) continue;
      if (className && !hs::u16equalNoCase(w.cls, className)) continue;
      if (title && lstrcmpW(w.title, title) != 0) continue;
      candidates.push_back(&w);
    }
  }
  for (WindowRec* w : candidates)
    if (liveWindow(handleOf(w))) return handleOf(w);
  return nullptr;
}

int GetClassNameW(HWND hwnd, LPWSTR buffer, int count) {
  WindowRec* w = liveWindow(hwnd);
  if (!w || !buffer || count <= 0) return 0;
  hs::u16copy(buffer, static_cast<size_t>(count), w->cls);
  return lstrlenW(buffer);
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int count) {
  WindowRec* w = liveWindow(hwnd);
  if (!w || !buffer || count <= 0) return 0;
  if (keepsOwnText(w)) return static_cast<int>(SendMessageW(hwnd, WM_GETTEXT, count, reinterpret_cast<LPARAM>(buffer)));
  hs::RegionLock lock;  // not half of a title another process sets meanwhile
  hs::u16copy(buffer, static_cast<size_t>(count), w->title);
  return lstrlenW(buffer);
}

int GetWindowTextLengthW(HWND hwnd) {
  WindowRec* w = liveWindow(hwnd);
  if (w && keepsOwnText(w)) return static_cast<int>(SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0));
  return w ? lstrlenW(w->title) : 0;
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) return FALSE;
  if (keepsOwnText(w)) return SendMessageW(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
  hs::RegionLock lock;
  hs::u16copy(w->title, hs::kTitleChars, text ? text : u"");
  return TRUE;
}

intptr_t GetWindowLongPtrW(HWND hwnd, int index) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) {
    hs::setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (index) {
    case GWL_WNDPROC:
      return static_cast<intptr_t>(w->wndproc);
    case GWL_STYLE:
      return static_cast<intptr_t>(w->style);
    case GWL_EXSTYLE:
      return static_cast<intptr_t>(w->exStyle);
    case GWL_USERDATA:
      return w->userData;
    case GWL_ID:
      return w->id;
    default:
      if (index >= 0 && index <= hs::kWindowExtra - 4) {
        int32_t v;
        std::memcpy(&v, reinterpret_cast<char*>(w->extra) + index, 4);
        return v;
      }
      hs::setError(ERROR_INVALID_PARAMETER);
      return 0;
  }
}

intptr_t SetWindowLongPtrW(HWND hwnd, int index, intptr_t value) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) {
    hs::setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  intptr_t old = GetWindowLongPtrW(hwnd, index);
  switch (index) {
    case GWL_WNDPROC:
      if (!mine(w)) return 0;  // a procedure only means something in its own process
      w->wndproc = static_cast<uint64_t>(value);
      break;
    case GWL_STYLE:
      w->style = static_cast<uint32_t>(value);
      hs::layoutChanged();
      break;
    case GWL_EXSTYLE:
      w->exStyle = static_cast<uint32_t>(value);
      hs::layoutChanged();
      break;
    case GWL_USERDATA:
      w->userData = value;
      break;
    case GWL_ID:
      w->id = value;
      break;
    default:
      if (index >= 0 && index <= hs::kWindowExtra - 4) {
        int32_t v = static_cast<int32_t>(value);
        std::memcpy(reinterpret_cast<char*>(w->extra) + index, &v, 4);
        break;
      }
      hs::setError(ERROR_INVALID_PARAMETER);
      return 0;
  }
  return old;
}

LONG GetWindowLongW(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrW(hwnd, index)); }
LONG SetWindowLongW(HWND hwnd, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(hwnd, index, value));
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) return 0;
  if (processId) *processId = static_cast<DWORD>(w->owner.pid);
  return static_cast<DWORD>(w->tid);
}

HWND GetParent(HWND hwnd) {
  WindowRec* w = liveWindow(hwnd);
  return w ? reinterpret_cast<HWND>(static_cast<uintptr_t>(w->parent)) : nullptr;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) return FALSE;
  BOOL was = w->visible ? TRUE : FALSE;
  Cover cover = cmd == SW_HIDE && was ? coverOf(hwnd) : Cover{};
  w->visible = cmd == SW_HIDE ? 0 : 1;
  if (w->visible != static_cast<uint32_t>(was)) hs::layoutChanged();
  if (w->visible && !was) {
    InvalidateRect(hwnd, nullptr, TRUE);
    if (topLevel(w) && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA) activate(hwnd);
  }
  if (!w->visible) passActivation(hwnd);
  uncover(cover);
  return was;
}

BOOL IsWindowVisible(HWND hwnd) {
  WindowRec* w = liveWindow(hwnd);
  return w && w->visible ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) return FALSE;
  if (w->dirty && mine(w)) SendMessageW(hwnd, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) return FALSE;
  BOOL wasDisabled = w->enabled ? FALSE : TRUE;
  w->enabled = enable ? 1 : 0;
  return wasDisabled;
}

BOOL SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) return FALSE;
  Cover cover = coverOf(hwnd);
  WindowRec before = *w;
  if (!(flags & SWP_NOMOVE)) w->x = x, w->y = y;
  if (!(flags & SWP_NOSIZE)) w->w = cx, w->h = cy;
  if (flags & SWP_SHOWWINDOW) w->visible = 1;
  if (flags & SWP_HIDEWINDOW) w->visible = 0;
  if (w->x != before.x || w->y != before.y || w->w != before.w || w->h != before.h || w->visible != before.visible) {
    hs::layoutChanged();
    uncover(cover);
  }
  if (mine(w) && !(flags & SWP_NOSIZE))
    SendMessageW(hwnd, WM_SIZE, 0, MAKELPARAM(static_cast<unsigned>(cx), static_cast<unsigned>(cy)));
  return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  if (!SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER)) return FALSE;
  if (repaint) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect) {
  WindowRec* w = liveWindow(hwnd);
  if (!w || !rect) return FALSE;
  // Right and bottom wrap as the handset's 32-bit sums do.
  auto wrap = [](int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); };
  *rect = RECT{w->x, w->y, wrap(w->x, w->w), wrap(w->y, w->h)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect) {
  WindowRec* w = liveWindow(hwnd);
  if (!w || !rect) return FALSE;
  *rect = RECT{0, 0, w->w, w->h};
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT*, BOOL) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) return FALSE;
  hs::RegionLock lock;
  w->dirty = 1;
  if (Queue* q = queueAt(w->queue)) hs::bump(&q->seq);
  return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) return FALSE;
  w->dirty = 0;
  return TRUE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  WindowRec* w = liveWindow(hwnd);
  if (!w || !ps) return nullptr;
  std::memset(ps, 0, sizeof *ps);
  ps->rcPaint = RECT{0, 0, w->w, w->h};
  w->dirty = 0;
  ps->hdc = GetDC(hwnd);
  return ps->hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  if (ps && ps->hdc) ReleaseDC(hwnd, ps->hdc);
  return TRUE;
}

BOOL SetForegroundWindow(HWND hwnd) {
  // The low bit asks for the window's owned windows too; handles are aligned, so it is never part of one.
  hwnd = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(hwnd) & ~static_cast<uintptr_t>(1));
  if (!liveWindow(hwnd)) return FALSE;
  activate(hwnd);
  return TRUE;
}

HWND GetForegroundWindow(void) {
  RegionHeader* r = hs::region();
  if (!r) return nullptr;
  HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(r->foreground));
  return liveWindow(h) ? h : nullptr;
}

HWND SetFocus(HWND hwnd) {
  RegionHeader* r = hs::region();
  if (!r) return nullptr;
  HWND old = reinterpret_cast<HWND>(static_cast<uintptr_t>(r->focus));
  if (hwnd && !liveWindow(hwnd)) return nullptr;
  r->focus = hs::addr32(hwnd);
  if (old && old != hwnd && liveWindow(old)) SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd) SendMessageW(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus(void) {
  RegionHeader* r = hs::region();
  if (!r) return nullptr;
  HWND h = reinterpret_cast<HWND>(static_cast<uintptr_t>(r->focus));
  return liveWindow(h) ? h : nullptr;
}

HWND GetActiveWindow(void) { return GetForegroundWindow(); }
HWND GetDesktopWindow(void) { return nullptr; }

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (!hwnd) return PostThreadMessageW(GetCurrentThreadId(), msg, wParam, lParam);
  if (carriesPointer(msg)) {  // what it points at lives only for the time of a send
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  RegionHeader* r = hs::region();
  if (!r) return FALSE;
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> all;
    {
      hs::RegionLock lock;
      for (auto& w : r->windows)
        if (w.used && !w.parent) all.push_back(handleOf(&w));
    }
    for (HWND h : all) PostMessageW(h, msg, wParam, lParam);
    return TRUE;
  }
  WindowRec* w = liveWindow(hwnd);
  if (!w) {
    hs::setError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  hs::RegionLock lock;
  hs::QueuedMsg m{hs::addr32(hwnd), msg, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam), hs::ticks(), 0, 0};
  return postTo(queueAt(w->queue), m) ? TRUE : FALSE;
}

BOOL PostThreadMessageW(DWORD threadId, UINT msg, WPARAM wParam, LPARAM lParam) {
  RegionHeader* r = hs::region();
  if (!r) return FALSE;
  if (carriesPointer(msg)) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (threadId == GetCurrentThreadId()) myQueue();
  hs::RegionLock lock;
  for (auto& q : r->queues) {
    // Thread ids are reused: a queue left by an ended process is not that thread's.
    if (!q.used || q.tid != static_cast<int>(threadId) || !hs::alive(q.owner)) continue;
    hs::QueuedMsg m{0, msg, static_cast<uint64_t>(wParam), static_cast<int64_t>(lParam), hs::ticks(), 0, 0};
    return postTo(&q, m) ? TRUE : FALSE;
  }
  hs::setError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// The longest text that WM_SETTEXT and WM_GETTEXT carry to another thread.
constexpr size_t kMaxSentTextChars = 1u << 16;

LRESULT SendMessageTimeoutW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            uintptr_t* result) {
  WindowRec* w = liveWindow(hwnd);
  if (!w) {
    hs::setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  if (mine(w) && w->tid == hs::gettid()) {
    LRESULT r = callProc(w, msg, wParam, lParam);
    if (result) *result = static_cast<uintptr_t>(r);
    return 1;
  }
  int qi = myQueue();
  if (qi < 0) return 0;
  // The message, and the data its parameters point at (copy data, a text to
  // set, room for a text to get), go to the receiver in the shared region: an
  // address of this process means nothing, or something else, in another.
  size_t extra = 0;
  const COPYDATASTRUCT* cds = nullptr;
  const char16_t* textIn = nullptr;
  size_t textChars = 0;      // WM_SETTEXT: the text and its end
  size_t roomChars = 0;      // WM_GETTEXT: the caller's buffer
  if (msg == WM_COPYDATA && lParam) {
    cds = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
    // A count without data would hand the receiver whatever the region held there.
    if (cds->cbData && !cds->lpData) {
      hs::setError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    extra = sizeof(COPYDATASTRUCT) + cds->cbData;
  } else if (msg == WM_SETTEXT && lParam) {
    textIn = reinterpret_cast<const char16_t*>(lParam);
    textChars = hs::u16len(textIn) + 1;
    if (textChars > kMaxSentTextChars) {
      hs::setError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    extra = textChars * sizeof(char16_t);
  } else if (msg == WM_GETTEXT && lParam && wParam) {
    roomChars = std::min<size_t>(wParam, kMaxSentTextChars);
    extra = roomChars * sizeof(char16_t);
  }
  auto* s = static_cast<hs::SentMsg*>(hs::sharedAlloc(sizeof(hs::SentMsg) + extra));
  if (!s) {
    hs::setError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  std::memset(s, 0, sizeof *s + extra);
  s->hwnd = hs::addr32(hwnd);
  s->message = msg;
  s->wParam = static_cast<uint64_t>(wParam);
  s->lParam = static_cast<int64_t>(lParam);
  s->sender = hs::self();
  if (cds) {
    auto* copy = reinterpret_cast<COPYDATASTRUCT*>(s + 1);
    copy->dwData = cds->dwData;
    copy->cbData = cds->cbData;
    copy->lpData = cds->cbData ? reinterpret_cast<char*>(copy + 1) : nullptr;
    if (cds->cbData && cds->lpData) std::memcpy(copy->lpData, cds->lpData, cds->cbData);
    s->lParam = reinterpret_cast<intptr_t>(copy);
  } else if (textIn) {
    std::memcpy(s + 1, textIn, textChars * sizeof(char16_t));
    s->lParam = reinterpret_cast<intptr_t>(s + 1);
  } else if (roomChars) {
    s->wParam = roomChars;
    s->lParam = reinterpret_cast<intptr_t>(s + 1);
  }
  // The window may go and its record be reused meanwhile: the receiver is
  // the queue it had when the message was sent.
  hs::ProcIdentity target = w->owner;
  int targetQueue = w->queue;
  {
    hs::RegionLock lock;
    Queue* q = queueAt(targetQueue);
    if (!q || !q->used) {
      hs::sharedFree(s);
      hs::setError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    s->next = 0;
    if (q->sentTail)
      static_cast<hs::SentMsg*>(hs::at(q->sentTail))->next = hs::offsetOf(s);
    else
      q->sentHead = hs::offsetOf(s);
    q->sentTail = hs::offsetOf(s);
    hs::bump(&q->seq);
  }
  uint32_t start = hs::ticks();
  for (;;) {
    if (__atomic_load_n(&s->done, __ATOMIC_SEQ_CST)) break;
    // Messages sent to this thread meanwhile are served, so two threads
    // sending to each other do not wait forever.
    runSentMessages(qi);
    hs::futexWait(&s->done, 0, 20);
    if (__atomic_load_n(&s->done, __ATOMIC_SEQ_CST)) break;
    bool expired = timeout != INFINITE && hs::ticks() - start >= timeout;
    if (expired || !hs::alive(target)) {
      hs::RegionLock lock;
      if (__atomic_load_n(&s->done, __ATOMIC_SEQ_CST)) break;  // answered just now
      bool freeIt = true;
      if (s->state == hs::kSentQueued) {
        // Still queued: unlink it, the receiver never sees it.
        Queue* q = queueAt(targetQueue);
        uint32_t prev = 0, cur = q ? q->sentHead : 0;
        while (cur && cur != hs::offsetOf(s)) {
          prev = cur;
          cur = static_cast<hs::SentMsg*>(hs::at(cur))->next;
        }
        if (cur) {
          if (prev)
            static_cast<hs::SentMsg*>(hs::at(prev))->next = s->next;
          else
            q->sentHead = s->next;
          if (q->sentTail == cur) q->sentTail = prev;
        }
      } else if (hs::alive(target)) {
        // The receiver runs it now and still writes the answer: it frees the block.
        s->state = hs::kSentAbandoned;
        freeIt = false;
      }
      if (freeIt) hs::sharedFree(s);
      hs::setError(ERROR_TIMEOUT);
      return 0;
    }
  }
  if (__atomic_load_n(&s->done, __ATOMIC_SEQ_CST) != 1) {  // the receiving thread ended
    hs::sharedFree(s);
    hs::setError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  LRESULT r = static_cast<LRESULT>(s->result);
  if (roomChars) {  // the text the receiver wrote, ended inside the caller's buffer
    auto* text = reinterpret_cast<char16_t*>(s + 1);
    text[roomChars - 1] = 0;
    std::memcpy(reinterpret_cast<char16_t*>(lParam), text, (hs::u16len(text) + 1) * sizeof(char16_t));
  }
  hs::sharedFree(s);
  if (result) *result = static_cast<uintptr_t>(r);
  return 1;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  uintptr_t result = 0;
  if (!SendMessageTimeoutW(hwnd, msg, wParam, lParam, 0, INFINITE, &result)) return 0;
  return static_cast<LRESULT>(result);
}

void PostQuitMessage(int exitCode) {
  int qi = myQueue();
  Queue* q = queueAt(qi);
  if (!q) return;
  hs::RegionLock lock;
  q->quit = 1;
  q->quitCode = exitCode;
  hs::bump(&q->seq);
}

BOOL GetMessageW(MSG* msg, HWND hwnd, UINT first, UINT last) {
  int qi = myQueue();
  if (!msg || qi < 0) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  Queue* q = queueAt(qi);
  for (;;) {
    uint32_t seq = 0;
    if (lookOnce(qi, msg, hwnd, first, last, true, &seq)) {
      noteRetrieved(msg);
      return msg->message == WM_QUIT ? FALSE : TRUE;
    }
    int wait = nextTimerWait(qi, hs::ticks());
    hs::futexWait(&q->seq, seq, wait < 0 ? 1000 : wait);
  }
}

BOOL PeekMessageW(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove) {
  int qi = myQueue();
  if (!msg || qi < 0) return FALSE;
  uint32_t seq = 0;
  MSG m;
  if (!lookOnce(qi, &m, hwnd, first, last, (remove & PM_REMOVE) != 0, &seq)) return FALSE;
  *msg = m;
  noteRetrieved(msg);
  return TRUE;
}

BOOL WaitMessage(void) {
  int qi = myQueue();
  Queue* q = queueAt(qi);
  if (!q) return FALSE;
  MSG m;
  uint32_t seq = 0;
  if (lookOnce(qi, &m, nullptr, 0, 0, false, &seq)) return TRUE;
  int wait = nextTimerWait(qi, hs::ticks());
  hs::futexWait(&q->seq, seq, wait < 0 ? -1 : wait);
  return TRUE;
}

LRESULT DispatchMessageW(const MSG* msg) {
  if (!msg) return 0;
  if (msg->message == WM_TIMER && msg->lParam) {
    // Any program may post a timer message with any address in it: only a
    // procedure this process set for that window's timer is called.
    if (TIMERPROC proc = timerProcOf(msg->hwnd, msg->wParam, msg->lParam))
      proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  WindowRec* w = liveWindow(msg->hwnd);
  if (!w || !mine(w)) return 0;
  if (g_keyFilter && g_keyFilter(msg)) return 0;
  hs::takeCompositionMessage(msg);
  return callProc(w, msg->message, msg->wParam, msg->lParam);
}

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || msg->message != WM_KEYDOWN) return FALSE;
  WPARAM vk = msg->wParam;
  WPARAM ch = 0;
  if ((vk >= '0' && vk <= '9') || vk == ' ' || vk == '\r' || vk == '\b')
    ch = vk;
  else if (vk >= 'A' && vk <= 'Z')
    ch = vk + 32;
  if (!ch) return FALSE;
  return PostMessageW(msg->hwnd, WM_CHAR, ch, msg->lParam);
}

DWORD GetMessagePos(void) { return t_msgPos; }
LONG GetMessageTime(void) { return t_msgTime; }

UINT RegisterWindowMessageW(LPCWSTR name) {
  RegionHeader* r = hs::region();
  if (!r || !name || !*name || hs::u16len(name) >= hs::kNameChars) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  hs::RegionLock lock;
  for (int i = 0; i < hs::kMaxAtoms; ++i) {
    if (!r->atoms[i].name[0]) {
      hs::u16copy(r->atoms[i].name, hs::kNameChars, name);
      return 0xC000u + static_cast<UINT>(i);
    }
    if (hs::u16equalNoCase(r->atoms[i].name, name)) return 0xC000u + static_cast<UINT>(i);
  }
  hs::setError(ERROR_NOT_ENOUGH_MEMORY);
  return 0;
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  int qi = -1;
  if (hwnd) {
    WindowRec* w = liveWindow(hwnd);
    if (!w || !mine(w)) {
      hs::setError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    qi = w->queue;
  } else {
    qi = myQueue();
    if (qi < 0) return 0;
  }
  if (elapse < 10) elapse = 10;
  std::lock_guard<std::mutex> g(g_timerLock);
  if (!hwnd) id = ++g_nextThreadTimer;
  uint32_t due = hs::ticks() + elapse;
  bool found = false;
  for (auto& t : g_timers) {
    if (t.hwnd == hs::addr32(hwnd) && t.id == id) {
      t.elapse = elapse, t.proc = proc, t.due = due, found = true;
      break;
    }
  }
  if (!found) g_timers.push_back(Timer{hs::addr32(hwnd), id, elapse, proc, due, qi});
  if (Queue* q = queueAt(qi)) hs::bump(&q->seq);
  return id ? id : 1;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  std::lock_guard<std::mutex> g(g_timerLock);
  for (auto it = g_timers.begin(); it != g_timers.end(); ++it) {
    if (it->hwnd == hs::addr32(hwnd) && it->id == id) {
      g_timers.erase(it);
      return TRUE;
    }
  }
  return FALSE;
}

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count) {
  if (!entries || count <= 0) return nullptr;
  auto* table = new std::vector<ACCEL>(entries, entries + count);
  return reinterpret_cast<HACCEL>(table);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  delete reinterpret_cast<std::vector<ACCEL>*>(table);
  return TRUE;
}

int TranslateAcceleratorW(HWND hwnd, HACCEL table, MSG* msg) {
  RegionHeader* r = hs::region();
  if (!table || !msg || !r || msg->message != WM_KEYDOWN) return 0;
  bool ctrl = (r->keys[0x11] & 0x80) != 0;
  for (const ACCEL& a : *reinterpret_cast<std::vector<ACCEL>*>(table)) {
    if (a.key != msg->wParam || ((a.fVirt & FCONTROL) != 0) != ctrl) continue;
    SendMessageW(hwnd, WM_COMMAND, a.cmd, 0);
    return 1;
  }
  return 0;
}

}  // extern "C"

namespace hs {

WindowRec* windowOf(HWND hwnd) { return liveWindow(hwnd); }

bool isTopLevel(const WindowRec& w) { return topLevel(&w); }

uint64_t stackKey(const WindowRec& w) {
  bool topmost = !w.parent && (w.exStyle & WS_EX_TOPMOST);
  return (static_cast<uint64_t>(topmost) << 32) | w.activated;
}

void layoutChanged() {
  if (RegionHeader* r = region()) __atomic_add_fetch(&r->layout, 1, __ATOMIC_SEQ_CST);
}

void setKeyFilter(bool (*filter)(const MSG*)) { g_keyFilter = filter; }

HWND topWindow(HWND except) {
  RegionHeader* r = region();
  if (!r) return nullptr;
  std::vector<std::pair<uint32_t, HWND>> candidates;
  {
    RegionLock lock;
    for (auto& w : r->windows)
      if (w.used && w.visible && topLevel(&w) && handleOf(&w) != except)
        candidates.emplace_back(w.activated, handleOf(&w));
  }
  std::sort(candidates.rbegin(), candidates.rend());
  for (const auto& c : candidates)
    if (liveWindow(c.second)) return c.second;
  return nullptr;
}

}  // namespace hs
