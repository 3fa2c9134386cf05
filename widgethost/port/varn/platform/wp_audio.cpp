// The audio player port over the media client functions and the script timer table.
#include "wp_audio.h"

#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "varn_kernel.h"
#include "windows.h"
#include "wp_mvx.h"
#include "wp_runtime.h"
#include "wp_timer.h"

namespace {

struct Slot {
  mvxCImpl* client;
  int handle;  // what callers hold; 0 for a free slot
  int32_t x, y, width, height;
  int32_t lastState;
  void* context;
  wpaudio_status_cb_t callback;
  char* title;
  char* path;
  const char* mime;
  int32_t duration;
  uint8_t repeat;
  uint8_t stopRequested;
  uint8_t seeking;
  int repeatTimer;  // the slot's pending repeat step (stop, then play again); 0 when none
  // Counts the caller's plays and stops: a play end posted by the player's thread under an older count belongs to a
  // play the caller has stopped or started again since.
  uint32_t plays;
};

const char* const kMimeList[] = {"audio/mp3", "audio/plm", "audio/wav"};

Slot g_slots[kWpAudioSlots];
// Bumped each time a slot is filled, so that a handle names one sound only.
uint32_t g_generation[kWpAudioSlots];
bool g_initialised = false;
// Guards the client, handle, repeat, stop-requested and play-count words of the slots, which the player's threads
// read to name the sound whose notice they post and what its play was when it ended; everything else in the table
// is the main thread's alone.
std::mutex g_tableLock;
std::thread::id g_mainThread;

// ---- Notices from the player's threads, posted to the main thread. ----

constexpr UINT kNoticeMessage = WM_USER + 0x3C7;
constexpr int kNoticeEvent = TKNL_EV_USER_BASE + 0x3C7;

struct Notice {
  int handle;
  MvxEvent event;
  // The sound as the player's thread found it: whether the play that ended was to loop, and the play count then.
  bool looping;
  uint32_t plays;
};
std::mutex g_noticeLock;
std::vector<Notice>& notices() {
  static auto* list = new std::vector<Notice>;
  return *list;
}
HWND g_noticeWindow = nullptr;
bool g_noticeCallbackSet = false;

bool onMainThread() { return std::this_thread::get_id() == g_mainThread; }

Slot* slotOfHandle(int handle) {
  if (!g_initialised || handle <= 0) return nullptr;
  Slot& s = g_slots[(handle - 1) % kWpAudioSlots];
  return s.handle == handle ? &s : nullptr;
}

Slot* slotOfClient(const mvxCImpl* client) {
  if (!g_initialised || !client) return nullptr;
  for (Slot& s : g_slots)
    if (s.client == client) return &s;
  return nullptr;
}

void deliver(Slot* s, int status) {
  if (s && s->callback) s->callback(s->handle, status, s->context);
}

// ---- Statuses delivered a moment later by a one-shot timer. ----

struct StatusRecord {
  int handle;
  int status;
};

void statusTimer(int id, intptr_t user) {
  wptimer_delete(id);
  auto* record = reinterpret_cast<StatusRecord*>(user);
  // A sound closed in the meantime hears nothing.
  Slot* s = slotOfHandle(record->handle);
  if (s) deliver(s, record->status);
  wp_free(record);
}

// On the main thread: the status after 10 ms (at once when no timer is free).
void deliverLater(Slot* s, int status) {
  auto* record = static_cast<StatusRecord*>(wp_malloc(sizeof(StatusRecord)));
  int id = record ? wptimer_create(statusTimer) : kWpTimerFull;
  if (id < 0) {
    wp_free(record);
    deliver(s, status);
    return;
  }
  record->handle = s->handle;
  record->status = status;
  wptimer_start(id, 10, reinterpret_cast<intptr_t>(record));
}

// ---- Endless repetition: on a play end the sound is stopped, and on that stop played again. ----

void cancelRepeat(Slot* s) {
  if (s->repeatTimer > 0) wptimer_delete(s->repeatTimer);
  s->repeatTimer = 0;
}

void repeatStep(int id, intptr_t user, int32_t (*step)(mvxCImpl*)) {
  wptimer_delete(id);
  Slot* s = slotOfHandle(static_cast<int>(user));
  if (!s || s->repeatTimer != id) return;
  s->repeatTimer = 0;
  if (!s->stopRequested) step(s->client);
}

void repeatStopTimer(int id, intptr_t user) { repeatStep(id, user, GMVX_Stop); }
void repeatPlayTimer(int id, intptr_t user) { repeatStep(id, user, GMVX_Play); }

// Each sound keeps its own pending step, so sounds that end together all loop.
void armRepeat(Slot* s, wptimer_cb step) {
  cancelRepeat(s);
  int id = wptimer_create(step);
  if (id < 0) return;
  s->repeatTimer = id;
  wptimer_start(id, 1, s->handle);
}

// On the main thread: what a notice means for the sound. Notices that came from the player's threads hand
// their statuses on through the timer, as play ends always do. `looping` tells whether a play end ends a loop: the
// sound repeats and no stop was asked for when the play ended.
void handleNotice(Slot* s, const MvxEvent& e, bool posted, bool looping) {
  switch (e.m_nEvent) {
    case GMVX_EVENT_STATE_CHANGED:
      s->lastState = e.m_nParam2;
      if (e.m_nParam2 == GMVX_STATE_PLAY) {
        deliver(s, WPAUDIO_PLAYING);
      } else if (e.m_nParam2 == GMVX_STATE_PAUSE) {
        deliver(s, WPAUDIO_PAUSED);
      } else if (e.m_nParam2 == GMVX_STATE_STOP) {
        if (s->repeat && !s->stopRequested)
          armRepeat(s, repeatPlayTimer);
        else
          deliver(s, WPAUDIO_STOPPED);
      }
      return;
    case GMVX_EVENT_PLAY_END:
      if (looping)
        armRepeat(s, repeatStopTimer);
      else
        deliverLater(s, WPAUDIO_ENDED);
      return;
    case GMVX_EVENT_ERROR:
      if (posted)
        deliverLater(s, WPAUDIO_ERROR);
      else
        deliver(s, WPAUDIO_ERROR);
      return;
    default:
      return;
  }
}

void drainNotices() {
  std::vector<Notice> taken;
  {
    std::lock_guard<std::mutex> hold(g_noticeLock);
    taken.swap(notices());
  }
  for (const Notice& n : taken) {
    Slot* s = slotOfHandle(n.handle);
    if (!s) continue;
    // A loop's end reaches the main thread only when its messages are next dispatched: a stop (or a new play) the
    // caller asked for in the meantime has ended that loop already, and reports its own status; the end is not
    // the sound's.
    if (n.event.m_nEvent == GMVX_EVENT_PLAY_END && n.looping && n.plays != s->plays) continue;
    handleNotice(s, n.event, true, n.looping);
  }
}

// A loop that dispatches its events reaches the window; one that only gives them the default processing reaches
// the message callback. Either way the queue is drained once per notice.
LRESULT noticeWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg != kNoticeMessage) return DefWindowProcW(hwnd, msg, wParam, lParam);
  drainNotices();
  return 0;
}

int noticeEvent(TKNL_Msg*, intptr_t) {
  drainNotices();
  return 1;
}

void makeNoticeWindow() {
  if (!g_noticeCallbackSet) g_noticeCallbackSet = TKNL_RegisterMessageCallback(noticeEvent, kNoticeEvent, 0) >= 0;
  if (g_noticeWindow) return;
  WNDCLASSW wc{};
  wc.lpfnWndProc = noticeWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = u"WidgetAudioWnd";
  if (!RegisterClassW(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return;
  HWND window = CreateWindowExW(0, wc.lpszClassName, u"", 0, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  std::lock_guard<std::mutex> hold(g_noticeLock);
  g_noticeWindow = window;
}

// On a player's thread: the notice is queued for the main thread, named by the sound's handle.
void post(const mvxCImpl* client, const MvxEvent& e) {
  Notice notice{0, e, false, 0};
  {
    std::lock_guard<std::mutex> hold(g_tableLock);
    for (const Slot& s : g_slots) {
      if (s.client != client) continue;
      notice.handle = s.handle;
      notice.looping = s.repeat && !s.stopRequested;
      notice.plays = s.plays;
    }
  }
  if (notice.handle <= 0) return;
  std::lock_guard<std::mutex> hold(g_noticeLock);
  notices().push_back(notice);
  if (g_noticeWindow) PostMessageW(g_noticeWindow, kNoticeMessage, 0, 0);
}

char* copyOf(const char* text) {
  size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(wp_malloc(n + 1));
  if (copy) std::memcpy(copy, text, n + 1);
  return copy;
}

// Gives the slot back: its pending repeat step goes, the copies are freed, the handle is never valid again.
void release(Slot* s) {
  cancelRepeat(s);
  wp_free(s->title);
  wp_free(s->path);
  std::lock_guard<std::mutex> hold(g_tableLock);
  *s = Slot{};
}

Slot* findFree() {
  if (!g_initialised) return nullptr;
  for (Slot& s : g_slots)
    if (s.handle == 0) return &s;
  return nullptr;
}

int checked(int handle, int32_t (*operation)(mvxCImpl*)) {
  Slot* s = slotOfHandle(handle);
  if (!s) return -1;
  return operation(s->client) == GMVX_OK ? 0 : -1;
}

}  // namespace

void wpaudio_init(void) {
  g_mainThread = std::this_thread::get_id();
  MvxInitParam init{0, kMvxPlayerKind};
  GMVX_Init(&init);
  {
    std::lock_guard<std::mutex> hold(g_tableLock);
    for (Slot& s : g_slots) s = Slot{};
  }
  makeNoticeWindow();
  g_initialised = true;
}

void wpaudio_exit(void) {
  if (g_initialised) {
    for (Slot& s : g_slots) {
      if (!s.handle) continue;
      GMVX_Close(s.client);
      GMVX_Destroy(s.client);
      release(&s);
    }
  }
  GMVX_Deinit();
  std::lock_guard<std::mutex> hold(g_noticeLock);
  notices().clear();
}

void wpaudio_start_hook(void) {}
void wpaudio_exit_hook(void) {}
void wpaudio_pause_hook(int) {}

const char* wpaudio_find_mime(const char* mime) {
  if (!mime) return nullptr;
  for (const char* entry : kMimeList)
    if (wp_stricmp(mime, entry) == 0) return entry;
  return nullptr;
}

int wpaudio_open(const char* path, const char* mime, wpaudio_status_cb_t callback, void* context) {
  const char* entry = wpaudio_find_mime(mime);
  if (!entry || !path) return -1;
  if (g_initialised) {
    for (Slot& s : g_slots)
      if (s.handle && s.path && std::strcmp(s.path, path) == 0) return s.handle;
  }
  Slot* s = findFree();
  if (!s) return -1;
  MvxCreateParam create{0, wpaudio_event_handler, 0, 0, 0, 0, 0, 0};
  mvxCImpl* client = GMVX_Create(&create);
  if (!client) return -1;
  char* pathCopy = copyOf(path);
  if (!pathCopy) {
    GMVX_Destroy(client);
    return -1;
  }
  auto index = static_cast<uint32_t>(s - g_slots);
  // Handles stay positive ints: the generation wraps long before the product would overflow.
  g_generation[index] = (g_generation[index] + 1) % (0x7FFFFFFF / kWpAudioSlots);
  {
    std::lock_guard<std::mutex> hold(g_tableLock);
    *s = Slot{};
    s->client = client;
    s->handle = static_cast<int>(g_generation[index] * kWpAudioSlots + index + 1);
  }
  s->callback = callback;
  s->context = context;
  s->path = pathCopy;
  s->mime = entry;

  MvxUrlSource source{0, path, entry, 0, 0};
  MvxOpenParam open{0, kMvxSourceUrl, &source, 0, 0};
  if (GMVX_Open(client, &open) == GMVX_FAIL) {
    GMVX_Destroy(client);
    release(s);
    return -1;
  }
  char title[256] = {};
  GMVX_GetContentsInfoByName(client, "TITLE", 255, title);
  int32_t duration = 0;
  if (GMVX_GetContentsInfoByName(client, "DURATION", 0, &duration) != GMVX_OK) duration = 0;
  s->title = copyOf(title);
  s->duration = duration;
  return s->handle;
}

int wpaudio_close(int handle, int unload) {
  Slot* s = slotOfHandle(handle);
  if (!s) return -1;
  if (!unload) return 0;
  if (GMVX_Close(s->client) != GMVX_OK) return -1;
  GMVX_Destroy(s->client);
  release(s);
  return 0;
}

int wpaudio_play(int handle, int repeat) {
  Slot* s = slotOfHandle(handle);
  if (!s) return -1;
  {
    std::lock_guard<std::mutex> hold(g_tableLock);
    s->repeat = repeat ? 1 : 0;
    s->stopRequested = 0;
    ++s->plays;
  }
  return GMVX_Play(s->client) == GMVX_OK ? 0 : -1;
}

int wpaudio_pause(int handle) { return checked(handle, GMVX_Pause); }
int wpaudio_resume(int handle) { return checked(handle, GMVX_Resume); }

int wpaudio_stop(int handle) {
  Slot* s = slotOfHandle(handle);
  if (!s) return -1;
  {
    std::lock_guard<std::mutex> hold(g_tableLock);
    s->stopRequested = 1;
    ++s->plays;
  }
  cancelRepeat(s);
  return GMVX_Stop(s->client) == GMVX_OK ? 0 : -1;
}

int wpaudio_seek(int handle, int ms) {
  Slot* s = slotOfHandle(handle);
  if (!s || s->seeking) return -1;
  s->seeking = 1;
  int rc = GMVX_Seek(s->client, ms) == GMVX_OK ? 0 : -1;
  s->seeking = 0;
  return rc;
}

int wpaudio_get_position(int handle) {
  Slot* s = slotOfHandle(handle);
  if (!s) return -1;
  int32_t ms = GMVX_GetCurrentPlayTime(s->client);
  return ms < 0 ? -1 : ms;
}

int wpaudio_get_volume(int handle) {
  Slot* s = slotOfHandle(handle);
  if (!s) return -1;
  int32_t v = GMVX_GetAudioVolume(s->client);
  return v < 0 ? -1 : v;
}

void wpaudio_set_volume(int handle, int volume) {
  Slot* s = slotOfHandle(handle);
  if (!s || s->lastState != GMVX_STATE_PLAY) return;
  int v = volume < 0 ? 0 : volume > 100 ? 100 : volume;
  v -= v % 10;
  if (GMVX_GetAudioVolume(s->client) != v) GMVX_SetAudioVolume(s->client, v);
}

int wpaudio_set_rect(int handle, int x, int y, int width, int height) {
  Slot* s = slotOfHandle(handle);
  if (!s) return -1;
  s->x = x;
  s->y = y;
  s->width = width;
  s->height = height;
  if (GMVX_ChangeDisplayPos(s->client, x, y) != GMVX_OK) return -1;
  return GMVX_CanvasResize(s->client, width, height) == GMVX_OK ? 0 : -1;
}

int wpaudio_zoom(int handle, int percent) {
  Slot* s = slotOfHandle(handle);
  if (!s) return -1;
  int64_t w = int64_t{s->width} * percent / 100, h = int64_t{s->height} * percent / 100;
  return GMVX_CanvasResize(s->client, static_cast<int32_t>(w), static_cast<int32_t>(h)) == GMVX_OK ? 0 : -1;
}

int wpaudio_rotate(int handle, int rotation) {
  Slot* s = slotOfHandle(handle);
  if (!s) return -1;
  int32_t value = rotation;
  MvxProperty command{0, "ROTATION", &value, 0};
  return GMVX_Command(s->client, &command) == GMVX_OK ? 0 : -1;
}

int wpaudio_get_info(int handle, wpaudio_info_t* info) {
  Slot* s = slotOfHandle(handle);
  if (!s || !info) return -1;
  info->title = s->title;
  info->mime = s->mime;
  info->duration = s->duration;
  return 0;
}

int wpaudio_event_handler(mvxCImpl* client, MvxEvent* event) {
  if (!event || !client) return 0;
  int32_t code = event->m_nEvent;
  if (code != GMVX_EVENT_STATE_CHANGED && code != GMVX_EVENT_PLAY_END && code != GMVX_EVENT_ERROR) return 0;
  if (!onMainThread()) {
    post(client, *event);
    return 0;
  }
  Slot* s = slotOfClient(client);
  if (s) handleNotice(s, *event, false, s->repeat && !s->stopRequested);
  return 0;
}

int wpaudio_used(void) {
  if (!g_initialised) return 0;
  int n = 0;
  for (const Slot& s : g_slots) n += s.handle != 0;
  return n;
}
