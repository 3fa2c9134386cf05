// The audio player port: one process-wide table of 64 sound slots, each a media client opened on one file,
// named to callers by small positive handles (slot and generation: a handle of a sound that has gone never names
// a later one). Statuses reach the caller's callback on the main thread only: what the player reports from its
// own threads is posted to the main thread first.
//
// The port's functions run on the main thread.
#pragma once

#include <cstdint>

struct MvxEvent;
class mvxCImpl;

constexpr int kWpAudioSlots = 64;

// Statuses given to the status callback.
enum {
  WPAUDIO_PLAYING = 1,
  WPAUDIO_PAUSED = 2,
  WPAUDIO_STOPPED = 3,
  WPAUDIO_ENDED = 4,
  WPAUDIO_ERROR = -2,
};

typedef void (*wpaudio_status_cb_t)(int handle, int status, void* context);

// What wpaudio_get_info writes: the title, a word left alone, the MIME type and the duration in ms.
struct wpaudio_info_t {
  const char* title;
  intptr_t unused;
  const char* mime;
  int32_t duration;
};

// Brought up by the package layer's first acquisition and shut down by its last.
void wpaudio_init(void);
void wpaudio_exit(void);
void wpaudio_start_hook(void);
void wpaudio_exit_hook(void);
// Run with 0 before a widget's pause event and with 1 before its resume event.
void wpaudio_pause_hook(int resume);

// The handle, or -1 (unknown MIME type, null path, table full or not initialised, open failing). The same path
// opened again answers the same handle; its statuses keep going to its first opener.
int wpaudio_open(const char* path, const char* mime, wpaudio_status_cb_t callback, void* context);
// With unload set the sound is closed and its slot freed; without, the handle is only checked.
int wpaudio_close(int handle, int unload);
int wpaudio_play(int handle, int repeat);
int wpaudio_pause(int handle);
int wpaudio_resume(int handle);
int wpaudio_stop(int handle);
int wpaudio_seek(int handle, int ms);
int wpaudio_get_position(int handle);
int wpaudio_get_volume(int handle);
// Only while the sound plays: clamped to 0..100 and rounded down to a multiple of 10.
void wpaudio_set_volume(int handle, int volume);
int wpaudio_set_rect(int handle, int x, int y, int width, int height);
int wpaudio_zoom(int handle, int percent);
int wpaudio_rotate(int handle, int rotation);
int wpaudio_get_info(int handle, wpaudio_info_t* info);
// The MIME list's own string for a type, or null.
const char* wpaudio_find_mime(const char* mime);
// The event callback of every client the port creates.
int wpaudio_event_handler(mvxCImpl* client, MvxEvent* event);

// How many slots hold a sound (for tests and diagnostics).
int wpaudio_used(void);
