// Threads, critical sections, events, mutexes, semaphores and waits. Events,
// mutexes and semaphores live in the shared region so that named ones are
// shared by every process of the handset.
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "windows.h"
#include "handles.h"
#include "internal.h"
#include "region.h"
#include "sync_objects.h"

namespace hs {
namespace {

// Every handle lookup, hold, insert and erase takes this lock. That means a handle cannot be
// erased between being found and having its use count raised in hold.
std::mutex g_handleLock;
// Holds the address of every registered handle object, and a HANDLE is accepted only while its
// address is in here. The set is allocated once and never deleted, so it stays usable from code
// that runs during static destruction.
std::unordered_set<HandleObj*>& handles() {
  static auto* set = new std::unordered_set<HandleObj*>();
  return *set;
}

// The state of one thread made by CreateThread, shared by the running thread and its ThreadHandle.
// Whichever side drops refs to zero deletes it: threadMain or ExitThread on the thread's side, the
// handle's destructor on the other.
struct ThreadObj : HandleObj {
  ThreadObj() : HandleObj(Kind::Thread) {}
  pthread_t thread{};
  std::atomic<int> refs{2};  // the handle and the running thread
  // Set only after code is stored. A wait that sees done reads the final exit code.
  std::atomic<bool> done{false};
  // Stays STILL_ACTIVE until the start routine returns or ExitThread runs, so that is what
  // GetExitCodeThread reports while the thread is still running.
  std::atomic<DWORD> code{STILL_ACTIVE};
  // Zero until the new thread stores its id. CreateThread waits on this word with futexWait until
  // it changes.
  std::atomic<int> tid{0};
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID param = nullptr;
};

// The thread object outlives its handle while the thread runs.
struct ThreadHandle : HandleObj {
  explicit ThreadHandle(ThreadObj* t) : HandleObj(Kind::Thread), obj(t) {}
  // Drops the handle's one reference. If the thread has already finished, this deletes the
  // ThreadObj; otherwise the thread's exit path deletes it later.
  ~ThreadHandle() override {
    if (--obj->refs == 0) delete obj;
  }
  ThreadObj* obj;
};

// Points to the calling thread's ThreadObj on threads started by CreateThread and is null on every
// other thread. On those other threads, ExitThread only calls pthread_exit.
thread_local ThreadObj* t_self = nullptr;

// Publishes the tid and wakes CreateThread, then runs the start routine. After that it stores the
// exit code, sets done, wakes waiters and drops the thread's reference.
void* threadMain(void* p) {
  auto* t = static_cast<ThreadObj*>(p);
  t_self = t;
  t->tid = hs::gettid();
  hs::futexWakeAll(reinterpret_cast<uint32_t*>(&t->tid));
  DWORD code = t->start(t->param);
  t->code = code;
  t->done = true;
  // Bumps the shared sequence so that waits in any process look again and see done.
  signalWaiters();
  if (--t->refs == 0) delete t;
  return nullptr;
}

}  // namespace

// The object's own address is the HANDLE value. After insertion, lookup, hold and closeHandle
// accept it.
HANDLE newHandle(HandleObj* obj) {
  std::lock_guard<std::mutex> g(g_handleLock);
  handles().insert(obj);
  return static_cast<HANDLE>(obj);
}

// Returns the object only while it is registered. No use is taken, so the pointer is good only as
// long as nobody closes the handle.
HandleObj* lookup(HANDLE h) {
  auto* o = static_cast<HandleObj*>(h);
  std::lock_guard<std::mutex> g(g_handleLock);
  return handles().count(o) ? o : nullptr;
}

// Raises uses while still under the lock. A closeHandle racing with this call then cannot delete
// the object before the caller's matching unhold.
HandleObj* hold(HANDLE h) {
  auto* o = static_cast<HandleObj*>(h);
  std::lock_guard<std::mutex> g(g_handleLock);
  if (!handles().count(o)) return nullptr;
  ++o->uses;  // the handle's own use keeps it above zero until here
  return o;
}

// Each hold and the registration itself count as one use, and the last unhold deletes the object.
void unhold(HandleObj* o) {
  if (--o->uses == 0) delete o;
}

// Erasing first stops any new hold from finding the object; the handle's own use is dropped after
// the lock is released. Closing an unknown or already closed value finds nothing and returns
// false.
bool closeHandle(HANDLE h) {
  auto* o = static_cast<HandleObj*>(h);
  {
    std::lock_guard<std::mutex> g(g_handleLock);
    if (!handles().erase(o)) return false;
  }
  unhold(o);
  return true;
}

// Waits in every process sleep on syncSeq, so every state change that could satisfy a wait must
// call this after the change. Without a region it does nothing.
void signalWaiters() {
  if (RegionHeader* r = region()) bump(&r->syncSeq);
}

}  // namespace hs

using hs::Kind;

extern "C" {

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, DWORD stackSize, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD,
                    DWORD* threadId) {
  // A missing start routine fails with ERROR_INVALID_PARAMETER before anything is allocated.
  if (!start) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // When allocation fails, the function returns null without setting a last error.
  auto* t = new (std::nothrow) hs::ThreadObj();
  if (!t) return nullptr;
  t->start = start;
  t->param = param;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  // Sizes below 65536 keep the pthread default stack size.
  if (stackSize >= 65536) pthread_attr_setstacksize(&attr, stackSize);
  // The thread is never joined. Its end is observed only through done and code.
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  int rc = pthread_create(&t->thread, &attr, hs::threadMain, t);
  pthread_attr_destroy(&attr);
  // The thread never ran, so nobody else holds either reference and t is deleted directly.
  if (rc != 0) {
    delete t;
    hs::setError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  while (t->tid.load() == 0) hs::futexWait(reinterpret_cast<uint32_t*>(&t->tid), 0, 10);
  // By this point the loop above has seen a nonzero tid, so the value written is the new thread's
  // real id.
  if (threadId) *threadId = static_cast<DWORD>(t->tid.load());
  return hs::newHandle(new hs::ThreadHandle(t));
}

// Does the same work as the tail of threadMain, but from inside the start routine. pthread_exit
// then never returns into threadMain, so the reference is dropped only once.
void ExitThread(DWORD code) {
  if (hs::ThreadObj* t = hs::t_self) {
    t->code = code;
    t->done = true;
    hs::signalWaiters();
    if (--t->refs == 0) delete t;
  }
  pthread_exit(nullptr);
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* code) {
  hs::Held<hs::ThreadHandle> h(thread, Kind::Thread);
  // A null code pointer is reported as ERROR_INVALID_HANDLE as well.
  if (!h || !code) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *code = h->obj->code.load();
  return TRUE;
}

DWORD GetCurrentThreadId(void) { return static_cast<DWORD>(hs::gettid()); }
DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(getpid()); }
// Pseudo-handles -1 and -2 are never passed to newHandle. Waits and CloseHandle on them therefore
// fail with ERROR_INVALID_HANDLE.
HANDLE GetCurrentProcess(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }
HANDLE GetCurrentThread(void) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-2)); }

// The pthread mutex is built in place inside the critical section's opaque storage.
static_assert(sizeof(pthread_mutex_t) <= sizeof(CRITICAL_SECTION), "a critical section holds a mutex");

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
  if (!cs) return;
  pthread_mutexattr_t a;
  pthread_mutexattr_init(&a);
  // The mutex is recursive: the owning thread may enter again, and each enter needs its own leave.
  pthread_mutexattr_settype(&a, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(reinterpret_cast<pthread_mutex_t*>(cs->opaque), &a);
  pthread_mutexattr_destroy(&a);
}
void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  if (cs) pthread_mutex_destroy(reinterpret_cast<pthread_mutex_t*>(cs->opaque));
}
void EnterCriticalSection(CRITICAL_SECTION* cs) {
  if (cs) pthread_mutex_lock(reinterpret_cast<pthread_mutex_t*>(cs->opaque));
}
BOOL TryEnterCriticalSection(CRITICAL_SECTION* cs) {
  // Returns FALSE for a null section or when another thread owns it. The owning thread succeeds
  // again because the mutex is recursive.
  return cs && pthread_mutex_trylock(reinterpret_cast<pthread_mutex_t*>(cs->opaque)) == 0 ? TRUE : FALSE;
}
void LeaveCriticalSection(CRITICAL_SECTION* cs) {
  if (cs) pthread_mutex_unlock(reinterpret_cast<pthread_mutex_t*>(cs->opaque));
}

// The init lambda runs only when a new object is made. An existing named event keeps its state,
// and the open's ERROR_ALREADY_EXISTS or ERROR_SUCCESS stays as the last error.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  hs::SyncObject* o = hs::openSyncObject(hs::kNamedEvent, name, true, [&](hs::SyncObject& n) {
    n.manual = manualReset ? 1 : 0;
    n.signaled = initialState ? 1 : 0;
    return true;
  });
  if (!o) return nullptr;
  return hs::newHandle(new hs::SyncHandle(Kind::Event, o));
}

// The shared object of an event, mutex or semaphore handle, held for the
// length of the call (another thread may close the handle meanwhile).
struct SyncOf {
  // Sets ERROR_INVALID_HANDLE when the handle cannot be held as the requested kind.
  SyncOf(HANDLE h, Kind k) : handle(h, k) {
    if (!handle) hs::setError(ERROR_INVALID_HANDLE);
  }
  hs::SyncObject* get() const { return handle ? handle->obj : nullptr; }
  hs::Held<hs::SyncHandle> handle;
};

BOOL SetEvent(HANDLE event) {
  SyncOf held(event, Kind::Event);
  hs::SyncObject* o = held.get();
  if (!o) return FALSE;
  {
    // The state changes under the region lock and waiters are woken after it is released. Each
    // waiter checks the state again under the same lock.
    hs::RegionLock lock;
    o->signaled = 1;
  }
  hs::signalWaiters();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  SyncOf held(event, Kind::Event);
  hs::SyncObject* o = held.get();
  if (!o) return FALSE;
  // Nothing is woken, because clearing an event cannot satisfy any wait.
  hs::RegionLock lock;
  o->signaled = 0;
  return TRUE;
}

BOOL PulseEvent(HANDLE event) {
  // Waiters that are waiting now are released; without waiters nothing stays set.
  if (!SetEvent(event)) return FALSE;
  // Gives threads already blocked on the event a chance to run tryWait and take it before the
  // reset.
  Sleep(1);
  return ResetEvent(event);
}

BOOL SetEventData(HANDLE event, DWORD data) {
  SyncOf held(event, Kind::Event);
  hs::SyncObject* o = held.get();
  if (!o) return FALSE;
  hs::RegionLock lock;
  // The value is stored in the count field, which tryWait reads only for semaphores.
  o->count = static_cast<int32_t>(data);
  return TRUE;
}

DWORD GetEventData(HANDLE event) {
  SyncOf held(event, Kind::Event);
  hs::SyncObject* o = held.get();
  if (!o) return 0;
  hs::RegionLock lock;
  return static_cast<DWORD>(o->count);
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name) {
  hs::SyncObject* o = hs::openSyncObject(hs::kNamedMutex, name, true, [&](hs::SyncObject& n) {
    // Runs only for a newly made mutex. Ownership of an existing named mutex is settled below.
    if (initialOwner) n.owner = hs::self(), n.ownerTid = hs::gettid(), n.recursion = 1;
    return true;
  });
  if (!o) return nullptr;
  // The open's result is restored before returning, so the caller sees ERROR_ALREADY_EXISTS or
  // ERROR_SUCCESS.
  DWORD err = GetLastError();
  // For an existing mutex: if it is free or its owner thread is gone, the caller takes it. If the
  // caller already owns it, recursion is raised. If another live thread owns it, the handle is
  // returned without ownership.
  if (initialOwner && err == ERROR_ALREADY_EXISTS) {
    hs::RegionLock lock;
    if (!o->recursion || !hs::threadAlive(o->owner, o->ownerTid)) {
      o->owner = hs::self();
      o->ownerTid = hs::gettid();
      o->recursion = 1;
    } else if (o->owner.pid == hs::self().pid && o->ownerTid == hs::gettid()) {
      ++o->recursion;
    }
  }
  SetLastError(err);
  return hs::newHandle(new hs::SyncHandle(Kind::Mutex, o));
}

BOOL ReleaseMutex(HANDLE mutex) {
  SyncOf held(mutex, Kind::Mutex);
  hs::SyncObject* o = held.get();
  if (!o) return FALSE;
  {
    hs::RegionLock lock;
    // Only the owning thread may release, and an unowned mutex (recursion zero) cannot be
    // released.
    if (!o->recursion || o->owner.pid != hs::self().pid || o->ownerTid != hs::gettid()) {
      hs::setError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    // Each successful wait or initial ownership needs one release. The last release clears the
    // owner so that tryWait sees the mutex as free.
    if (--o->recursion == 0) o->owner = hs::ProcIdentity{0, 0}, o->ownerTid = 0;
  }
  hs::signalWaiters();
  return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum, LPCWSTR name) {
  // Example: initial 3 with maximum 2 is rejected here, before any slot is taken.
  if (maximum <= 0 || initial < 0 || initial > maximum) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  hs::SyncObject* o = hs::openSyncObject(hs::kNamedSemaphore, name, true, [&](hs::SyncObject& n) {
    n.count = initial, n.maximum = maximum;
    return true;
  });
  if (!o) return nullptr;
  return hs::newHandle(new hs::SyncHandle(Kind::Semaphore, o));
}

BOOL ReleaseSemaphore(HANDLE sem, LONG count, LONG* previous) {
  SyncOf held(sem, Kind::Semaphore);
  hs::SyncObject* o = held.get();
  if (!o || count <= 0) return FALSE;
  {
    hs::RegionLock lock;
    // Written as a subtraction so the sum is never formed. Example: maximum 5, count 4, release 2:
    // 2 > 1, so the call fails and count stays 4.
    if (count > o->maximum - o->count) {
      hs::setError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (previous) *previous = o->count;
    o->count += count;
  }
  hs::signalWaiters();
  return TRUE;
}

// One try at the objects; holds the region lock. Returns the wait result or
// WAIT_TIMEOUT when the wait is not satisfied yet.
static DWORD tryWait(const std::vector<hs::HandleObj*>& objs, BOOL waitAll) {
  // The caller's identity and tid, compared against mutex owners in both lambdas.
  hs::ProcIdentity me = hs::self();
  int tid = hs::gettid();
  // Reports whether one object would satisfy the wait, without changing it. It sets abandoned when
  // a mutex's owner thread is no longer alive.
  auto ready = [&](hs::HandleObj* h, bool* abandoned) -> bool {
    switch (h->kind) {
      case Kind::Event:
        return static_cast<hs::SyncHandle*>(h)->obj->signaled != 0;
      case Kind::Semaphore:
        return static_cast<hs::SyncHandle*>(h)->obj->count > 0;
      case Kind::Mutex: {
        hs::SyncObject* o = static_cast<hs::SyncHandle*>(h)->obj;
        // Recursion zero means the mutex is unowned.
        if (!o->recursion) return true;
        if (o->owner.pid == me.pid && o->owner.start == me.start && o->ownerTid == tid) return true;
        if (!hs::threadAlive(o->owner, o->ownerTid)) {  // its owner ended without releasing it
          *abandoned = true;
          return true;
        }
        return false;
      }
      case Kind::Thread:
        return static_cast<hs::ThreadHandle*>(h)->obj->done.load();
      case Kind::Process:
        return hs::processEnded(h);
      default:
        // Every other kind is never ready. WaitForMultipleObjects rejects file, find and mapping
        // handles before calling this.
        return false;
    }
  };
  // Consumes a ready object. An auto-reset event is cleared and a manual one stays set; a
  // semaphore loses one count; a mutex gets a new owner or one more recursion. Threads and
  // processes are unchanged.
  auto take = [&](hs::HandleObj* h) {
    if (h->kind == Kind::Event) {
      hs::SyncObject* o = static_cast<hs::SyncHandle*>(h)->obj;
      if (!o->manual) o->signaled = 0;
    } else if (h->kind == Kind::Semaphore) {
      --static_cast<hs::SyncHandle*>(h)->obj->count;
    } else if (h->kind == Kind::Mutex) {
      hs::SyncObject* o = static_cast<hs::SyncHandle*>(h)->obj;
      if (o->recursion && o->owner.pid == me.pid && o->owner.start == me.start && o->ownerTid == tid) {
        ++o->recursion;
      } else {
        o->owner = me;
        o->ownerTid = tid;
        o->recursion = 1;
      }
    }
  };
  // All or nothing: take runs only after every object proved ready. Example: an event that is set
  // plus a semaphore at zero gives WAIT_TIMEOUT, and the event stays set.
  if (waitAll) {
    bool anyAbandoned = false;
    for (auto* h : objs) {
      bool ab = false;
      if (!ready(h, &ab)) return WAIT_TIMEOUT;
      anyAbandoned |= ab;
    }
    for (auto* h : objs) take(h);
    // With waitAll the result carries no index, and one abandoned mutex makes the whole result
    // WAIT_ABANDONED.
    return anyAbandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
  }
  // The first ready object in array order wins. Example: if only objs[2] is a mutex with a dead
  // owner, the result is WAIT_ABANDONED + 2.
  for (size_t i = 0; i < objs.size(); ++i) {
    bool ab = false;
    if (ready(objs[i], &ab)) {
      take(objs[i]);
      return static_cast<DWORD>((ab ? WAIT_ABANDONED : WAIT_OBJECT_0) + i);
    }
  }
  return WAIT_TIMEOUT;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  hs::RegionHeader* r = hs::region();
  // With no shared region no wait is possible, so the call fails with WAIT_FAILED.
  if (!handles || count == 0 || count > MAXIMUM_WAIT_OBJECTS || !r) {
    hs::setError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  // Each object is held for the whole wait: another thread may close the
  // handle meanwhile, and the object lives on until this wait returns.
  struct Held {
    std::vector<hs::HandleObj*> objs;
    // Releases every held object on every return path, including the early failures inside the
    // loop below.
    ~Held() {
      for (auto* o : objs) hs::unhold(o);
    }
  } held;
  std::vector<hs::HandleObj*>& objs = held.objs;
  objs.reserve(count);
  bool polls = false;
  for (DWORD i = 0; i < count; ++i) {
    hs::HandleObj* o = hs::hold(handles[i]);
    if (!o) {
      hs::setError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objs.push_back(o);
    // File, find and mapping handles cannot be waited on. The object is already in objs, so Held
    // releases it.
    if (o->kind == Kind::File || o->kind == Kind::Find || o->kind == Kind::Mapping) {
      hs::setError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    // Ended processes and dead mutex owners never bump syncSeq, so these kinds need the shorter
    // slice below.
    polls |= o->kind == Kind::Process || o->kind == Kind::Mutex;
  }
  uint32_t start = hs::ticks();
  for (;;) {
    // Read before trying. If a signalWaiters lands between the try and futexWait, syncSeq no
    // longer equals seq and futexWait returns at once instead of sleeping through the change.
    uint32_t seq = __atomic_load_n(&r->syncSeq, __ATOMIC_SEQ_CST);
    {
      hs::RegionLock lock;
      DWORD rc = tryWait(objs, waitAll);
      if (rc != WAIT_TIMEOUT) return rc;
    }
    // Unsigned subtraction still gives the right elapsed time when the tick counter wraps.
    uint32_t elapsed = hs::ticks() - start;
    // A timeout of 0 makes exactly one try and then returns WAIT_TIMEOUT.
    if (milliseconds != INFINITE && elapsed >= milliseconds) return WAIT_TIMEOUT;
    // INFINITE sleeps in 1000 ms slices; a finite wait sleeps the rest. Example: a 300 ms wait
    // after 120 ms sleeps at most 180.
    int slice = milliseconds == INFINITE ? 1000 : static_cast<int>(milliseconds - elapsed);
    // Ended processes and dead mutex owners wake nobody: look again soon.
    if (polls && slice > 50) slice = 50;
    // Returns on a change, a wake or the slice's end. The loop tries again in every case.
    hs::futexWait(&r->syncSeq, seq, slice);
  }
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // With one object and waitAll FALSE, the result is WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT
  // or WAIT_FAILED.
  return WaitForMultipleObjects(1, &handle, FALSE, milliseconds);
}

BOOL CloseHandle(HANDLE handle) {
  // A wait that already holds the object keeps it alive. Deletion happens at that wait's unhold.
  if (!hs::closeHandle(handle)) {
    hs::setError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

LONG InterlockedIncrement(LONG volatile* value) { return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedDecrement(LONG volatile* value) { return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST); }
LONG InterlockedExchange(LONG volatile* target, LONG value) {
  return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}
LONG InterlockedCompareExchange(LONG volatile* target, LONG exchange, LONG comparand) {
  // On a mismatch the builtin writes the current value into comparand; on a match comparand
  // already equals it. So the old value is returned either way.
  __atomic_compare_exchange_n(target, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
  return comparand;
}

}  // extern "C"
