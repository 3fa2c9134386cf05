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
bool closeHandle(HANDLE h);

// The host descriptor behind a file handle (CreateFileW), -1 for anything else;
// device components (the serial port) work on it directly.
int fileDescriptor(HANDLE h);

// Wakes every wait of the handset (a waitable object changed).
void signalWaiters();

}  // namespace hs
