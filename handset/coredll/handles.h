// Kernel handles of one process: events, mutexes, threads, processes, files,
// mappings and searches, each checked before use.
#pragma once
#include <atomic>
#include <cstdint>

#include "ce_types.h"

namespace hs {

enum class Kind { Event, Mutex, Semaphore, Thread, Process, Mapping, File, Find, Snapshot };

struct HandleObj {
  explicit HandleObj(Kind k) : kind(k) {}
  virtual ~HandleObj() = default;
  const Kind kind;
  // The open handle and every wait on it: closing a handle another thread
  // waits on ends the handle, the object goes when the last wait returns.
  std::atomic<int> uses{1};
};

HANDLE newHandle(HandleObj* obj);
// The object of a handle when it is open and of that kind; null otherwise.
HandleObj* lookup(HANDLE h);
// The object of an open handle with one more use (null when the handle is
// not open); `unhold` ends the use.
HandleObj* hold(HANDLE h);
void unhold(HandleObj* o);
template <typename T>
T* lookupAs(HANDLE h, Kind k) {
  HandleObj* o = lookup(h);
  return o && o->kind == k ? static_cast<T*>(o) : nullptr;
}

// The object of an open handle of that kind, held for as long as this lives:
// another thread's CloseHandle meanwhile ends the handle, not the object
// under the call. Empty when the handle is not open or of another kind.
template <typename T>
class Held {
 public:
  Held(HANDLE h, Kind k) : obj_(hold(h)) {
    if (obj_ && obj_->kind != k) {
      unhold(obj_);
      obj_ = nullptr;
    }
  }
  ~Held() {
    if (obj_) unhold(obj_);
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  explicit operator bool() const { return obj_ != nullptr; }
  T* get() const { return static_cast<T*>(obj_); }
  T* operator->() const { return get(); }

 private:
  HandleObj* obj_;
};
bool closeHandle(HANDLE h);

// The host descriptor behind a file handle (CreateFileW), -1 for anything else;
// device components (the serial port) work on it directly.
int fileDescriptor(HANDLE h);

// Wakes every wait of the handset (a waitable object changed).
void signalWaiters();

}  // namespace hs
