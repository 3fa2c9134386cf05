// Threads and synchronisation over POSIX threads.
#include "thread_bind.h"

#include <pthread.h>
#include <semaphore.h>

#include <cerrno>
#include <cstring>

#include "varn_memory.h"

namespace varn {

namespace {

union SyncCell {
  pthread_attr_t attr;
  pthread_mutex_t mutex;
  pthread_cond_t cond;
  sem_t sem;
};

// `joinable` is set while a started thread still has to be joined or
// detached: joining an id that was never started, or one already joined,
// is undefined for POSIX threads.
struct ThreadRecord {
  pthread_t id;
  bool joinable;
};

int ok(int posixResult) { return posixResult == 0 ? 1 : -1; }

bool allZero(const void* cell) {
  static const SyncCell zero{};
  return std::memcmp(cell, &zero, sizeof zero) == 0;
}

template <typename Destroy>
int destroyAndFree(void* cell, Destroy destroy) {
  int rc = allZero(cell) ? 0 : destroy();
  TMEM_Free(cell);
  return ok(rc);
}

pthread_mutex_t* asMutex(void* m) { return &static_cast<SyncCell*>(m)->mutex; }
pthread_cond_t* asCond(void* c) { return &static_cast<SyncCell*>(c)->cond; }
sem_t* asSem(void* s) { return &static_cast<SyncCell*>(s)->sem; }
pthread_attr_t* asAttr(void* a) { return a ? &static_cast<SyncCell*>(a)->attr : nullptr; }

}  // namespace

void* newSyncCell() { return TMEM_Calloc(1, sizeof(SyncCell)); }
void* newThreadRecord() { return TMEM_Calloc(1, sizeof(ThreadRecord)); }
void freeCell(void* cell) { TMEM_Free(cell); }

int attrInit(void* attr) { return ok(pthread_attr_init(asAttr(attr))); }
int attrSetStackSize(void* attr, uint32_t size) { return ok(pthread_attr_setstacksize(asAttr(attr), size)); }

int threadStart(void* thread, void* attr, TTHREAD_Entry entry, void* argument) {
  auto* record = static_cast<ThreadRecord*>(thread);
  if (!entry || record->joinable) return -1;
  if (pthread_create(&record->id, asAttr(attr), entry, argument) != 0) return -1;
  record->joinable = true;
  return 1;
}

// Joining or detaching ends the record's claim on the thread either way.
int threadJoin(void* thread, void** value) {
  auto* record = static_cast<ThreadRecord*>(thread);
  if (!record->joinable) return -1;
  record->joinable = false;
  return ok(pthread_join(record->id, value));
}

int threadDetach(void* thread) {
  auto* record = static_cast<ThreadRecord*>(thread);
  if (!record->joinable) return -1;
  record->joinable = false;
  return ok(pthread_detach(record->id));
}

// The API's attribute objects are thread attributes; mutexes and conditions
// take the default attributes whatever they are given.
int mutexInit(void* mutex, void*) {
  if (pthread_mutex_init(asMutex(mutex), nullptr) == 0) return 1;
  TMEM_Free(mutex);
  return -1;
}

int mutexLock(void* mutex) { return ok(pthread_mutex_lock(asMutex(mutex))); }
int mutexUnlock(void* mutex) { return ok(pthread_mutex_unlock(asMutex(mutex))); }

int condInit(void* cond, void*) {
  if (pthread_cond_init(asCond(cond), nullptr) == 0) return 1;
  TMEM_Free(cond);
  return -1;
}

int condSignal(void* cond) { return ok(pthread_cond_signal(asCond(cond))); }
int condBroadcast(void* cond) { return ok(pthread_cond_broadcast(asCond(cond))); }
int condWait(void* cond, void* mutex) { return ok(pthread_cond_wait(asCond(cond), asMutex(mutex))); }

int semInit(void* sem, uint32_t value) {
  if (sem_init(asSem(sem), 0, value) == 0) return 1;
  TMEM_Free(sem);
  return -1;
}

int semWait(void* sem) {
  int rc;
  while ((rc = sem_wait(asSem(sem))) != 0 && errno == EINTR) {
  }
  return ok(rc);
}

int semPost(void* sem) { return ok(sem_post(asSem(sem))); }

int mutexFree(void* mutex) { return destroyAndFree(mutex, [&] { return pthread_mutex_destroy(asMutex(mutex)); }); }
int condFree(void* cond) { return destroyAndFree(cond, [&] { return pthread_cond_destroy(asCond(cond)); }); }
int semFree(void* sem) { return destroyAndFree(sem, [&] { return sem_destroy(asSem(sem)); }); }

}  // namespace varn
